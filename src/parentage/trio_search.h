#pragma once

#include "data/genotype_data.h"
#include "format/output_file.h"
#include "parentage/ordered_writer.h"

namespace morvanti {

// True when no locus below locus_count excludes the offspring: at every
// locus where all six alleles are present, it has one allele of each parent.
bool trio_compatible(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring,
                     int locus_count);

// Tests every trio; writes the likelihood block of every compatible trio and
// the parents-file line of those whose three clones differ pairwise.
// Runs on up to eight of the CPUs the process may use (one for fewer than 64
// clones), with the default held limit and no planted failure.
void search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods);

// The run settings search_trios uses for this data set.
OrderedRunSettings default_search_settings(const GenotypeData& data);

// search_trios with the run settings given. A write that fails ends the
// search early (the files tell it); a failure of a unit is thrown here.
void search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods,
                  const OrderedRunSettings& settings);

}  // namespace morvanti
