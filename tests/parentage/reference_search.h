#pragma once

// The trio search in its plain form: three loops over all trios and the test
// locus by locus, the steps of a trio in their fixed order. Faster versions of
// the search are checked against it.
#include "data/genotype_data.h"
#include "format/output_file.h"

namespace morvanti::reference {

bool trio_compatible(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring,
                     int locus_count);

void search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods);

}  // namespace morvanti::reference
