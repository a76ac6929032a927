/*
 * Checks how allele copies are counted, what share of the allele fields is missing, and the upper
 * confidence limit of a frequency. The counting tests build a coded locus with one_locus, then
 * call count_allele_copies, whose copy_counts and gene_count must be in place before
 * store_allele_frequencies runs. The missing share needs no such count, and the limit works on
 * plain numbers.
 */
#include "stats/allele_frequencies.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stats/locus_fixture.h"

namespace morvanti {
namespace {

using testing::one_locus;
constexpr int M = MISSING_ALLELE;

TEST(AlleleCopies, HomozygoteGivesTwoCopiesAndMissingAllelesNone) {
    // 120 gets two copies from its homozygote; 124 gets one from the second clone and one from the
    // last. The negative size gets neither a code nor a copy, so 2 + 2 = 4 genes.
    auto data = one_locus({{120, 120}, {124, M}, {M, M}, {-5, 124}});
    count_allele_copies(*data);
    const LocusTable& locus = data->loci[0];
    EXPECT_EQ(locus.allele_count, 2);
    EXPECT_EQ(locus.copy_counts[0], 2);
    EXPECT_EQ(locus.copy_counts[1], 2);
    EXPECT_EQ(locus.copy_counts[2], 0);
    EXPECT_EQ(locus.gene_count, 4);
}

TEST(AlleleCopies, CountingStartsFromZeroEachTime) {
    auto data = one_locus({{120, 124}});
    count_allele_copies(*data);
    count_allele_copies(*data);
    EXPECT_EQ(data->loci[0].copy_counts[0], 1);
    EXPECT_EQ(data->loci[0].gene_count, 2);
}

TEST(AlleleCopies, LocusWithoutTypedCloneStoresNoFrequency) {
    auto data = one_locus({{M, M}, {M, M}});
    count_allele_copies(*data);
    store_allele_frequencies(*data, 0);
    EXPECT_EQ(data->loci[0].gene_count, 0);
    // With no genes, 0 / 0 would give NaN; the stored value has to be 0.
    EXPECT_EQ(data->loci[0].frequencies[0], 0.0);
}

TEST(MissingShare, MissingFieldsOverTwiceTheClonesAndNoNumberWithoutClones) {
    // 3 of the 8 fields are empty: 3 / 8.
    const auto data = one_locus({{120, M}, {M, M}, {124, 124}, {120, 124}});
    EXPECT_EQ(locus_missing_alleles(*data, 0), 3);
    EXPECT_DOUBLE_EQ(locus_missing_share(*data, 0), 0.375);
    // No clone: 0 of 0 fields, which the tables write NA.
    const auto empty = one_locus({});
    EXPECT_TRUE(std::isnan(locus_missing_share(*empty, 0)));
}

TEST(UpperConfidenceLimit, MatchesTheWilsonBoundAtItsEnds) {
    EXPECT_NEAR(upper_confidence_limit(0, 7), 0.27880, 5e-6);
    EXPECT_NEAR(upper_confidence_limit(1, 2), 0.87915, 5e-6);
    // With no copies seen the bound shrinks to z^2 / (n + z^2), here with z = 1.645.
    EXPECT_NEAR(upper_confidence_limit(0, 20), 2.706025 / (20 + 2.706025), 1e-15);
    for (const double n : {1.0, 7.0, 1000.0}) EXPECT_NEAR(upper_confidence_limit(n, n), 1.0, 1e-15);
}

TEST(UpperConfidenceLimit, LastBitsFollowTheFixedEvaluationOrder) {
    // A single quotient (d / (n + z^2)) or another order of the sums gives
    // neighbouring doubles for these; the written digits can depend on them.
    EXPECT_EQ(upper_confidence_limit(1, 2), 0x1.c21fb06f39b2dp-1);
    // This is the largest double below 1, which is why the n of n checks above allow 1e-15.
    EXPECT_EQ(upper_confidence_limit(4, 4), 0x1.fffffffffffffp-1);
    EXPECT_EQ(upper_confidence_limit(5, 11), 0x1.5eb1a1eb072aep-1);
}

TEST(UpperConfidenceLimit, LiesBetweenTheFrequencyAndOne) {
    // Ends at 9 because at 10 of 10 the frequency is already 1 and nothing can lie strictly
    // between.
    for (int x = 1; x < 10; ++x) {
        const double limit = upper_confidence_limit(x, 10);
        EXPECT_GT(limit, x / 10.0);
        EXPECT_LT(limit, 1.0);
    }
}

}  // namespace
}  // namespace morvanti
