#include "relations/permutation_null.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <random>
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

// The typed genotypes of one locus, in clone order, and the clones missing there.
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
    std::mt19937_64 random(5);
    for (int s = 0; s < 6000; ++s) {
        auto copy = std::make_unique<GenotypeData>(*data);
        shuffle_genotypes(*copy, random);
        ASSERT_EQ(copy->clones[1].alleles[0].first, M);
        ++seen[{copy->clones[0].alleles[0].first, copy->clones[2].alleles[0].first, copy->clones[3].alleles[0].first}];
    }
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, 1000, 150);
}

struct Observed {
    std::array<double, 6> counts{};  // pairs, duos, trios: exact, near
};

Observed observed_counts(const GenotypeData& data, const RelationOptions& options) {
    Observed observed;
    for (const IdentityPair& pair : find_near_identical_pairs(data, options)) {
        observed.counts[0] += pair.differing == 0 ? 1 : 0;
        observed.counts[1] += 1;
    }
    for (const Duo& duo : find_duos(data, options)) {
        observed.counts[2] += duo.failing == 0 ? 1 : 0;
        observed.counts[3] += 1;
    }
    for (const TrioMatch& trio : find_trio_matches(data, options)) {
        observed.counts[4] += trio.failing == 0 ? 1 : 0;
        observed.counts[5] += 1;
    }
    return observed;
}

std::array<double, 6> null_means(const PermutationNull& null) {
    return {null.pairs_exact.mean, null.pairs_near.mean, null.duos_exact.mean,
            null.duos_near.mean,   null.trios_exact.mean, null.trios_near.mean};
}

TEST(PermutationNull, Probe) {
    SimulationSettings settings;
    settings.founders = 100;
    settings.loci = 6;
    settings.missing = 0.2;
    const RelationOptions options{1, 3, 2};
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        const SimulatedCollection simulated = simulate_collection(settings, seed);
        const Observed observed = observed_counts(*simulated.data, options);
        const PermutationNull null = permutation_null(*simulated.data, *simulated.data, observed_frequencies(*simulated.data), options, {20, seed, 0.01}, {}, {});
        const auto means = null_means(null);
        for (int i = 0; i < 6; ++i) std::printf("%g/%g ", observed.counts[i], means[i]);
        std::printf("\n");
    }
}

}  // namespace
}  // namespace morvanti::testing
