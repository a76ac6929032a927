#include "relations/near_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <string>
#include <tuple>
#include <utility>

#include "compare/genotype_mismatch.h"
#include "reference_near_identity.h"
#include "relation_fixture.h"
#include "stats/diversity_indices.h"

namespace morvanti {
namespace {

using testing::coded_data;
using testing::M;

LocusMask loci(std::initializer_list<int> list) {
    LocusMask mask = 0;
    for (const int k : list) mask |= LocusMask{1} << k;
    return mask;
}

// Three loci; frequencies L1 100 .4, 102 .4, 104 .2; L2 200 .7, 202 .3;
// L3 300 5/9, 304 4/9. By hand: PI 0.2064, 0.4246 and 2481/6561; PI(sib)
// 0.4816, 0.64615 and 15684/26244.
std::unique_ptr<GenotypeData> three_loci() {
    return coded_data(3, {
                             {{100, 102}, {200, 200}, {300, 304}},
                             {{102, 100}, {200, 200}, {300, 304}},  // the first with one pair turned
                             {{100, 102}, {200, 202}, {300, 304}},  // the first but for L2
                             {{104, 104}, {202, 202}, {M, 300}},
                             {{100, 102}, {200, 200}, {300, 304}},  // the first exactly
                         });
}

constexpr double PI1 = 0.2064, PI2 = 0.4246, PI3 = 2481.0 / 6561.0;
constexpr double SIB1 = 0.4816, SIB2 = 0.64615, SIB3 = 15684.0 / 26244.0;

TEST(NearIdentity, PairsWithinOneMismatchWithTheirChancesOverTheMatchingLoci) {
    const auto data = three_loci();
    const std::vector<IdentityPair> pairs = find_near_identical_pairs(*data, {1, 2, 1});
    struct Expected {
        int first, second;
        LocusMask differing;
        bool listed;
        double unrelated, sibs;
    };
    const Expected expected[] = {
        {0, 1, 0, false, PI1 * PI2 * PI3, SIB1 * SIB2 * SIB3},  // order only: not a synonym of morvanti
        {0, 2, loci({1}), false, PI1 * PI3, SIB1 * SIB3},      {0, 4, 0, true, PI1 * PI2 * PI3, SIB1 * SIB2 * SIB3},
        {1, 2, loci({1}), false, PI1 * PI3, SIB1 * SIB3},      {1, 4, 0, false, PI1 * PI2 * PI3, SIB1 * SIB2 * SIB3},
        {2, 4, loci({1}), false, PI1 * PI3, SIB1 * SIB3},
    };
    ASSERT_EQ(pairs.size(), std::size(expected));
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const IdentityPair& pair = pairs[i];
        const Expected& want = expected[i];
        EXPECT_EQ(std::make_pair(pair.first, pair.second), std::make_pair(want.first, want.second));
        EXPECT_EQ(pair.compared, loci({0, 1, 2}));
        EXPECT_EQ(pair.differing, want.differing) << i;
        EXPECT_EQ(pair.listed_as_synonyms, want.listed) << i;
        EXPECT_NEAR(pair.chance_unrelated, want.unrelated, 1e-12) << i;
        EXPECT_NEAR(pair.chance_sibs, want.sibs, 1e-12) << i;
    }
    const std::vector<SynonymGroup> groups = synonym_groups(pairs);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].clones, (std::vector<int>{0, 1, 4}));
}

TEST(NearIdentity, MismatchesAndComparedLociBound) {
    const auto data = three_loci();
    EXPECT_EQ(find_near_identical_pairs(*data, {0, 2, 1}).size(), 3u);  // the three exact pairs
    // The fourth clone lacks L3: two loci compared, both differing.
    EXPECT_EQ(find_near_identical_pairs(*data, {2, 2, 1}).size(), 10u);
    EXPECT_EQ(find_near_identical_pairs(*data, {2, 3, 1}).size(), 6u);
}

TEST(NearIdentity, APairNeedsOneComparedLocusEvenWithoutMinimum) {
    const auto data = coded_data(2, {{{100, 102}, {M, M}}, {{M, 104}, {200, 200}}, {{M, M}, {M, M}}});
    EXPECT_TRUE(find_near_identical_pairs(*data, {0, 0, 1}).empty());
    EXPECT_TRUE(find_near_identical_pairs(*data, {5, 0, 1}).empty());
}

TEST(NearIdentity, OtherNegativeValuesAreComparedByValueAndEnterNoChance) {
    const auto data = coded_data(2, {{{-5, -7}, {100, 100}}, {{-7, -5}, {100, 100}}, {{-5, -5}, {100, 100}}});
    const std::vector<IdentityPair> pairs = find_near_identical_pairs(*data, {0, 1, 1});
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(std::make_pair(pairs[0].first, pairs[0].second), std::make_pair(0, 1));
    // L1 holds no allele index and L2 one allele of frequency 1: PI 1.
    EXPECT_EQ(pairs[0].chance_unrelated, 1.0);
}

TEST(SynonymGroups, ClonesJoinedThroughAThirdFormOneGroup) {
    // The second and third differ at L2, which the first lacks.
    const auto data = coded_data(2, {{{100, 102}, {200, M}},
                                     {{100, 102}, {200, 202}},
                                     {{102, 100}, {200, 204}},
                                     {{104, 104}, {200, 200}},
                                     {{104, 104}, {200, 200}}});
    const std::vector<IdentityPair> pairs = find_near_identical_pairs(*data, {1, 1, 1});
    const std::vector<SynonymGroup> groups = synonym_groups(pairs);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].clones, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(groups[1].clones, (std::vector<int>{3, 4}));
}

TEST(SynonymGroups, NearPairsJoinNothingAndGroupsComeByTheirFirstClone) {
    std::vector<IdentityPair> pairs(4);
    pairs[0] = {2, 7, 1, 0};
    pairs[1] = {3, 5, 3, 2};  // differs at a locus
    pairs[2] = {1, 9, 1, 0};
    pairs[3] = {7, 9, 1, 0};
    const std::vector<SynonymGroup> groups = synonym_groups(pairs);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].clones, (std::vector<int>{1, 2, 7, 9}));
    EXPECT_TRUE(synonym_groups({}).empty());
}

void expect_same_pairs(const std::vector<IdentityPair>& fast, const std::vector<IdentityPair>& slow,
                       const std::string& label) {
    ASSERT_EQ(fast.size(), slow.size()) << label;
    for (std::size_t i = 0; i < fast.size(); ++i) {
        const auto key = [](const IdentityPair& p) {
            return std::make_tuple(p.first, p.second, p.compared, p.differing, p.listed_as_synonyms);
        };
        ASSERT_EQ(key(fast[i]), key(slow[i])) << label << " pair " << i;
        EXPECT_DOUBLE_EQ(fast[i].chance_unrelated, slow[i].chance_unrelated);
        EXPECT_DOUBLE_EQ(fast[i].chance_sibs, slow[i].chance_sibs);
    }
}

TEST(NearIdentity, AgreesWithStraightforwardLoopsOnRandomData) {
    std::mt19937 random(20261230);
    for (int round = 0; round < 300; ++round) {
        // Every tenth data set spans several 64-clone words of the masks.
        const auto data = testing::random_data(random, round % 10 == 0 ? 200 : 36);
        const RelationOptions options{round % 4, (round / 4) % 4, 1 + round % 3};
        expect_same_pairs(find_near_identical_pairs(*data, options),
                          reference::find_near_identical_pairs(*data, options), "round " + std::to_string(round));
    }
}

TEST(NearIdentity, AgreesWithStraightforwardLoopsOnLargeCollections) {
    std::mt19937 random(77);
    for (const testing::CollectionCase& test : testing::COLLECTION_CASES) {
        const auto data = testing::collection_data(random, test.clones, test.loci);
        expect_same_pairs(find_near_identical_pairs(*data, test.options),
                          reference::find_near_identical_pairs(*data, test.options), testing::describe(test));
    }
}

}  // namespace
}  // namespace morvanti
