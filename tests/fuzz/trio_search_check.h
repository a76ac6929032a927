#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvanti::fuzz {

// Builds a small data set from the bytes (loci, clones, allele sizes, missing
// and other negative alleles, allele pairs beyond the loci, copies of earlier
// clones, and now and then 64 clones of which one lacks most loci), codes
// and counts it as a run does, and runs the trio search and its plain
// reference into memory: the search on up to four threads, with a held limit
// so small that units write early, and at times a failure planted in a unit.
// The trio matches of the companion are checked against their plain loops on
// the same data. Empty when the texts agree (a search that failed must have
// written a beginning of them), otherwise the texts that differ.
std::string check_trio_search(const std::uint8_t* bytes, std::size_t size);

}  // namespace morvanti::fuzz
