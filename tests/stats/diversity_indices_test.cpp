/*
 * Runs small hand-sized loci through the whole chain of per-locus statistics and compares the
 * results with worked values. Each case goes from allele sizes to a coded locus, then to copy
 * counts, then to stored frequencies; the indices are read only after those steps, in that order.
 * Two further tests cover loci where a divisor or a sum is empty and a fixed result is expected.
 */
#include "stats/diversity_indices.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "format/number_format.h"
#include "stats/allele_frequencies.h"
#include "stats/locus_fixture.h"

namespace morvanti {
namespace {

using testing::one_locus;
constexpr int M = MISSING_ALLELE;

// One locus: its clones (allele sizes) and what the statistics make of them.
// Values given to five or six decimals carry that rounding as tolerance.
struct LocusCase {
    // Also becomes the suffix of the generated test's name, so it must be unique and made of
    // letters, digits or underscores.
    std::string name;
    std::vector<AllelePair> clones;
    std::vector<double> frequencies;
    // These follow sqrt(p (1 - p) / genes): for p = 0.5 and 4 genes, sqrt(0.25 / 4) = 0.25.
    std::vector<double> standard_deviations;
    std::vector<double> upper_limits;
    double allele_tolerance;
    double expected_heterozygosity;
    // Share of clones with two different alleles among those typed in the first. A missing second
    // allele counts as different: the report example has 3 of 4, 0.75, with {130, M} among the
    // three.
    double observed_heterozygosity;
    // The values equal (expected - observed) / (1 + expected), so an excess of heterozygotes makes
    // them negative: (0.75 - 1) / 1.75 = -1/7.
    double null_alleles;
    double exclusion;
    // The values of this field and the next two depend on the allele frequencies alone, not on how
    // the alleles pair up in clones.
    double identity;
    double identity_sib;
    double index_tolerance;
};

void PrintTo(const LocusCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const std::vector<LocusCase> locus_cases = {
    {"TwoAllelesOfOneHalfAllHomozygous", {{100, 100}, {102, 102}},
     {0.5, 0.5}, {0.25, 0.25}, {0.81762, 0.81762}, 5e-6,
     0.5, 0.0, 1.0 / 3.0, 0.1875, 0.375, 0.59375, 1e-15},
    {"FourAllelesOfOneQuarter", {{100, 102}, {104, 106}},
     {0.25, 0.25, 0.25, 0.25}, {0.21651, 0.21651, 0.21651, 0.21651}, {0.64386, 0.64386, 0.64386, 0.64386}, 5e-6,
     0.75, 1.0, -1.0 / 7.0, 0.50390625, 0.109375, 0.40234375, 1e-15},
    {"SingleAlleleWithOneSecondMissing", {{100, 100}, {100, M}},
     {1.0}, {0.0}, {1.0}, 5e-6,
     0.0, 0.5, -0.5, 0.0, 1.0, 1.0, 1e-15},
    {"FourClonesOfTheReportExample", {{120, 124}, {124, 124}, {120, 130}, {130, M}},
     {0.28571, 0.42857, 0.28571}, {0.17075, 0.18704, 0.17075}, {0.59136, 0.71054, 0.59136}, 5e-6,
     0.653061, 0.75, -0.058642, 0.360564, 0.193669, 0.471887, 5e-7},
    {"NegativeFirstAlleleCountsAsTypedButGivesNoCopy", {{-5, 100}, {100, 100}},
     {1.0}, {0.0}, {1.0}, 5e-6,
     0.0, 0.5, -0.5, 0.0, 1.0, 1.0, 1e-15},
};
// clang-format on

class LocusStatistics : public ::testing::TestWithParam<LocusCase> {};

TEST_P(LocusStatistics, MatchWorkedValues) {
    const LocusCase& c = GetParam();
    auto data = one_locus(c.clones);
    count_allele_copies(*data);
    store_allele_frequencies(*data, 0);

    const LocusTable& locus = data->loci[0];
    // Stops the test on a wrong allele count, since the loop below indexes the expected vectors
    // and the locus arrays together.
    ASSERT_EQ(static_cast<std::size_t>(locus.allele_count), c.frequencies.size());
    for (std::size_t j = 0; j < c.frequencies.size(); ++j) {
        const double p = locus.frequencies[j];
        EXPECT_NEAR(p, c.frequencies[j], c.allele_tolerance) << "allele " << j;
        // The sample size is the number of genes counted, not twice the clones: the report example
        // has 7 genes in 4 clones.
        EXPECT_NEAR(frequency_standard_deviation(p, locus.gene_count), c.standard_deviations[j], c.allele_tolerance)
            << "allele " << j;
        EXPECT_NEAR(upper_confidence_limit(locus.copy_counts[j], locus.gene_count), c.upper_limits[j],
                    c.allele_tolerance)
            << "allele " << j;
    }
    const double tolerance = c.index_tolerance;
    EXPECT_NEAR(expected_heterozygosity(*data, 0), c.expected_heterozygosity, tolerance);
    EXPECT_NEAR(observed_heterozygosity(*data, 0), c.observed_heterozygosity, tolerance);
    EXPECT_NEAR(null_allele_frequency(*data, 0), c.null_alleles, tolerance);
    EXPECT_NEAR(exclusion_probability(*data, 0), c.exclusion, tolerance);
    EXPECT_NEAR(pi_unrelated(*data, 0), c.identity, tolerance);
    EXPECT_NEAR(pi_sib(*data, 0), c.identity_sib, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocusStatistics, ::testing::ValuesIn(locus_cases),
                         [](const auto& info) { return info.param.name; });

// NaN never equals itself, so EXPECT_EQ on the doubles could not confirm one, and isnan would
// accept any NaN. Comparing the bits demands exactly the expected pattern.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST(DiversityIndices, LocusWithoutTypedFirstAlleleGivesTheIndefinite) {
    // A clone typed only in its second allele counts for nothing here.
    auto data = one_locus({{M, M}, {M, 100}});
    count_allele_copies(*data);
    store_allele_frequencies(*data, 0);
    EXPECT_EQ(bits(observed_heterozygosity(*data, 0)), bits(INDEFINITE));
    EXPECT_EQ(bits(null_allele_frequency(*data, 0)), bits(INDEFINITE));
}

TEST(DiversityIndices, LocusWithoutAllelesHasFixedValues) {
    auto data = one_locus({});
    count_allele_copies(*data);
    store_allele_frequencies(*data, 0);
    EXPECT_EQ(expected_heterozygosity(*data, 0), 1.0);
    EXPECT_EQ(exclusion_probability(*data, 0), 0.0);
    EXPECT_EQ(pi_unrelated(*data, 0), 0.0);
    // Only the constant term is left when the sums over alleles are empty. With two alleles of one
    // half it is 0.25 + 0.5 / 2 + 0.25 / 2 - 0.125 / 4 = 0.59375.
    EXPECT_EQ(pi_sib(*data, 0), 0.25);
    EXPECT_EQ(bits(observed_heterozygosity(*data, 0)), bits(INDEFINITE));
    EXPECT_EQ(bits(null_allele_frequency(*data, 0)), bits(INDEFINITE));
}

}  // namespace
}  // namespace morvanti
