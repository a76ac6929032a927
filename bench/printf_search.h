#pragma once

// The trio search as the loops read, with every number of the likelihood
// file formatted by the C library's printf: the baseline the fast search is
// measured against. Its text differs from the program's (two-digit
// exponents), only its time counts.
#include "data/genotype_data.h"
#include "format/output_file.h"

namespace morvanti::bench {

void printf_search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods);

}  // namespace morvanti::bench
