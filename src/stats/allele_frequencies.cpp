/*
 * Turns the clones' allele pairs into copy counts, then frequencies, and supplies the error, upper
 * limit and missing-data figures built on them. The counts live in the locus tables, so the
 * counting pass has to run before frequencies are stored. The missing-data functions read the
 * clones directly and need neither step.
 */
#include "stats/allele_frequencies.h"

#include <cmath>
#include <limits>

#include "format/console.h"
#include "format/number_format.h"

namespace morvanti {

void count_allele_copies(GenotypeData& data) {
    const auto loci = static_cast<std::size_t>(data.locus_count);
    const auto clones = static_cast<std::size_t>(data.clone_count);
    for (std::size_t k = 0; k < loci; ++k) {
        LocusTable& locus = data.loci[k];
        // Starting from zero lets a repeated call give the same counts instead of doubling them.
        locus.copy_counts.fill(0);
        locus.gene_count = 0;
        for (std::size_t i = 0; i < clones; ++i) {
            const AllelePair& pair = data.clones[i].alleles[k];
            for (const std::int32_t allele : {pair.first, pair.second}) {
                // Each allele is judged alone, so a half-typed pair still adds one copy, and a
                // homozygote adds two.
                if (allele < 0) continue;
                if (allele >= locus.allele_count) {
                    console().put("bug!\n");
                    // An index without a slot in the table is reported only.
                    if (allele >= MAX_ALLELES) continue;
                }
                ++locus.copy_counts[static_cast<std::size_t>(allele)];
                ++locus.gene_count;
            }
        }
    }
}

void store_allele_frequencies(GenotypeData& data, int locus_index) {
    LocusTable& locus = data.loci[static_cast<std::size_t>(locus_index)];
    const auto alleles = static_cast<std::size_t>(locus.allele_count);
    // With alleles listed but no copies counted, each division is 0/0 and stores a NaN.
    for (std::size_t j = 0; j < alleles; ++j)
        locus.frequencies[j] = static_cast<double>(locus.copy_counts[j]) / static_cast<double>(locus.gene_count);
}

double frequency_standard_deviation(double p, int n) { return std::sqrt(p * (1.0 - p) / static_cast<double>(n)); }

double upper_confidence_limit(double x, double n) {
    // Without any copy the limit is 0/0; made here so that it is the same
    // not-a-number on every host.
    if (n == 0.0) return INDEFINITE;
    // The constants follow from z = 1.645: z squared is 2.706025, its half 1.3530125, its quarter
    // 0.67650625. For x = 0 and n = 10, d is 2.706025 and the limit 0.213, so an unseen allele
    // still gets a limit above zero.
    const double a = 1.0 - x / n;
    const double b = std::sqrt(x * a + 0.67650625);
    const double d = 1.645 * b + x + 1.3530125;
    return d * (1.0 / (n + 2.706025));
}

int missing_alleles(const AllelePair& pair) {
    return (pair.first == MISSING_ALLELE ? 1 : 0) + (pair.second == MISSING_ALLELE ? 1 : 0);
}

int locus_missing_alleles(const GenotypeData& data, int locus) {
    int missing = 0;
    for (int i = 0; i < data.clone_count; ++i)
        missing += missing_alleles(data.clones[static_cast<std::size_t>(i)].alleles[static_cast<std::size_t>(locus)]);
    return missing;
}

double locus_missing_share(const GenotypeData& data, int locus) {
    // No clone: 0 of 0 fields, a share that is no number.
    if (data.clone_count <= 0) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(locus_missing_alleles(data, locus)) / (2.0 * data.clone_count);
}

}  // namespace morvanti
