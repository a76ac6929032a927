#pragma once

#include "data/genotype_data.h"
#include "format/output_file.h"

namespace morvanti {

// The lists of loci and clones at the head of the statistics file.
void write_lists(const GenotypeData& data, OutputFile& file);

// The per-locus statistics and the totals. Fills copy_counts, gene_count and
// frequencies of every locus as it goes; the parentage analysis reads them.
void write_statistics(GenotypeData& data, OutputFile& file);

}  // namespace morvanti
