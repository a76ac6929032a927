#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "data/genotype_data.h"

namespace morvanti {

// The exact test of Hardy-Weinberg proportions at one locus, conditional on
// the allele counts. When the 2n allele copies of n genotypes pair at random,
// a table of genotype counts n_ij (i <= j) with H heterozygotes and c_i copies
// of allele i has the chance
//   P = n! 2^H prod_i c_i! / ((2n)! prod_{i<=j} n_ij!),
// and the p-value is the summed chance of every table no more likely than the
// observed one (within a relative 1e-7, so that equally likely tables count
// together). The tables are enumerated when there are at most `exact_limit`
// of them; otherwise the p-value is estimated from `draws` random pairings of
// the copies (a shuffle), as (1 + draws no more likely than the observed
// table) / (draws + 1).

// A locus is flagged for a heterozygote deficit (null alleles, or a mixture
// of populations) when its p-value is below this level and it has fewer
// heterozygotes than expected.
inline constexpr double HW_DEFICIT_LEVEL = 0.01;

struct HardyWeinbergSettings {
    std::uint64_t seed = 1;
    int draws = 10000;
    long long exact_limit = 100000;
};

enum class HardyWeinbergMethod { untested, exact, monte_carlo };

// "NA", "exact" or "monte carlo".
const char* hardy_weinberg_method_text(HardyWeinbergMethod method);

struct HardyWeinbergTest {
    int genotypes = 0;      // n: genotypes with both alleles
    int alleles = 0;        // distinct alleles among them
    int heterozygotes = 0;  // H observed
    // The expected H given the allele counts: n - sum_i c_i (c_i - 1) / (2 (2n - 1)).
    double expected_heterozygotes = std::numeric_limits<double>::quiet_NaN();
    // Untested with fewer than two alleles (every pairing gives the observed table).
    HardyWeinbergMethod method = HardyWeinbergMethod::untested;
    long long tables = 0;  // tables enumerated by the exact test, 0 otherwise
    double p_value = std::numeric_limits<double>::quiet_NaN();
    bool deficit = false;  // p_value < HW_DEFICIT_LEVEL and H < expected
};

// The test of a list of genotypes, alleles given by any non-negative codes
// (pairs with a negative allele are left out). The same settings give the
// same result on every call and host.
HardyWeinbergTest hardy_weinberg_test(const std::vector<AllelePair>& genotypes, const HardyWeinbergSettings& settings);

// The genotypes of one locus of the data: every clone with both alleles coded.
std::vector<AllelePair> locus_genotypes(const GenotypeData& data, int locus);

// The test of one locus, its draws seeded from the settings' seed and the
// locus, so that each locus has its own stream.
HardyWeinbergTest locus_hardy_weinberg(const GenotypeData& data, int locus, const HardyWeinbergSettings& settings);

}  // namespace morvanti
