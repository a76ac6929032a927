/*
 * Fills in the scores of pairs, duos and trios that a search has already found, and attaches
 * false-discovery rates to the duos and trios. Work per clone or per item runs through
 * parallel_for, each task writing only its own slot. Duos and trios arrive with folded positions;
 * their scorers finish every folded lookup before overwriting these with original positions, so an
 * item can be scored only once. For trios, trio_scoring must run first, since match_lod and
 * score_trio read the tables it builds. rate_discoveries comes last, as it needs finished lods and
 * the results of the permutation runs.
 */
#include "relations/relation_scores.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "parentage/ordered_writer.h"
#include "relations/chance_sums.h"
#include "relations/scoring.h"
#include "relations/trio_matches.h"

namespace morvanti {
namespace {

const CloneRecord& clone_of(const GenotypeData& data, int clone) {
    return data.clones[static_cast<std::size_t>(clone)];
}

// A not-a-number sorts as the weakest score.
double sort_key(double lod) { return std::isnan(lod) ? -INFINITY : lod; }

// For each clone that is asked about, the expected numbers of fitting
// candidates (by failing loci), computed once a clone, on the threads.
template <typename Expect>
std::vector<std::vector<double>> expected_by_clone(const std::vector<char>& asked, const FoldedCollection& folded,
                                                   const RelationOptions& options, Expect expect) {
    std::vector<int> clones;
    for (std::size_t c = 0; c < asked.size(); ++c)
        if (asked[c]) clones.push_back(static_cast<int>(c));
    // Sized for every clone before the threads start, so no task moves another's slot. Clones not
    // asked about keep an empty list, which expected_at reads as 0.
    std::vector<std::vector<double>> expected(asked.size());
    const auto no_state = [] { return 0; };
    parallel_for<int>(clones.size(), relation_run_settings(options), no_state, [&](std::size_t at, int) {
        const int c = clones[at];
        expected[static_cast<std::size_t>(c)] = expect(*folded.data, folded.frequencies, c, options);
    });
    return expected;
}

double expected_at(const std::vector<std::vector<double>>& expected, int clone, int failing) {
    const std::vector<double>& by_failing = expected[static_cast<std::size_t>(clone)];
    if (by_failing.empty()) return 0.0;
    // Clamps the index at both ends: with three entries, 5 failing loci read entry 2 and a
    // negative count reads entry 0.
    return by_failing[std::min(static_cast<std::size_t>(std::max(failing, 0)), by_failing.size() - 1)];
}

// Whether the offspring fails to carry one allele of each parent at the locus.
bool fails_at(const AllelePair& a, const AllelePair& b, const AllelePair& o) {
    // Both assignments of the two alleles to the parents are tried. With a = 1/2 and b = 3/4,
    // offspring 2/3 passes, but 1/1 fails: a carries both of its alleles and b carries neither.
    return !((carries(a, o.first) && carries(b, o.second)) || (carries(a, o.second) && carries(b, o.first)));
}

// Whether o passes as the offspring of a and b over the loci, as the trio
// search tests it.
bool passes_as_offspring(const CloneRecord& a, const CloneRecord& b, const CloneRecord& o, LocusMask compared,
                         const RelationOptions& options) {
    int failing = 0;
    // Each step clears the lowest set bit, so only compared loci are visited: 1010 gives locus 1,
    // then 1000 gives locus 3.
    for (LocusMask left = compared; left != 0; left &= left - 1) {
        const auto k = static_cast<std::size_t>(std::countr_zero(left));
        failing += fails_at(a.alleles[k], b.alleles[k], o.alleles[k]) ? 1 : 0;
    }
    // The minimum applies to passing loci, not compared ones: 10 compared with 1 failing satisfies
    // a min_loci of 9 but not of 10. The floor of 1 rejects a trio whose only compared locus
    // fails, even when one mismatch is allowed.
    return failing <= options.mismatches && std::popcount(compared) - failing >= std::max(options.min_loci, 1);
}

// Packs a directed edge into one sortable key, parent in the high half: edge(2, 5) is 2 * 2^32 +
// 5, which differs from edge(5, 2). The cast to 32 bits keeps a sign extension out of the high
// half.
std::uint64_t edge(int parent, int offspring) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(parent)) << 32 | static_cast<std::uint32_t>(offspring);
}

}  // namespace

void score_pairs(std::vector<IdentityPair>& pairs, const GenotypeData& whole, const FrequencyTable& frequencies,
                 const std::vector<LocusChances>& chances, double error_rate, int threads) {
    std::vector<double> unrelated;
    std::vector<double> sibs;
    for (const LocusChances& chance : chances) {
        unrelated.push_back(chance.identity_unrelated);
        sibs.push_back(chance.identity_sibs);
    }
    // Default options that serve only to carry the thread count into relation_run_settings.
    RelationOptions options;
    options.threads = threads;
    const auto no_state = [] { return 0; };
    parallel_for<int>(pairs.size(), relation_run_settings(options), no_state, [&](std::size_t at, int) {
        IdentityPair& pair = pairs[at];
        const int differing = std::popcount(pair.differing);
        pair.chance_unrelated = identity_tail(unrelated, pair.compared, differing);
        pair.chance_sibs = identity_tail(sibs, pair.compared, differing);
        pair.score = score_pair(frequencies, error_rate, clone_of(whole, pair.first), clone_of(whole, pair.second),
                                pair.compared);
    });
}

void score_duos(std::vector<Duo>& duos, const FoldedCollection& folded, const RelationOptions& options,
                double error_rate) {
    const GenotypeData& data = *folded.data;
    std::vector<char> asked(static_cast<std::size_t>(std::max(data.clone_count, 0)), 0);
    // Either clone of a duo may be the offspring, so candidate parents are expected for both.
    for (const Duo& duo : duos)
        asked[static_cast<std::size_t>(duo.first)] = asked[static_cast<std::size_t>(duo.second)] = 1;
    const auto expected = expected_by_clone(asked, folded, options, expected_single_parents);
    const auto no_state = [] { return 0; };
    parallel_for<int>(duos.size(), relation_run_settings(options), no_state, [&](std::size_t at, int) {
        Duo& duo = duos[at];
        const int failing = std::popcount(duo.failing);
        duo.score = score_pair(folded.frequencies, error_rate, clone_of(data, duo.first), clone_of(data, duo.second),
                               duo.compared);
        duo.expected_parents_of_first = expected_at(expected, duo.first, failing);
        duo.expected_parents_of_second = expected_at(expected, duo.second, failing);
        // The expected numbers and genotypes above are indexed by folded position, so the renaming
        // has to follow them. The group lookups below use the renamed positions and must stay
        // after it.
        duo.first = folded.original[static_cast<std::size_t>(duo.first)];
        duo.second = folded.original[static_cast<std::size_t>(duo.second)];
        duo.first_group = folded.group_of[static_cast<std::size_t>(duo.first)];
        duo.second_group = folded.group_of[static_cast<std::size_t>(duo.second)];
    });
    // Ties are broken on the renamed positions, which makes the order independent of how the
    // threads ran.
    std::sort(duos.begin(), duos.end(), [](const Duo& a, const Duo& b) {
        const double x = sort_key(a.score.lod_parent_offspring);
        const double y = sort_key(b.score.lod_parent_offspring);
        if (x != y) return x > y;
        if (a.first != b.first) return a.first < b.first;
        return a.second < b.second;
    });
}

TrioScoring trio_scoring(const std::vector<TrioMatch>& matches, const FoldedCollection& folded,
                         const RelationOptions& options, double error_rate) {
    TrioScoring scoring;
    scoring.data = folded.data.get();
    scoring.frequencies = folded.frequencies;
    scoring.original = folded.original;
    scoring.group_of = folded.group_of;
    scoring.options = options;
    scoring.error_rate = error_rate;
    const GenotypeData& data = *folded.data;
    std::vector<char> asked(static_cast<std::size_t>(std::max(data.clone_count, 0)), 0);
    scoring.edges.reserve(2 * matches.size());
    for (const TrioMatch& match : matches) {
        asked[static_cast<std::size_t>(match.offspring)] = 1;
        scoring.edges.push_back(edge(match.parent1, match.offspring));
        scoring.edges.push_back(edge(match.parent2, match.offspring));
    }
    // A sorted list, not a hash set: on dense data there are millions.
    std::sort(scoring.edges.begin(), scoring.edges.end());
    // std::unique drops only neighbouring repeats, so it relies on the sort above. Repeats arise
    // when a parent and offspring occur together in several matches with different second parents.
    scoring.edges.erase(std::unique(scoring.edges.begin(), scoring.edges.end()), scoring.edges.end());
    scoring.edges.shrink_to_fit();
    scoring.expected = expected_by_clone(asked, folded, options, expected_parent_pairs);
    return scoring;
}

double match_lod(const TrioScoring& scoring, const TrioMatch& match) {
    const GenotypeData& data = *scoring.data;
    return trio_lod(scoring.frequencies, scoring.error_rate, clone_of(data, match.parent1),
                    clone_of(data, match.parent2), clone_of(data, match.offspring), match.compared);
}

void score_trio(const TrioScoring& scoring, double lod, NearTrio& trio) {
    const GenotypeData& data = *scoring.data;
    const CloneRecord& x = clone_of(data, trio.parent1);
    const CloneRecord& y = clone_of(data, trio.parent2);
    const CloneRecord& o = clone_of(data, trio.offspring);
    const auto listed = [&](int parent, int offspring) {
        return std::binary_search(scoring.edges.begin(), scoring.edges.end(), edge(parent, offspring));
    };
    trio.lod = lod;
    trio.expected_pairs = expected_at(scoring.expected, trio.offspring, static_cast<int>(trio.failing.size()));
    // Tries each parent in the offspring's place, with the offspring taking that parent's role,
    // over the same compared loci and limits as the search.
    trio.direction_open = passes_as_offspring(o, y, x, trio.compared, scoring.options) ||
                          passes_as_offspring(o, x, y, trio.compared, scoring.options);
    // Looks for the reversed edge, with this offspring as the parent. The edges hold folded
    // positions, so this must come before the renaming below.
    trio.reciprocal = listed(trio.offspring, trio.parent1) || listed(trio.offspring, trio.parent2);
    trio.parent1 = scoring.original[static_cast<std::size_t>(trio.parent1)];
    trio.parent2 = scoring.original[static_cast<std::size_t>(trio.parent2)];
    trio.offspring = scoring.original[static_cast<std::size_t>(trio.offspring)];
    trio.parent1_group = scoring.group_of[static_cast<std::size_t>(trio.parent1)];
    trio.parent2_group = scoring.group_of[static_cast<std::size_t>(trio.parent2)];
    trio.offspring_group = scoring.group_of[static_cast<std::size_t>(trio.offspring)];
}

void rate_discoveries(std::vector<Duo>& duos, ListedTrios& trios, const PermutationNull& null) {
    if (null.permutations <= 0) return;
    // Rates are matched to duos by index, so the null must have been given the lods in the present
    // order of the duos, that is, after score_duos has sorted them.
    const std::vector<DiscoveryRate> duo_rates = discovery_rates(duo_lods(duos), null.duo_at_least, null.permutations);
    for (std::size_t i = 0; i < duos.size() && i < duo_rates.size(); ++i) duos[i].rate = duo_rates[i];
    trios.rates = discovery_rates(trios.lods, null.trio_at_least, null.permutations);
}

std::vector<double> duo_lods(const std::vector<Duo>& duos) {
    std::vector<double> lods;
    lods.reserve(duos.size());
    for (const Duo& duo : duos) lods.push_back(duo.score.lod_parent_offspring);
    return lods;
}

}  // namespace morvanti
