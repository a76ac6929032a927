#pragma once

// Builds a one-locus data set from allele sizes (MISSING_ALLELE for a missing
// allele) and codes it, as the reader leaves it for the statistics.
#include <memory>
#include <vector>

#include "data/allele_coding.h"
#include "data/genotype_data.h"

namespace morvanti::testing {

inline std::unique_ptr<GenotypeData> one_locus(const std::vector<AllelePair>& clones) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = 1;
    data->loci[0].name = "L1";
    for (const AllelePair& pair : clones) data->clones[static_cast<std::size_t>(data->clone_count++)].alleles[0] = pair;
    code_alleles(*data);
    return data;
}

}  // namespace morvanti::testing
