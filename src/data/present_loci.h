#pragma once

#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"

namespace morvanti {

// The loci, of the first `locus_count`, at which the clone has both alleles:
// a missing field leaves its locus out of every comparison.
LocusMask present_loci(const CloneRecord& clone, int locus_count);

// The same for every clone of the data, in order.
std::vector<LocusMask> present_loci(const GenotypeData& data);

}  // namespace morvanti
