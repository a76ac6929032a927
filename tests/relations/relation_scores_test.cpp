#include "relations/relation_scores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "relation_fixture.h"
#include "relations/chance_sums.h"
#include "relations/duos.h"
#include "relations/listed_trios.h"
#include "relations/near_identity.h"
#include "relations/near_trios.h"
#include "relations/synonym_folding.h"
#include "support/simulated_collection.h"

namespace morvanti {
namespace {

using testing::coded_data;
using testing::M;

// Clones 1, 2 and 5 are one genotype (2 with a pair turned), 3 differs from
// them at L2, 4 stands apart.
std::unique_ptr<GenotypeData> three_loci() {
    return coded_data(3, {
                             {{100, 102}, {200, 200}, {300, 304}},
                             {{102, 100}, {200, 200}, {300, 304}},
                             {{100, 102}, {200, 202}, {300, 304}},
                             {{104, 104}, {202, 202}, {M, 300}},
                             {{100, 102}, {200, 200}, {300, 304}},
                         });
}

// The near trios of the folded collection, listed and scored as the report
// does, read in list order.
std::vector<NearTrio> scored_trios(const ListedTrios& list) {
    std::vector<NearTrio> trios;
    read_trios(list, 0, trio_count(list), [&](const NearTrio& trio) { trios.push_back(trio); });
    return trios;
}

FoldedCollection folded_three_loci(const GenotypeData& data, std::vector<IdentityPair>& pairs) {
    pairs = find_near_identical_pairs(data, {1, 1, 1});
    return fold_synonyms(data, synonym_groups(pairs));
}

TEST(SynonymFolding, AGroupEntersOnceWithItsFrequenciesCountedOnce) {
    const auto data = three_loci();
    std::vector<IdentityPair> pairs;
    const FoldedCollection folded = folded_three_loci(*data, pairs);
    EXPECT_EQ(folded.original, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(folded.group_of, (std::vector<int>{0, 0, -1, -1, 0}));
    ASSERT_EQ(folded.data->clone_count, 3);
    EXPECT_EQ(folded.data->clones[1].name, data->clones[2].name);
    // Counted over clones 1, 3 and 4: L1 100, 102, 104 two copies each; L2
    // 200 and 202 three each; L3 300 three of five, 304 two.
    const std::vector<std::vector<double>> expected = {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.5, 0.5}, {0.6, 0.4}};
    ASSERT_EQ(folded.frequencies.by_locus.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        for (std::size_t a = 0; a < expected[k].size(); ++a)
            EXPECT_NEAR(folded.frequencies.by_locus[k][a], expected[k][a], 1e-15) << k << " " << a;
}

TEST(SynonymFolding, TheMemberTypedAtMostLociStandsForItsGroup) {
    // The first member lacks L2; the second, typed everywhere, enters. At L2
    // the group counts the second's genotype; at L1 the first's is the same.
    const auto data = coded_data(2, {{{100, 102}, {M, M}}, {{100, 102}, {200, 202}}, {{104, 104}, {202, 204}}});
    const std::vector<IdentityPair> pairs = find_near_identical_pairs(*data, {0, 1, 1});
    const FoldedCollection folded = fold_synonyms(*data, synonym_groups(pairs));
    EXPECT_EQ(folded.original, (std::vector<int>{1, 2}));
    EXPECT_NEAR(folded.frequencies.by_locus[0][0], 0.25, 1e-15);
    EXPECT_NEAR(folded.frequencies.by_locus[1][1], 0.5, 1e-15);  // 202: one copy each
}

TEST(ScorePairs, ChancesOfAgreeingAtAsManyOfTheComparedLoci) {
    const auto data = three_loci();
    std::vector<IdentityPair> pairs;
    const FoldedCollection folded = folded_three_loci(*data, pairs);
    const std::vector<LocusChances> chances = locus_chances(*data, folded.frequencies);
    score_pairs(pairs, *data, folded.frequencies, chances, 0.01, 2);
    // PI by hand from the folded frequencies: L1 3/81 + 3 (2/9)^2 = 5/27;
    // L2 2/16 + 1/4 = 3/8; L3 .6^4 + .4^4 + (.48)^2 = .3856.
    const double pi[] = {5.0 / 27, 3.0 / 8, 0.3856};
    const double all = pi[0] * pi[1] * pi[2];
    const double one_off =
        all + (1 - pi[0]) * pi[1] * pi[2] + pi[0] * (1 - pi[1]) * pi[2] + pi[0] * pi[1] * (1 - pi[2]);
    // PI(sib) at L1: 1/4 + 1/6 + 1/18 - 1/108 = 25/54.
    EXPECT_NEAR(chances[0].identity_sibs, 25.0 / 54, 1e-15);
    for (const IdentityPair& pair : pairs) {
        if (pair.first == 0 && pair.second == 1) {
            EXPECT_NEAR(pair.chance_unrelated, all, 1e-15);
            EXPECT_EQ(pair.score.most_likely, Relationship::same_clone);
        }
        if (pair.first == 0 && pair.second == 2) {
            EXPECT_NEAR(pair.chance_unrelated, one_off, 1e-15);
        }
    }
}

// One locus. x (100, 104) and y (104, 106) fit o (100, 106), and o and y fit
// x as well: the trio's direction is open. The fourth clone fits no one.
TEST(ScoreTrios, AnotherOffspringThatAlsoPassesOpensTheDirection) {
    const auto data = coded_data(1, {{{100, 104}}, {{104, 106}}, {{100, 106}}, {{102, 108}}});
    const FoldedCollection folded = fold_synonyms(*data, {});
    const RelationOptions options{0, 1, 2};
    const std::vector<NearTrio> trios = scored_trios(list_trios(folded, options, 0.01));
    const auto find = [&](int x, int y, int o) {
        return std::find_if(trios.begin(), trios.end(),
                            [&](const NearTrio& t) { return t.parent1 == x && t.parent2 == y && t.offspring == o; });
    };
    const auto forward = find(0, 1, 2);
    const auto backward = find(1, 2, 0);
    ASSERT_NE(forward, trios.end());
    ASSERT_NE(backward, trios.end());
    EXPECT_TRUE(forward->direction_open);
    // Each offspring is listed as a parent of one of its own parents.
    EXPECT_TRUE(forward->reciprocal);
    EXPECT_TRUE(backward->reciprocal);
}

TEST(ScoreTrios, AnOffspringThatFitsOnlyOneWayIsCertain) {
    const auto data = coded_data(1, {{{100, 102}}, {{104, 106}}, {{100, 104}}});
    const FoldedCollection folded = fold_synonyms(*data, {});
    const RelationOptions options{0, 1, 1};
    const std::vector<NearTrio> trios = scored_trios(list_trios(folded, options, 0.01));
    ASSERT_EQ(trios.size(), 1u);
    EXPECT_FALSE(trios[0].direction_open);
    EXPECT_FALSE(trios[0].reciprocal);
}

// Simulated families without errors: every parent that passes as the
// offspring of two of its own offspring is flagged reciprocal, since its
// true trios pass too; the list is sorted by lod.
TEST(ScoreTrios, AParentListedAsTheOffspringOfItsOffspringIsFlagged) {
    testing::SimulationSettings settings;
    settings.founders = 60;
    settings.loci = 4;  // few loci, so that such false trios pass
    settings.alleles = 3;
    settings.families = 30;
    settings.offspring_per_family = 2;
    const testing::SimulatedCollection sim = testing::simulate_collection(settings, 7);
    const FoldedCollection folded = fold_synonyms(*sim.data, {});
    const RelationOptions options{0, 4, 2};
    const std::vector<NearTrio> trios = scored_trios(list_trios(folded, options, 0.01));
    ASSERT_FALSE(trios.empty());
    for (std::size_t i = 1; i < trios.size(); ++i) EXPECT_GE(trios[i - 1].lod, trios[i].lod);
    std::vector<std::vector<int>> parents_of(static_cast<std::size_t>(sim.data->clone_count));
    for (const auto& [parent, offspring] : sim.parent_offspring)
        parents_of[static_cast<std::size_t>(offspring)].push_back(parent);
    const auto is_parent = [&](int parent, int offspring) {
        const auto& list = parents_of[static_cast<std::size_t>(offspring)];
        return std::find(list.begin(), list.end(), parent) != list.end();
    };
    int inverted = 0;
    for (const NearTrio& trio : trios) {
        // The offspring is the true parent of both listed parents.
        if (!is_parent(trio.offspring, trio.parent1) || !is_parent(trio.offspring, trio.parent2)) continue;
        ++inverted;
        const bool true_trio_listed = std::any_of(trios.begin(), trios.end(), [&](const NearTrio& t) {
            return t.offspring == trio.parent1 && (t.parent1 == trio.offspring || t.parent2 == trio.offspring);
        });
        EXPECT_TRUE(true_trio_listed);
        EXPECT_TRUE(trio.reciprocal);
    }
    EXPECT_GT(inverted, 0) << "the simulation should hold parents that pass as offspring of their offspring";
}

// What the trios of a few seeded collections give against their truth,
// summed over the seeds.
struct TrioTruth {
    int discoveries = 0;        // trios at fdr <= 0.1
    int false_discoveries = 0;  // those of them joining three clones of which no two are related
    double unrelated_listed = 0;
    double null_mean = 0;
    double null_variance = 0;  // of one run of the null: the spread of one collection's count
};

TrioTruth trio_truth(const testing::SimulationSettings& settings, std::uint64_t first_seed) {
    const RelationOptions options{1, 5, 2};
    NullSettings null_settings;
    null_settings.permutations = 20;
    TrioTruth truth;
    for (std::uint64_t seed = first_seed; seed < first_seed + 4; ++seed) {
        const testing::SimulatedCollection sim = testing::simulate_collection(settings, seed);
        std::set<std::pair<int, int>> related;
        for (const auto* list : {&sim.parent_offspring, &sim.full_sibs, &sim.half_sibs})
            for (const auto& [a, b] : *list) related.insert(std::minmax(a, b));
        const auto kin = [&](int a, int b) { return related.count(std::minmax(a, b)) > 0; };
        const FoldedCollection folded = fold_synonyms(*sim.data, {});
        ListedTrios list = list_trios(folded, options, 0.01);
        std::vector<Duo> duos;
        null_settings.seed = seed;
        const PermutationNull null =
            permutation_null(*sim.data, *folded.data, folded.frequencies, options, null_settings, {}, list.lods);
        rate_discoveries(duos, list, null);
        for (const NearTrio& trio : scored_trios(list)) {
            const bool unrelated = !kin(trio.offspring, trio.parent1) && !kin(trio.offspring, trio.parent2) &&
                                   !kin(trio.parent1, trio.parent2);
            truth.unrelated_listed += unrelated ? 1 : 0;
            if (trio.rate.fdr > 0.1) continue;
            ++truth.discoveries;
            truth.false_discoveries += unrelated ? 1 : 0;
        }
        truth.null_mean += null.trios_near.mean;
        truth.null_variance += null.trios_near.standard_error * null.trios_near.standard_error * null.permutations;
    }
    return truth;
}

testing::SimulationSettings fdr_settings(int families) {
    testing::SimulationSettings settings;
    settings.founders = 210 - 2 * families;
    settings.loci = 10;
    settings.alleles = 6;
    settings.families = families;
    settings.offspring_per_family = 2;
    settings.missing = 0.1;
    settings.error_rate = 0.01;
    return settings;
}

// The false-discovery rate against the truth of simulated families: among the
// trios with an fdr of at most 0.1, pooled over seeds, no more than about a
// tenth join three clones of which no two are related (in these runs 50 of
// 393).
TEST(RateDiscoveries, TheFdrOfTriosIsCalibratedOnSimulatedFamilies) {
    const TrioTruth truth = trio_truth(fdr_settings(30), 1);
    ASSERT_GT(truth.discoveries, 100);
    EXPECT_LE(truth.false_discoveries, 0.1 * truth.discoveries + 3 * std::sqrt(0.1 * truth.discoveries));
}

// The null's count of trios against the truth. In a collection of unrelated
// clones the listed count is one draw of what the null shuffles: within three
// spreads of its mean. With families the unrelated trios listed fall short of
// the null: the copies of an allele cluster in a family, whose members form
// no unrelated trio with each other, while the shuffle spreads them over the
// collection; the null is conservative, by 4 to 20% in runs of 12 seed sets.
TEST(PermutationNull, CountsTheTriosOfUnrelatedClonesAndNoFewerWithFamilies) {
    for (const std::uint64_t seed : {1, 777001}) {
        const TrioTruth unrelated = trio_truth(fdr_settings(0), seed);
        const double spread = std::sqrt(unrelated.null_mean + unrelated.null_variance);
        EXPECT_NEAR(unrelated.unrelated_listed, unrelated.null_mean, 3 * spread + 1) << seed;
        const TrioTruth families = trio_truth(fdr_settings(30), seed);
        const double family_spread = std::sqrt(families.null_mean + families.null_variance);
        EXPECT_LE(families.unrelated_listed, families.null_mean + 3 * family_spread) << seed;
        EXPECT_GE(families.unrelated_listed, 0.7 * families.null_mean) << seed;
    }
}

}  // namespace
}  // namespace morvanti
