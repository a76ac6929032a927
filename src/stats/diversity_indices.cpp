#include "stats/diversity_indices.h"

namespace morvanti {

double expected_heterozygosity(const GenotypeData&, int) { return 0; }
double observed_heterozygosity(const GenotypeData&, int) { return 0; }
double null_allele_frequency(const GenotypeData&, int) { return 0; }
double exclusion_probability(const GenotypeData&, int) { return 0; }
double pi_unrelated(const GenotypeData&, int) { return 0; }
double pi_sib(const GenotypeData&, int) { return 0; }

}  // namespace morvanti
