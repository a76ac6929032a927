#pragma once

#include "data/genotype_data.h"

namespace morvanti {

// Mean allele mismatch of two clones over all pair positions at which neither
// has a missing allele: 0 for the same genotype there, above 0 for a
// difference, -1 when no position is comparable.
double genotype_mismatch(const CloneRecord& a, const CloneRecord& b);

// The two questions the callers of genotype_mismatch ask, answered without
// the score: whether it is exactly 0, and whether it is greater than 0.
bool same_genotype(const CloneRecord& a, const CloneRecord& b);
bool genotypes_differ(const CloneRecord& a, const CloneRecord& b);

}  // namespace morvanti
