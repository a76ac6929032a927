#pragma once

#include "data/genotype_data.h"
#include "format/output_file.h"

namespace morvanti {

// True when no locus below locus_count excludes the offspring: at every
// locus where all six alleles are present, it has one allele of each parent.
bool trio_compatible(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring,
                     int locus_count);

// Tests every trio; writes the likelihood block of every compatible trio and
// the parents-file line of those whose three clones differ pairwise.
void search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods);

}  // namespace morvanti
