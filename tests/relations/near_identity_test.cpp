/*
 * Checks the search for pairs of clones with equal or nearly equal genotypes, and the synonym
 * groups built from them. find_near_identical_pairs gives pairs with masks of compared and
 * differing loci, and synonym_groups joins those whose differing mask is empty. Hand-made
 * collections cover allele order, missing alleles and other negative values; random ones are
 * compared with a plain reference search.
 */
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

namespace morvanti {
namespace {

using testing::coded_data;
using testing::M;

// Locus k sets bit k, so loci({1}) is 2 and loci({0, 1, 2}) is 7.
LocusMask loci(std::initializer_list<int> list) {
    LocusMask mask = 0;
    for (const int k : list) mask |= LocusMask{1} << k;
    return mask;
}

// Three loci; frequencies L1 100 .4, 102 .4, 104 .2; L2 200 .7, 202 .3;
// L3 300 5/9, 304 4/9.
std::unique_ptr<GenotypeData> three_loci() {
    // The missing allele of the fourth clone takes its whole third locus out of comparison, but
    // its 300 still counts towards the frequencies, which is why L3 has nine copies.
    return coded_data(3, {
                             {{100, 102}, {200, 200}, {300, 304}},
                             {{102, 100}, {200, 200}, {300, 304}},  // the first with one pair turned
                             {{100, 102}, {200, 202}, {300, 304}},  // the first but for L2
                             {{104, 104}, {202, 202}, {M, 300}},
                             {{100, 102}, {200, 200}, {300, 304}},  // the first exactly
                         });
}


TEST(NearIdentity, PairsWithinOneMismatch) {
    const auto data = three_loci();
    const std::vector<IdentityPair> pairs = find_near_identical_pairs(*data, {1, 2, 1});
    struct Expected {
        int first, second;
        LocusMask differing;
        bool listed;
    };
    // The fourth clone is in no pair: it can be compared at two loci only and differs from the
    // others at both. Turned alleles do not count as a difference, yet only the pair 0 and 4,
    // written alike throughout, is marked as listed.
    const Expected expected[] = {
        {0, 1, 0, false},  // order only: not a synonym of morvanti
        {0, 2, loci({1}), false},      {0, 4, 0, true},
        {1, 2, loci({1}), false},      {1, 4, 0, false},
        {2, 4, loci({1}), false},
    };
    ASSERT_EQ(pairs.size(), std::size(expected));
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const IdentityPair& pair = pairs[i];
        const Expected& want = expected[i];
        EXPECT_EQ(std::make_pair(pair.first, pair.second), std::make_pair(want.first, want.second));
        EXPECT_EQ(pair.compared, loci({0, 1, 2}));
        EXPECT_EQ(pair.differing, want.differing) << i;
        EXPECT_EQ(pair.listed_as_synonyms, want.listed) << i;
    }
    // The third clone stays out of the group because each of its pairs differs at L2; a pair
    // within the allowance is not yet a synonym.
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
    // No two of these clones are complete at the same locus, so nothing is compared, and even an
    // allowance of five mismatches must not turn that into a match.
    const auto data = coded_data(2, {{{100, 102}, {M, M}}, {{M, 104}, {200, 200}}, {{M, M}, {M, M}}});
    EXPECT_TRUE(find_near_identical_pairs(*data, {0, 0, 1}).empty());
    EXPECT_TRUE(find_near_identical_pairs(*data, {5, 0, 1}).empty());
}

TEST(NearIdentity, OtherNegativeValuesAreComparedByValue) {
    // Were -5 and -7 taken as missing, L1 would drop out and all three pairs would agree on L2
    // alone. One pair shows that the values are compared, in either order.
    const auto data = coded_data(2, {{{-5, -7}, {100, 100}}, {{-7, -5}, {100, 100}}, {{-5, -5}, {100, 100}}});
    const std::vector<IdentityPair> pairs = find_near_identical_pairs(*data, {0, 1, 1});
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(std::make_pair(pairs[0].first, pairs[0].second), std::make_pair(0, 1));
}

TEST(SynonymGroups, ClonesJoinedThroughAThirdFormOneGroup) {
    // The second and third differ at L2, which the first lacks.
    const auto data = coded_data(2, {{{100, 102}, {200, M}},
                                     {{100, 102}, {200, 202}},
                                     {{102, 100}, {200, 204}},
                                     {{104, 104}, {200, 200}},
                                     {{104, 104}, {200, 200}}});
    // The allowance of one also admits pairs such as 0 and 3, compared at L1 alone and differing
    // there. They must not merge the two groups.
    const std::vector<IdentityPair> pairs = find_near_identical_pairs(*data, {1, 1, 1});
    const std::vector<SynonymGroup> groups = synonym_groups(pairs);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].clones, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(groups[1].clones, (std::vector<int>{3, 4}));
}

TEST(SynonymGroups, NearPairsJoinNothingAndGroupsComeByTheirFirstClone) {
    const auto pair = [](int first, int second, LocusMask differing) {
        IdentityPair made;
        made.first = first;
        made.second = second;
        made.compared = 3;
        made.differing = differing;
        return made;
    };
    // The pairs 2-7 and 1-9 look separate until 7-9 links them, so groups already begun must be
    // able to merge. The pair 3-5 has a differing locus, and neither clone appears in a group.
    const std::vector<IdentityPair> pairs = {pair(2, 7, 0), pair(3, 5, 2) /* differs at a locus */, pair(1, 9, 0),
                                             pair(7, 9, 0)};
    const std::vector<SynonymGroup> groups = synonym_groups(pairs);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].clones, (std::vector<int>{1, 2, 7, 9}));
    EXPECT_TRUE(synonym_groups({}).empty());
}

void expect_same_pairs(const std::vector<IdentityPair>& fast, const std::vector<IdentityPair>& slow,
                       const std::string& label) {
    ASSERT_EQ(fast.size(), slow.size()) << label;
    for (std::size_t i = 0; i < fast.size(); ++i) {
        // These fields are whole numbers, masks and a flag, so they are compared exactly, without
        // a tolerance. Order counts as well: the same pairs in another sequence fail.
        const auto key = [](const IdentityPair& p) {
            return std::make_tuple(p.first, p.second, p.compared, p.differing, p.listed_as_synonyms);
        };
        ASSERT_EQ(key(fast[i]), key(slow[i])) << label << " pair " << i;
    }
}

TEST(NearIdentity, AgreesWithStraightforwardLoopsOnRandomData) {
    std::mt19937 random(20261230);
    for (int round = 0; round < 300; ++round) {
        // Every tenth data set spans several 64-clone words of the masks.
        const auto data = testing::random_data(random, round % 10 == 0 ? 200 : 36);
        // Round 9 gives {1, 2, 1}: one mismatch, at least two compared loci, one thread. The
        // thread count must make no difference to the pairs or their order.
        const RelationOptions options{round % 4, (round / 4) % 4, 1 + round % 3};
        expect_same_pairs(find_near_identical_pairs(*data, options),
                          reference::find_near_identical_pairs(*data, options), "round " + std::to_string(round));
    }
}

TEST(NearIdentity, AgreesWithStraightforwardLoopsOnLargeCollections) {
    std::mt19937 random(77);
    // The generator is shared by the cases, so a case draws other data when the list before it
    // changes.
    for (const testing::CollectionCase& test : testing::COLLECTION_CASES) {
        const auto data = testing::collection_data(random, test.clones, test.loci);
        expect_same_pairs(find_near_identical_pairs(*data, test.options),
                          reference::find_near_identical_pairs(*data, test.options), testing::describe(test));
    }
}

}  // namespace
}  // namespace morvanti
