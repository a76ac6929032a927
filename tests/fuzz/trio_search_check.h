#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvanti::fuzz {

// Builds a small data set from the bytes (loci, clones, allele sizes, missing
// and other negative alleles, allele pairs beyond the loci, copies of earlier
// clones, and now and then enough clones for several threads), codes and
// counts it as a run does, and runs the trio search and its plain reference
// into memory. Empty when both write the same parents and likelihood texts
// and judge every trio alike, otherwise the texts that differ.
std::string check_trio_search(const std::uint8_t* bytes, std::size_t size);

}  // namespace morvanti::fuzz
