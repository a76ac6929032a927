#pragma once

#include <cstddef>
#include <cstdint>

#include "data/genotype_data.h"

namespace morvanti::fuzz {

// The allele a byte stands for: mostly one of a few sizes, so that many
// clones match, now and then missing, another negative value or 0.
inline std::int32_t allele_from(std::uint8_t byte, int sizes) {
    if (byte == 0xFF) return MISSING_ALLELE;
    if (byte >= 0xF8) return -(byte - 0xF6);  // -2 .. -8, compared as they stand
    if (byte >= 0xF0) return 0;               // a size, but not a typed one
    return 100 + 2 * (byte % sizes);
}

// Counts the pairs as the reader does: typed when either size is above 0,
// otherwise the clone is incomplete and its name gets a '*'.
inline void finish_clone(CloneRecord& c, int pairs) {
    c.typed_loci = 0;
    c.incomplete = 0;
    for (int k = 0; k < pairs; ++k) {
        const AllelePair& pair = c.alleles[static_cast<std::size_t>(k)];
        if (pair.first > 0 || pair.second > 0) {
            ++c.typed_loci;
        } else {
            c.incomplete = 1;
        }
    }
    if (c.incomplete) c.name.push_back('*');
}

}  // namespace morvanti::fuzz
