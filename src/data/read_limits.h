#pragma once

#include <cstdint>
#include <limits>

#include "data/genotype_data.h"

namespace morvanti {

// How much one reading of a data file may hold. A file beyond a limit stops
// the reading with a message that names the limit.
struct ReadLimits {
    std::int32_t clones = MAX_CLONES;         // most clone lines
    std::int32_t allele_sizes = MAX_ALLELES;  // most distinct sizes at one locus, up to ALLELE_CAPACITY
};

// The limits of morvanti: its tables of 1000 clones and 60 sizes per locus.
inline constexpr ReadLimits MORVANTI_LIMITS{MAX_CLONES, MAX_ALLELES};

// The limits of morvanti-report: any number of clones that fits in memory,
// and as many sizes per locus as the tables hold.
inline constexpr ReadLimits REPORT_LIMITS{std::numeric_limits<std::int32_t>::max(), ALLELE_CAPACITY};

}  // namespace morvanti
