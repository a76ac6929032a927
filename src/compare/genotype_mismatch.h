#pragma once

#include "data/genotype_data.h"

namespace morvanti {

// Mean allele mismatch of two clones over all pair positions at which neither
// has a missing allele: 0 for the same genotype there, above 0 for a
// difference, -1 when no position is comparable.
double genotype_mismatch(const CloneRecord& a, const CloneRecord& b);

}  // namespace morvanti
