#include "stats/allele_frequencies.h"

namespace morvanti {

void count_allele_copies(GenotypeData&) {}
void store_allele_frequencies(GenotypeData&, int) {}
double frequency_standard_deviation(double, int) { return 0; }
double upper_confidence_limit(double, double) { return 0; }

}  // namespace morvanti
