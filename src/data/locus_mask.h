#pragma once

#include <cstdint>

#include "data/genotype_data.h"

namespace morvanti {

// A set of loci of one data set: bit k stands for locus k.
using LocusMask = std::uint64_t;
static_assert(MAX_LOCI <= 64, "a locus mask holds one bit per locus");

}  // namespace morvanti
