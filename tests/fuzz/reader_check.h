#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvanti::fuzz {

// Reads the bytes as a data file, in memory, into the coded tables and checks
// them: every coded allele negative or an index of its locus, every table of
// sizes ascending, and all of it (with the progress messages) as a plain
// reading of the same lines gives.
// Empty when all holds, otherwise what differs (both texts).
std::string check_reader(const std::uint8_t* bytes, std::size_t size);

}  // namespace morvanti::fuzz
