#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvanti::fuzz {

// Builds a small data set from the bytes (loci, clones, allele sizes, missing
// and other negative alleles, allele pairs beyond the loci, copies of earlier
// clones with a pair turned, and now and then some sixty-six clones so that the
// masks span two words), codes and counts it, and runs the near searches of
// the report with K 0 to 3, M and 1 to 4 threads from the bytes against their
// plain loops: near-identical pairs, synonym groups, duos, and near trios both
// as a list and visited (on the larger sets pairs and duos only).
// Empty when they agree, otherwise both results.
std::string check_near_searches(const std::uint8_t* bytes, std::size_t size);

}  // namespace morvanti::fuzz
