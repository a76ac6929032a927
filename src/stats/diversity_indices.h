#pragma once

#include "data/genotype_data.h"

namespace morvanti {

// Per-locus indices, read from the stored frequencies (and, for the observed
// heterozygosity, from the clones). None of them changes anything.
double expected_heterozygosity(const GenotypeData& data, int locus);
double observed_heterozygosity(const GenotypeData& data, int locus);
double null_allele_frequency(const GenotypeData& data, int locus);
double exclusion_probability(const GenotypeData& data, int locus);
double pi_unrelated(const GenotypeData& data, int locus);
double pi_sib(const GenotypeData& data, int locus);

}  // namespace morvanti
