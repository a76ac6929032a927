#pragma once

#include "data/genotype_data.h"

namespace morvanti {

// Fills copy_counts and gene_count of every locus below locus_count.
void count_allele_copies(GenotypeData& data);

// Fills the frequencies of one locus from its counts.
void store_allele_frequencies(GenotypeData& data, int locus);

// Binomial standard error of a frequency p estimated from n allele copies.
double frequency_standard_deviation(double p, int n);

// One-sided 95% upper limit (Wilson score, z = 1.645) of the frequency of an
// allele seen x times among n copies.
double upper_confidence_limit(double x, double n);

}  // namespace morvanti
