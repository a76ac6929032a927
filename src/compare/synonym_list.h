#pragma once

#include "data/genotype_data.h"
#include "format/output_file.h"

namespace morvanti {

// One line for every pair of clones whose mismatch is exactly 0, the later
// clone first.
void write_synonym_file(const GenotypeData& data, OutputFile& file);

}  // namespace morvanti
