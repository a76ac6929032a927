#include "relations/permutation_null.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "relation_fixture.h"
#include "relations/discovery_rate.h"
#include "relations/duos.h"
#include "relations/near_identity.h"
#include "relations/scoring.h"
#include "relations/trio_matches.h"
#include "support/simulated_collection.h"

namespace morvanti::testing {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(DiscoveryRates, RankTiesBoundsCapAndMinimumOverWeakerRows) {
    struct Case {
        const char* what;
        std::vector<double> lods, null_at_least;
        int permutations;
        std::vector<double> fdr;
        std::vector<bool> bound;
    };
    // First case, ten runs, rows by strength: 5 (rank 1, no null item: bound
    // 1/10), 3 and 3 (rank 3, q .6/3 = .2), 1 (rank 4, .48/4 = .12), -inf
    // (rank 5, 2.5/5 = .5), NaN weakest (rank 6, 9/6 = 1.5, capped). The
    // minimum over weaker rows lifts the tied 3s to .12; the 5 keeps its
    // bound .1.
    const Case cases[] = {
        {"mixed",
         {3, 5, -INF, 3, NaN, 1},
         {0.6, 0, 2.5, 0.6, 9, 0.48},
         10,
         {0.12, 0.1, 0.5, 0.12, 1, 0.12},
         {false, true, false, false, false, false}},
        // The same rows as a list gives them, strongest first (no sort).
        {"mixed, in order",
         {5, 3, 3, 1, -INF, NaN},
         {0, 0.6, 0.6, 0.48, 2.5, 9},
         10,
         {0.1, 0.12, 0.12, 0.12, 0.5, 1},
         {true, false, false, false, false, false}},
        // Twenty runs, nothing reached: bounds 1/20 and 1/40, the weaker one
        // taken by both rows.
        {"all bounds", {2, 1}, {0, 0}, 20, {0.025, 0.025}, {true, true}},
        // Three tied rows of rank 3; the minimum over the group is 1/3.
        {"one tie group", {4, 4, 4}, {3, 1, 2}, 5, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {false, false, false}},
        // An estimate equal to a weaker bound is an estimate: 1/(2 x 2) bound
        // at rank 2, .25 x 1 at rank 1.
        {"estimate over equal bound", {2, 1}, {0.25, 0}, 2, {0.25, 0.25}, {false, true}},
        {"none", {}, {}, 20, {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::vector<DiscoveryRate> rates = discovery_rates(test.lods, test.null_at_least, test.permutations);
        ASSERT_EQ(rates.size(), test.lods.size());
        for (std::size_t i = 0; i < rates.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rates[i].null_at_least, test.null_at_least[i]);
            EXPECT_NEAR(rates[i].fdr, test.fdr[i], 1e-15);
            EXPECT_EQ(rates[i].fdr_bound, test.bound[i]);
        }
    }
}

// The typed genotypes of one locus, whoever holds them, and the fields of
// the clones not typed there, by clone.
struct LocusContents {
    std::multiset<std::pair<std::int32_t, std::int32_t>> genotypes;
    std::vector<std::pair<int, std::pair<std::int32_t, std::int32_t>>> untyped;
};

LocusContents contents(const GenotypeData& data, int locus) {
    LocusContents result;
    for (int c = 0; c < data.clone_count; ++c) {
        const AllelePair& pair = data.clones[static_cast<std::size_t>(c)].alleles[static_cast<std::size_t>(locus)];
        if (pair.first != M && pair.second != M)
            result.genotypes.insert({pair.first, pair.second});
        else
            result.untyped.push_back({c, {pair.first, pair.second}});
    }
    return result;
}

bool same_genotypes(const GenotypeData& a, const GenotypeData& b) {
    for (int c = 0; c < a.clone_count; ++c)
        for (int k = 0; k < a.locus_count; ++k) {
            const AllelePair& x = a.clones[static_cast<std::size_t>(c)].alleles[static_cast<std::size_t>(k)];
            const AllelePair& y = b.clones[static_cast<std::size_t>(c)].alleles[static_cast<std::size_t>(k)];
            if (x.first != y.first || x.second != y.second) return false;
        }
    return true;
}

TEST(ShuffleGenotypes, MovesWholeTypedGenotypesAndLeavesMissingFieldsInPlace) {
    SimulationSettings settings;
    settings.founders = 60;
    settings.loci = 5;
    settings.missing = 0.2;
    const SimulatedCollection simulated = simulate_collection(settings, 3);
    GenotypeData& original = *simulated.data;
    // Half-typed genotypes stay too, whatever their other allele.
    original.clones[4].alleles[0] = {M, 2};
    original.clones[9].alleles[3] = {1, M};

    auto shuffled = std::make_unique<GenotypeData>(original);
    std::mt19937_64 random(11);
    shuffle_genotypes(*shuffled, random);
    EXPECT_FALSE(same_genotypes(original, *shuffled));
    for (int k = 0; k < settings.loci; ++k) {
        const LocusContents before = contents(original, k);
        const LocusContents after = contents(*shuffled, k);
        EXPECT_EQ(before.genotypes, after.genotypes) << "locus " << k;
        EXPECT_EQ(before.untyped, after.untyped) << "locus " << k;
    }

    auto again = std::make_unique<GenotypeData>(original);
    std::mt19937_64 same_seed(11);
    shuffle_genotypes(*again, same_seed);
    EXPECT_TRUE(same_genotypes(*shuffled, *again));
}

TEST(ShuffleGenotypes, EveryOrderEquallyLikely) {
    // Three typed clones and a missing one: each of the six orders of the
    // three genotypes comes about 1000 times in 6000 shuffles (sd about 29).
    const auto data = coded_data(1, {{{100, 102}}, {{M, M}}, {{104, 104}}, {{102, 106}}});
    std::map<std::array<std::int32_t, 3>, int> seen;
    // Shuffled again and again in place: each shuffle of any order is uniform.
    std::mt19937_64 random(5);
    const auto& clones = data->clones;
    for (int s = 0; s < 6000; ++s) {
        shuffle_genotypes(*data, random);
        ASSERT_EQ(clones[1].alleles[0].first, M);
        ++seen[{clones[0].alleles[0].first, clones[2].alleles[0].first, clones[3].alleles[0].first}];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150);
}

// Five clones alike wherever typed, so that a shuffle changes nothing: the
// fourth misses the first locus, the fifth every locus.
std::unique_ptr<GenotypeData> alike_clones() {
    const std::vector<AllelePair> typed = {{100, 102}, {200, 200}, {300, 304}};
    return coded_data(3, {typed, typed, typed, {{M, M}, typed[1], typed[2]}, {{M, M}, {M, M}, {M, M}}});
}

TEST(PermutationNull, CountsEachListAsItsSearchDoes) {
    const auto data = alike_clones();
    // Given frequencies, not those of the data: the first locus then tells
    // parent and offspring from unrelated clones, the third (p = 1/2 each)
    // does not.
    const FrequencyTable frequencies{{{0.2, 0.8}, {1.0}, {0.5, 0.5}}};
    const CloneRecord* c = data->clones.data();
    constexpr LocusMask ALL = 7;
    constexpr LocusMask LAST_TWO = 6;
    // Null items over all three loci, and those with the fourth clone over two.
    const double duo_all = score_pair(frequencies, 0.01, c[0], c[1], ALL).lod_parent_offspring;
    const double duo_two = score_pair(frequencies, 0.01, c[0], c[3], LAST_TWO).lod_parent_offspring;
    const double trio_all = trio_lod(frequencies, 0.01, c[0], c[1], c[2], ALL);
    const double trio_two = trio_lod(frequencies, 0.01, c[0], c[1], c[3], LAST_TWO);
    ASSERT_GT(duo_all, duo_two);
    ASSERT_GT(trio_all, trio_two);
    const std::vector<double> duo_lods = {duo_all, duo_two, INF};
    const std::vector<double> trio_lods = {trio_all, trio_two, -INF, trio_all + 1};

    struct Case {
        int min_loci;
        double pairs, duos, trios;  // all exact, so exact and near alike
        std::vector<double> duo_at_least, trio_at_least;
    };
    // M 3: only the first three clones, 3 pairs (duos) and each of the three
    // offspring of the other two. M 2: the fourth joins, 6 pairs, 4 x 3
    // trios. M 0 counts as 1: the fifth, compared nowhere, stays out.
    const Case cases[] = {
        {3, 3, 3, 3, {3, 3, 0}, {3, 3, 3, 0}},
        {2, 6, 6, 12, {3, 6, 0}, {3, 12, 12, 0}},
        {0, 6, 6, 12, {3, 6, 0}, {3, 12, 12, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.min_loci);
        const RelationOptions options{1, test.min_loci, 2};
        const PermutationNull null =
            permutation_null(*data, *data, frequencies, options, {20, 1, 0.01}, duo_lods, trio_lods);
        EXPECT_EQ(null.permutations, 20);
        const std::array<std::pair<NullCount, double>, 6> counts = {{{null.pairs_exact, test.pairs},
                                                                     {null.pairs_near, test.pairs},
                                                                     {null.duos_exact, test.duos},
                                                                     {null.duos_near, test.duos},
                                                                     {null.trios_exact, test.trios},
                                                                     {null.trios_near, test.trios}}};
        for (const auto& [count, expected] : counts) {
            EXPECT_EQ(count.mean, expected);
            EXPECT_EQ(count.standard_error, 0);
            EXPECT_EQ(count.low, 0);  // fewer than 100 runs
            EXPECT_EQ(count.high, 0);
        }
        EXPECT_EQ(null.duo_at_least, test.duo_at_least);
        EXPECT_EQ(null.trio_at_least, test.trio_at_least);
    }

    const PermutationNull none =
        permutation_null(*data, *data, frequencies, {1, 0, 1}, {0, 1, 0.01}, duo_lods, trio_lods);
    EXPECT_EQ(none.permutations, 0);
    EXPECT_EQ(none.trios_near.mean, 0);
    EXPECT_TRUE(none.trio_at_least.empty());
}

struct ObservedCounts {
    std::array<double, 6> values{};  // pairs, duos, trios: exact, near
};

ObservedCounts observed_counts(const GenotypeData& data, const RelationOptions& options) {
    ObservedCounts observed;
    for (const IdentityPair& pair : find_near_identical_pairs(data, options)) {
        observed.values[0] += pair.differing == 0 ? 1 : 0;
        observed.values[1] += 1;
    }
    for (const Duo& duo : find_duos(data, options)) {
        observed.values[2] += duo.failing == 0 ? 1 : 0;
        observed.values[3] += 1;
    }
    for (const TrioMatch& trio : find_trio_matches(data, options)) {
        observed.values[4] += trio.failing == 0 ? 1 : 0;
        observed.values[5] += 1;
    }
    return observed;
}

std::array<NullCount, 6> null_counts(const PermutationNull& null) {
    return {null.pairs_exact, null.pairs_near, null.duos_exact, null.duos_near, null.trios_exact, null.trios_near};
}

TEST(PermutationNull, MatchesTheCountsAmongUnrelatedClones) {
    // Unrelated founders are what the null shuffles into: over six
    // collections the observed counts differ from the null means by no more
    // than the null's own spread (the standard error times the root of the
    // runs) allows, and that spread is not inflated either.
    SimulationSettings settings;
    settings.founders = 100;
    settings.loci = 6;
    settings.missing = 0.2;
    const RelationOptions options{1, 3, 2};
    constexpr int RUNS = 20;
    std::array<double, 6> difference{};
    std::array<double, 6> variance{};
    double squared_scores = 0;
    int scores = 0;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const SimulatedCollection simulated = simulate_collection(settings, seed);
        const GenotypeData& data = *simulated.data;
        const ObservedCounts observed = observed_counts(data, options);
        const std::array<NullCount, 6> null =
            null_counts(permutation_null(data, data, observed_frequencies(data), options, {RUNS, seed, 0.01}, {}, {}));
        for (std::size_t list = 0; list < 6; ++list) {
            const double spread = null[list].standard_error * std::sqrt(double{RUNS});
            ASSERT_GT(spread, 0) << list;
            difference[list] += observed.values[list] - null[list].mean;
            variance[list] += spread * spread;
            const double score = (observed.values[list] - null[list].mean) / spread;
            squared_scores += score * score;
            ++scores;
        }
    }
    for (std::size_t list = 0; list < 6; ++list)
        EXPECT_LT(std::abs(difference[list]), 3 * std::sqrt(variance[list])) << list;
    EXPECT_GT(squared_scores / scores, 0.25);
    EXPECT_LT(squared_scores / scores, 4);
}

// The true trios of the simulation with their lods over the loci where all
// three are typed.
std::vector<double> true_trio_lods(const SimulatedCollection& simulated, const FrequencyTable& frequencies) {
    const GenotypeData& data = *simulated.data;
    std::vector<double> lods;
    for (const auto& [x, y, o] : simulated.trios) {
        const CloneRecord* c = data.clones.data();
        LocusMask compared = 0;
        for (int k = 0; k < data.locus_count; ++k) {
            bool typed = true;
            for (const int clone : {x, y, o}) typed = typed && c[clone].alleles[static_cast<std::size_t>(k)].first != M;
            if (typed) compared |= LocusMask{1} << k;
        }
        lods.push_back(trio_lod(frequencies, 0.01, c[x], c[y], c[o], compared));
    }
    return lods;
}

TEST(PermutationNull, TrueTriosStandAboveTheNullTheSameOnAnyThreads) {
    SimulationSettings settings;
    settings.founders = 60;
    settings.families = 10;
    settings.loci = 10;
    settings.missing = 0.1;
    const SimulatedCollection simulated = simulate_collection(settings, 4);
    const GenotypeData& data = *simulated.data;
    const FrequencyTable frequencies = observed_frequencies(data);
    std::vector<double> trio_lods = true_trio_lods(simulated, frequencies);
    const std::size_t true_trios = trio_lods.size();
    trio_lods.push_back(-INF);  // every null trio reaches it
    // Duo lods spread from the weakest to beyond any null duo.
    const std::vector<double> duo_lods = {-INF, 0, 1, 2, 4, INF};

    const NullSettings null_settings{20, 9, 0.01};
    const PermutationNull null =
        permutation_null(data, data, frequencies, {1, 3, 1}, null_settings, duo_lods, trio_lods);
    // Of some hundreds of null trios, fewer than one on average reaches the
    // typical true trio, and so for most of them. (A true trio typed at few
    // loci is weak, and null trios may pass it: no bound holds for each.)
    std::vector<double> at_least(null.trio_at_least.begin(),
                                 null.trio_at_least.begin() + static_cast<std::ptrdiff_t>(true_trios));
    std::sort(at_least.begin(), at_least.end());
    const auto below_one = std::count_if(at_least.begin(), at_least.end(), [](double n) { return n < 1; });
    EXPECT_GT(null.trios_near.mean, 100);
    EXPECT_LT(at_least[true_trios / 2], 1);
    EXPECT_GE(2 * below_one, static_cast<std::ptrdiff_t>(true_trios));
    EXPECT_EQ(null.trio_at_least.back(), null.trios_near.mean);
    EXPECT_EQ(null.duo_at_least.front(), null.duos_near.mean);
    EXPECT_EQ(null.duo_at_least.back(), 0);
    EXPECT_TRUE(std::is_sorted(null.duo_at_least.rbegin(), null.duo_at_least.rend()));

    const PermutationNull threaded =
        permutation_null(data, data, frequencies, {1, 3, 4}, null_settings, duo_lods, trio_lods);
    for (std::size_t list = 0; list < 6; ++list) {
        EXPECT_EQ(null_counts(threaded)[list].mean, null_counts(null)[list].mean) << list;
        EXPECT_EQ(null_counts(threaded)[list].standard_error, null_counts(null)[list].standard_error) << list;
    }
    EXPECT_EQ(threaded.duo_at_least, null.duo_at_least);
    EXPECT_EQ(threaded.trio_at_least, null.trio_at_least);

    const PermutationNull reseeded =
        permutation_null(data, data, frequencies, {1, 3, 4}, {20, 10, 0.01}, duo_lods, trio_lods);
    EXPECT_NE(reseeded.trios_near.mean, null.trios_near.mean);
}

TEST(PermutationNull, PointsOfTheRunsFromAHundredRuns) {
    SimulationSettings settings;
    settings.founders = 30;
    settings.loci = 4;
    const SimulatedCollection simulated = simulate_collection(settings, 2);
    const GenotypeData& data = *simulated.data;
    const PermutationNull null =
        permutation_null(data, data, observed_frequencies(data), {1, 2, 2}, {100, 3, 0.01}, {}, {});
    for (const NullCount& count : null_counts(null)) EXPECT_LE(count.low, count.high);
    // Hundreds of null trios, near normal: the points lie about 1.645 sd
    // either side of the mean.
    const NullCount& trios = null.trios_near;
    const double sd = trios.standard_error * 10;
    EXPECT_NEAR((trios.mean - trios.low) / sd, 1.645, 0.4);
    EXPECT_NEAR((trios.high - trios.mean) / sd, 1.645, 0.4);
}

}  // namespace
}  // namespace morvanti::testing
