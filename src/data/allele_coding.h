#pragma once

#include "data/genotype_data.h"
#include "data/read_limits.h"

namespace morvanti {

// Replaces every allele size of 0 or more at the loci below locus_count by its
// index in the locus' ascending table of distinct sizes, which it fills.
// Negative values stay. False, after printing the message, when a locus holds
// more distinct sizes than the limits allow.
bool code_alleles(GenotypeData& data, const ReadLimits& limits = MORVANTI_LIMITS);

}  // namespace morvanti
