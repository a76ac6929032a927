#pragma once

#include <cstdint>
#include <vector>

#include "data/genotype_data.h"

namespace morvanti {

// Allele frequencies by locus and allele index, as the scores and the chance
// figures of the report use them. A locus has one entry per allele index of
// its table (coded_alleles); a value that is no allele index has none.
struct FrequencyTable {
    std::vector<std::vector<double>> by_locus;

    bool has(int locus, std::int32_t allele) const {
        return locus >= 0 && static_cast<std::size_t>(locus) < by_locus.size() && allele >= 0 &&
               static_cast<std::size_t>(allele) < by_locus[static_cast<std::size_t>(locus)].size();
    }
    // Only for has(locus, allele).
    double at(int locus, std::int32_t allele) const {
        return by_locus[static_cast<std::size_t>(locus)][static_cast<std::size_t>(allele)];
    }
};

// The observed frequencies of the statistics step, as stored in the loci.
FrequencyTable observed_frequencies(const GenotypeData& data);

}  // namespace morvanti
