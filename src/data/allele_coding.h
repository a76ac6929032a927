#pragma once

#include "data/genotype_data.h"

namespace morvanti {

// Replaces every allele size of 0 or more at the loci below locus_count by its
// index in the locus' ascending table of distinct sizes, which it fills.
// Negative values stay. False, after printing the message, when a locus holds
// more distinct sizes than its table.
bool code_alleles(GenotypeData& data);

}  // namespace morvanti
