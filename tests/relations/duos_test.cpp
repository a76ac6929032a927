/*
 * Checks the search for duos, pairs of clones that share an allele at enough loci, and the ratio
 * each pair is given. Small collections with frequencies that can be counted by hand pin down the
 * masks and ratios. Seeded random collections then go through find_duos and a plain reference
 * version, and expect_same_duos compares the two lists position by position. The three numbers in
 * the options are the failing loci allowed, the fewest loci compared and the threads.
 */
#include "relations/duos.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <tuple>
#include <utility>

#include "reference_duos.h"
#include "relation_fixture.h"
#include "relations/chance.h"

namespace morvanti {
namespace {

using testing::coded_data;
using testing::M;

// L1: 100 .25, 102 .25, 104 .375, 106 .125; L2: 200 .375, 202 .5, 204 .125.
std::unique_ptr<GenotypeData> four_clones() {
    // The frequencies come from these rows themselves, two copies a clone: 104 is three of the
    // eight copies at L1, hence .375. Changing one genotype shifts the ratios expected in both
    // tests that use this collection.
    return coded_data(2, {
                             {{100, 102}, {200, 200}},
                             {{102, 104}, {200, 202}},
                             {{104, 104}, {202, 202}},
                             {{100, 106}, {202, 204}},
                         });
}

TEST(Duos, ClonesSharingAnAlleleEverywhereWithTheirRatio) {
    const auto data = four_clones();
    const std::vector<Duo> duos = find_duos(*data, {0, 1, 1});
    ASSERT_EQ(duos.size(), 2u);
    // First and second: L1 1/(4 p102) = 1, L2 1/(2 p200) = 4/3.
    EXPECT_EQ(std::make_pair(duos[0].first, duos[0].second), std::make_pair(0, 1));
    // Bit k stands for locus k, so 3 says that both loci were compared. The ratio is the product
    // over them, here 1 x 4/3.
    EXPECT_EQ(duos[0].compared, LocusMask{3});
    EXPECT_EQ(duos[0].failing, LocusMask{0});
    EXPECT_NEAR(duos[0].ratio, 4.0 / 3.0, 1e-12);
    // Second and third: L1 1/(2 p104) = 4/3, L2 1/(2 p202) = 1.
    EXPECT_EQ(std::make_pair(duos[1].first, duos[1].second), std::make_pair(1, 2));
    EXPECT_NEAR(duos[1].ratio, 4.0 / 3.0, 1e-12);
}

TEST(Duos, OneFailingLocusAllowedLeavesItOutOfTheRatio) {
    const auto data = four_clones();
    const std::vector<Duo> duos = find_duos(*data, {1, 1, 1});
    struct Expected {
        int first, second;
        LocusMask failing;
        double ratio;
    };
    // The pair 0 and 2 is absent because it fails twice, 100/102 against 104/104 and 200/200
    // against 202/202. The pair 0 and 3 fails at L2 only, mask 2, and keeps the ratio of L1, 1/(4
    // x .25) = 1.
    const Expected expected[] = {
        {0, 1, 0, 4.0 / 3.0}, {0, 3, 2, 1.0},  // L1 1/(4 p100)
        {1, 2, 0, 4.0 / 3.0}, {1, 3, 1, 0.5},  // L2 1/(4 p202)
        {2, 3, 1, 1.0},                        // L2 1/(2 p202)
    };
    ASSERT_EQ(duos.size(), std::size(expected));
    for (std::size_t i = 0; i < duos.size(); ++i) {
        EXPECT_EQ(std::make_tuple(duos[i].first, duos[i].second, duos[i].failing),
                  std::make_tuple(expected[i].first, expected[i].second, expected[i].failing));
        EXPECT_NEAR(duos[i].ratio, expected[i].ratio, 1e-12) << i;
    }
}

TEST(Duos, APassingLocusWithoutFrequenciesIsMarkedAndLeftOut) {
    // They share -5 at L1; at L2, 200 .75 and 202 .25.
    const auto data = coded_data(2, {{{-5, 100}, {200, 200}}, {{-5, 102}, {200, 202}}});
    // Two compared loci are demanded and the duo still appears, so a locus without frequencies
    // counts as compared; it only adds no factor to the ratio.
    const std::vector<Duo> duos = find_duos(*data, {0, 2, 1});
    ASSERT_EQ(duos.size(), 1u);
    EXPECT_EQ(duos[0].unrated, LocusMask{1});
    EXPECT_NEAR(duos[0].ratio, 1 / (2 * 0.75), 1e-12);
}

TEST(Duos, TheRatioOfALocusIsTheSameWhicheverIsTheParent) {
    std::mt19937 random(7);
    for (int round = 0; round < 100; ++round) {
        const auto data = testing::random_data(random);
        for (int a = 0; a < data->clone_count; ++a) {
            for (int b = 0; b < data->clone_count; ++b) {
                for (int k = 0; k < data->locus_count; ++k) {
                    const LocusTable& locus = data->loci[static_cast<std::size_t>(k)];
                    const AllelePair& x =
                        data->clones[static_cast<std::size_t>(a)].alleles[static_cast<std::size_t>(k)];
                    const AllelePair& y =
                        data->clones[static_cast<std::size_t>(b)].alleles[static_cast<std::size_t>(k)];
                    bool coded = true;
                    for (const std::int32_t v : {x.first, x.second, y.first, y.second})
                        coded = coded && allele_has_frequency(locus, v);
                    const bool shared =
                        x.first == y.first || x.first == y.second || x.second == y.first || x.second == y.second;
                    // The ratio is asked for only where all four alleles have a frequency and the
                    // pairs share one, which is the case the symmetry is claimed for.
                    if (!coded || !shared) continue;
                    EXPECT_NEAR(duo_locus_ratio(locus, x, y), duo_locus_ratio(locus, y, x),
                                1e-12 * duo_locus_ratio(locus, x, y));
                }
            }
        }
    }
}

// Numbers and masks must match exactly, but the ratio gets a tolerance relative to its size, as
// products taken in another order may round differently. The sizes are asserted first so that both
// lists can be indexed by i.
void expect_same_duos(const std::vector<Duo>& fast, const std::vector<Duo>& slow, const std::string& label) {
    ASSERT_EQ(fast.size(), slow.size()) << label;
    for (std::size_t i = 0; i < fast.size(); ++i) {
        const auto key = [](const Duo& d) {
            return std::make_tuple(d.first, d.second, d.compared, d.failing, d.unrated);
        };
        ASSERT_EQ(key(fast[i]), key(slow[i])) << label << " duo " << i;
        EXPECT_NEAR(fast[i].ratio, slow[i].ratio, 1e-9 * slow[i].ratio);
    }
}

TEST(Duos, AgreeWithStraightforwardLoopsOnRandomData) {
    std::mt19937 random(1230);
    for (int round = 0; round < 300; ++round) {
        // Every tenth data set spans several 64-clone words of the masks.
        const auto data = testing::random_data(random, round % 10 == 0 ? 200 : 36);
        // Round 7 gives {3, 1, 2}. The first two numbers repeat after 16 rounds and the threads
        // after 3, so 48 rounds run through every combination.
        const RelationOptions options{round % 4, (round / 4) % 4, 1 + round % 3};
        expect_same_duos(find_duos(*data, options), reference::find_duos(*data, options),
                         "round " + std::to_string(round));
    }
}

TEST(Duos, AgreeWithStraightforwardLoopsOnLargeCollections) {
    std::mt19937 random(78);
    // One generator serves all cases in turn, so adding or moving a case changes the data of those
    // after it.
    for (const testing::CollectionCase& test : testing::COLLECTION_CASES) {
        const auto data = testing::collection_data(random, test.clones, test.loci);
        expect_same_duos(find_duos(*data, test.options), reference::find_duos(*data, test.options),
                         testing::describe(test));
    }
}

}  // namespace
}  // namespace morvanti
