#pragma once

#include <vector>

#include "checks/input_checks.h"
#include "data/genotype_data.h"

namespace morvanti {

// Homonyms: clones whose names are the same once trimmed of blanks and
// compared without case, but whose genotypes (unordered) differ at a locus
// where both have both alleles. One finding per later clone, naming the first
// earlier clone of that name it differs from and the loci; file order.
void check_homonyms(const GenotypeData& data, std::vector<InputCheck>& checks);

}  // namespace morvanti
