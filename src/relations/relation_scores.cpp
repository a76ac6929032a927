#include "relations/relation_scores.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_set>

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
    return by_failing[std::min(static_cast<std::size_t>(std::max(failing, 0)), by_failing.size() - 1)];
}

// Whether the offspring fails to carry one allele of each parent at the locus.
bool fails_at(const AllelePair& a, const AllelePair& b, const AllelePair& o) {
    return !((carries(a, o.first) && carries(b, o.second)) || (carries(a, o.second) && carries(b, o.first)));
}

// Whether o passes as the offspring of a and b over the loci, as the trio
// search tests it.
bool passes_as_offspring(const CloneRecord& a, const CloneRecord& b, const CloneRecord& o, LocusMask compared,
                         const RelationOptions& options) {
    int failing = 0;
    for (LocusMask left = compared; left != 0; left &= left - 1) {
        const auto k = static_cast<std::size_t>(std::countr_zero(left));
        failing += fails_at(a.alleles[k], b.alleles[k], o.alleles[k]) ? 1 : 0;
    }
    return failing <= options.mismatches && std::popcount(compared) - failing >= std::max(options.min_loci, 1);
}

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
    for (const Duo& duo : duos) asked[static_cast<std::size_t>(duo.first)] = asked[static_cast<std::size_t>(duo.second)] = 1;
    const auto expected = expected_by_clone(asked, folded, options, expected_single_parents);
    const auto no_state = [] { return 0; };
    parallel_for<int>(duos.size(), relation_run_settings(options), no_state, [&](std::size_t at, int) {
        Duo& duo = duos[at];
        const int failing = std::popcount(duo.failing);
        duo.score = score_pair(folded.frequencies, error_rate, clone_of(data, duo.first), clone_of(data, duo.second),
                               duo.compared);
        duo.expected_parents_of_first = expected_at(expected, duo.first, failing);
        duo.expected_parents_of_second = expected_at(expected, duo.second, failing);
        duo.first = folded.original[static_cast<std::size_t>(duo.first)];
        duo.second = folded.original[static_cast<std::size_t>(duo.second)];
        duo.first_group = folded.group_of[static_cast<std::size_t>(duo.first)];
        duo.second_group = folded.group_of[static_cast<std::size_t>(duo.second)];
    });
    std::sort(duos.begin(), duos.end(), [](const Duo& a, const Duo& b) {
        const double x = sort_key(a.score.lod_parent_offspring);
        const double y = sort_key(b.score.lod_parent_offspring);
        if (x != y) return x > y;
        if (a.first != b.first) return a.first < b.first;
        return a.second < b.second;
    });
}

void score_trios(std::vector<NearTrio>& trios, const FoldedCollection& folded, const RelationOptions& options,
                 double error_rate) {
    const GenotypeData& data = *folded.data;
    std::vector<char> asked(static_cast<std::size_t>(std::max(data.clone_count, 0)), 0);
    std::unordered_set<std::uint64_t> edges;
    for (const NearTrio& trio : trios) {
        asked[static_cast<std::size_t>(trio.offspring)] = 1;
        edges.insert(edge(trio.parent1, trio.offspring));
        edges.insert(edge(trio.parent2, trio.offspring));
    }
    const auto expected = expected_by_clone(asked, folded, options, expected_parent_pairs);
    const auto no_state = [] { return 0; };
    parallel_for<int>(trios.size(), relation_run_settings(options), no_state, [&](std::size_t at, int) {
        NearTrio& trio = trios[at];
        const CloneRecord& x = clone_of(data, trio.parent1);
        const CloneRecord& y = clone_of(data, trio.parent2);
        const CloneRecord& o = clone_of(data, trio.offspring);
        trio.lod = trio_lod(folded.frequencies, error_rate, x, y, o, trio.compared);
        trio.expected_pairs = expected_at(expected, trio.offspring, static_cast<int>(trio.failing.size()));
        trio.direction_open = passes_as_offspring(o, y, x, trio.compared, options) ||
                              passes_as_offspring(o, x, y, trio.compared, options);
        trio.reciprocal =
            edges.count(edge(trio.offspring, trio.parent1)) > 0 || edges.count(edge(trio.offspring, trio.parent2)) > 0;
        trio.parent1 = folded.original[static_cast<std::size_t>(trio.parent1)];
        trio.parent2 = folded.original[static_cast<std::size_t>(trio.parent2)];
        trio.offspring = folded.original[static_cast<std::size_t>(trio.offspring)];
        trio.parent1_group = folded.group_of[static_cast<std::size_t>(trio.parent1)];
        trio.parent2_group = folded.group_of[static_cast<std::size_t>(trio.parent2)];
        trio.offspring_group = folded.group_of[static_cast<std::size_t>(trio.offspring)];
    });
    std::sort(trios.begin(), trios.end(), [](const NearTrio& a, const NearTrio& b) {
        const double x = sort_key(a.lod);
        const double y = sort_key(b.lod);
        if (x != y) return x > y;
        if (a.offspring != b.offspring) return a.offspring < b.offspring;
        if (a.parent1 != b.parent1) return a.parent1 < b.parent1;
        return a.parent2 < b.parent2;
    });
}

void rate_discoveries(std::vector<Duo>& duos, std::vector<NearTrio>& trios, const PermutationNull& null) {
    if (null.permutations <= 0) return;
    const std::vector<DiscoveryRate> duo_rates = discovery_rates(duo_lods(duos), null.duo_at_least, null.permutations);
    for (std::size_t i = 0; i < duos.size() && i < duo_rates.size(); ++i) duos[i].rate = duo_rates[i];
    const std::vector<DiscoveryRate> trio_rates =
        discovery_rates(trio_lods(trios), null.trio_at_least, null.permutations);
    for (std::size_t i = 0; i < trios.size() && i < trio_rates.size(); ++i) trios[i].rate = trio_rates[i];
}

std::vector<LocusMask> present_masks(const GenotypeData& data) {
    std::vector<LocusMask> masks;
    for (int c = 0; c < data.clone_count; ++c) {
        LocusMask present = 0;
        for (int k = 0; k < data.locus_count; ++k) {
            const AllelePair& pair = clone_of(data, c).alleles[static_cast<std::size_t>(k)];
            if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE) present |= LocusMask{1} << k;
        }
        masks.push_back(present);
    }
    return masks;
}

std::vector<double> duo_lods(const std::vector<Duo>& duos) {
    std::vector<double> lods;
    lods.reserve(duos.size());
    for (const Duo& duo : duos) lods.push_back(duo.score.lod_parent_offspring);
    return lods;
}

std::vector<double> trio_lods(const std::vector<NearTrio>& trios) {
    std::vector<double> lods;
    lods.reserve(trios.size());
    for (const NearTrio& trio : trios) lods.push_back(trio.lod);
    return lods;
}

}  // namespace morvanti
