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

// The alleles of a pair that are MISSING_ALLELE: 0, 1 or 2.
int missing_alleles(const AllelePair& pair);

// The missing alleles of one locus over all clones, and their share of the
// 2 x clone_count alleles (not a number without clones).
int locus_missing_alleles(const GenotypeData& data, int locus);
double locus_missing_share(const GenotypeData& data, int locus);

}  // namespace morvanti
