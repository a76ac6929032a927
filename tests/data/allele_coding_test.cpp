/*
 * Checks the step that replaces allele sizes by indices into a sorted table for each locus.
 * code_alleles works in place: it fills allele_sizes and allele_count from the clones' values,
 * then overwrites those values with their positions in the table. Negative values, the missing
 * marker among them, are neither collected nor changed. The alleles therefore mean sizes before
 * the call and indices after it, and a second call would take the indices for sizes.
 */
#include "data/allele_coding.h"

#include <gtest/gtest.h>

#include <memory>

namespace morvanti {
namespace {

constexpr int M = MISSING_ALLELE;

// Gives each inner list to one clone, its pairs filling the loci from 0 on. A list may hold more
// pairs than locus_count, which the test of uncoded pairs uses.
std::unique_ptr<GenotypeData> data_with(int locus_count,
                                        std::initializer_list<std::initializer_list<AllelePair>> clones) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = locus_count;
    for (const auto& pairs : clones) {
        CloneRecord& clone = data->clones[static_cast<std::size_t>(data->clone_count++)];
        std::size_t k = 0;
        for (const AllelePair& pair : pairs) clone.alleles[k++] = pair;
    }
    return data;
}

TEST(AlleleCoding, IndicesFollowTheSizesNotTheirOrderInTheFile) {
    // The sizes found are 210, 220 and 230, so the first clone's (230, 210) becomes (2, 0)
    // although 230 comes first in the data.
    auto data = data_with(1, {{{230, 210}}, {{220, 230}}, {{210, 210}}});
    ASSERT_TRUE(code_alleles(*data));
    const LocusTable& locus = data->loci[0];
    EXPECT_EQ(locus.allele_count, 3);
    EXPECT_EQ(locus.allele_sizes[0], 210);
    EXPECT_EQ(locus.allele_sizes[1], 220);
    EXPECT_EQ(locus.allele_sizes[2], 230);
    EXPECT_EQ(data->clones[0].alleles[0].first, 2);
    EXPECT_EQ(data->clones[0].alleles[0].second, 0);
    EXPECT_EQ(data->clones[1].alleles[0].first, 1);
    EXPECT_EQ(data->clones[2].alleles[0].first, 0);
    EXPECT_EQ(data->clones[2].alleles[0].second, 0);
}

// The table holds 0 and 7. Size 0 gets index 0 and 7 gets index 1, while the missing marker, -5
// and -2 come through as they were.
TEST(AlleleCoding, NegativeValuesStayAndSizeZeroIsASize) {
    auto data = data_with(1, {{{M, -5}}, {{0, 7}}, {{-2, 0}}});
    ASSERT_TRUE(code_alleles(*data));
    EXPECT_EQ(data->loci[0].allele_count, 2);
    EXPECT_EQ(data->clones[0].alleles[0].first, M);
    EXPECT_EQ(data->clones[0].alleles[0].second, -5);
    EXPECT_EQ(data->clones[1].alleles[0].first, 0);
    EXPECT_EQ(data->clones[1].alleles[0].second, 1);
    EXPECT_EQ(data->clones[2].alleles[0].first, -2);
    EXPECT_EQ(data->clones[2].alleles[0].second, 0);
}

// Both loci have the sizes 100 and 300, so (300, 100) at the second becomes (1, 0). The third pair
// lies past locus_count and keeps 555 and 556.
TEST(AlleleCoding, EachLocusHasItsOwnTableAndExtraPairsStayUncoded) {
    auto data = data_with(2, {{{100, 300}, {300, 100}, {555, 556}}, {{M, M}, {M, M}}});
    ASSERT_TRUE(code_alleles(*data));
    EXPECT_EQ(data->clones[0].alleles[0].first, 0);
    EXPECT_EQ(data->clones[0].alleles[0].second, 1);
    EXPECT_EQ(data->clones[0].alleles[1].first, 1);
    EXPECT_EQ(data->clones[0].alleles[1].second, 0);
    EXPECT_EQ(data->clones[0].alleles[2].first, 555);
    EXPECT_EQ(data->clones[0].alleles[2].second, 556);
}

// Finding no size is a success with an empty table, not a failure, and the same holds for no
// clones at all.
TEST(AlleleCoding, LocusWithoutSizesOrWithoutClonesHasNoAlleles) {
    auto untyped = data_with(1, {{{M, M}}, {{-3, M}}});
    ASSERT_TRUE(code_alleles(*untyped));
    EXPECT_EQ(untyped->loci[0].allele_count, 0);
    auto empty = data_with(3, {});
    ASSERT_TRUE(code_alleles(*empty));
    EXPECT_EQ(empty->loci[2].allele_count, 0);
}

}  // namespace
}  // namespace morvanti
