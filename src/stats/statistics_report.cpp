/*
 * Writes the text of the statistics file: first the lists of loci and clones, then a block of
 * figures per locus, then totals over the loci. The lists leave the data as it is, while the
 * statistics fill the locus tables on the way. Copies are counted once for all loci, each block
 * stores its own frequencies before any index reads them, and its results are multiplied into
 * running totals that are printed after the last locus.
 */
#include "stats/statistics_report.h"

#include <cstddef>

#include "stats/allele_frequencies.h"
#include "stats/diversity_indices.h"

namespace morvanti {
namespace {

constexpr const char* RULE = "===============================\n";
constexpr const char* LOCUS_SEPARATOR =
    "\n---------------------------------------------------------------------------\n";

// Running products over the loci, for the totals at the end of the file.
struct Totals {
    // The product of 1 - exclusion over the loci, the chance that no locus excludes. Loci of 0.5
    // and 0.4 leave 0.5 * 0.6 = 0.3, so the total exclusion is 0.7. Starting at 1 keeps the first
    // factor unchanged.
    double exclusion_complement = 1.0;
    double identity = 1.0;
    double identity_sib = 1.0;
};

void write_locus(GenotypeData& data, int locus_index, OutputFile& file, Totals& totals) {
    LocusTable& locus = data.loci[static_cast<std::size_t>(locus_index)];
    const auto k = static_cast<std::size_t>(locus.allele_count);
    const int n = locus.gene_count;

    file.put("Locus ");
    file.put_int(locus_index + 1);
    file.put(" : '");
    file.put(locus.name);
    file.put("'\nNumber of Alleles : ");
    file.put_int(locus.allele_count);
    file.put("\n                    ");
    for (std::size_t j = 0; j < k; ++j) {
        file.put_int(locus.allele_sizes[j], 7);
        file.put(' ');
    }
    file.put('\n');

    // This has to come before the rows and indices below, which all read the stored frequencies.
    // It relies on the copy counts made by the caller.
    store_allele_frequencies(data, locus_index);
    file.put("Allele Frequency      ");
    for (std::size_t j = 0; j < k; ++j) {
        file.put_fixed(locus.frequencies[j], 5, 7);
        file.put(' ');
    }
    file.put("\nStandard Deviation    ");
    for (std::size_t j = 0; j < k; ++j) {
        file.put_fixed(frequency_standard_deviation(locus.frequencies[j], n), 5, 7);
        file.put(' ');
    }
    file.put("\n95% upper conf. Limit ");
    for (std::size_t j = 0; j < k; ++j) {
        // The limit is computed from the raw copy count, not from the frequency, so a locus
        // without copies reaches its n == 0 case.
        const double copies = static_cast<double>(locus.copy_counts[j]);
        file.put_fixed(upper_confidence_limit(copies, static_cast<double>(n)), 5, 7);
        file.put(' ');
    }
    file.put("\nsum ");
    file.put_int(n, 3);
    file.put('\n');

    file.put("Heterozygosity - expected: ");
    file.put_fixed(expected_heterozygosity(data, locus_index), 6);
    file.put("\n               - observed: ");
    file.put_fixed(observed_heterozygosity(data, locus_index), 6);
    file.put("\nEstimated Frequency of Null Alleles: ");
    file.put_fixed(null_allele_frequency(data, locus_index), 6);

    // These three are kept in variables because they are printed here and also enter the totals.
    const double exclusion = exclusion_probability(data, locus_index);
    const double identity = pi_unrelated(data, locus_index);
    const double identity_sib = pi_sib(data, locus_index);
    file.put("\n\nPaternity Exclusion Probability : ");
    file.put_fixed(exclusion, 6);
    file.put("\nProbability of Identity (PI) : ");
    file.put_fixed(identity, 6);
    file.put("\nProbability of Identity (sib): ");
    file.put_fixed(identity_sib, 6);
    file.put('\n');
    file.put(LOCUS_SEPARATOR);

    // Multiplying across loci treats them as independent. A NaN from one locus, as when it has
    // alleles but no copies, stays in the products for all later loci.
    totals.exclusion_complement *= 1.0 - exclusion;
    totals.identity *= identity;
    totals.identity_sib *= identity_sib;
}

}  // namespace

void write_lists(const GenotypeData& data, OutputFile& file) {
    file.put("\nList of loci\n");
    file.put(RULE);
    const auto loci = static_cast<std::size_t>(data.locus_count);
    for (std::size_t i = 0; i < loci; ++i) {
        file.put("\tLocus");
        file.put_int(i + 1);
        file.put(": ");
        file.put(data.loci[i].name);
        file.put('\n');
    }
    file.put("\nList of clones\n");
    file.put(RULE);
    const auto clones = static_cast<std::size_t>(data.clone_count);
    for (std::size_t i = 0; i < clones; ++i) {
        // The position in the file, not the clone number.
        file.put("\tClone");
        file.put_int(i + 1);
        file.put(": ");
        file.put(data.clones[i].name);
        file.put('\n');
    }
    file.put("\nIn total ");
    file.put_int(data.locus_count);
    file.put(" loci, ");
    file.put_int(data.clone_count);
    file.put(" clones\n");
}

void write_statistics(GenotypeData& data, OutputFile& file) {
    // One pass counts every locus, so it stands before the loop. The blocks divide by these
    // counts.
    count_allele_copies(data);
    file.put("\nStatistics\n");
    file.put(RULE);
    file.put('\n');

    Totals totals;
    for (int locus = 0; locus < data.locus_count; ++locus) write_locus(data, locus, file, totals);

    file.put("\n\nTotal Exclusion Probability : ");
    // Turns the chance that no locus excludes back into the chance that at least one does. Without
    // loci this prints 0.
    file.put_fixed(1.0 - totals.exclusion_complement, 12, 15);
    file.put("\nTotal Probability of Identity (PI): ");
    // A product of many small chances soon vanishes in fixed decimals: ten loci of 0.1 give 1e-10,
    // which six decimals would show as zero.
    file.put_exponent(totals.identity, 6);
    file.put("\nTotal Probability of Identity (sib): ");
    file.put_exponent(totals.identity_sib, 6);
    file.put('\n');
}

}  // namespace morvanti
