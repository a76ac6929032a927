#pragma once

#include "data/genotype_data.h"
#include "format/output_file.h"

namespace morvanti {

// The block of one trio: per locus the genotypes and the ratios with the
// observed frequencies and with their upper limits, then the products.
void write_trio_likelihoods(const GenotypeData& data, const CloneRecord& parent1, const CloneRecord& parent2,
                            const CloneRecord& offspring, OutputFile& file);

}  // namespace morvanti
