/*
 * Turns allele pairs into bit masks, one per clone; entry c of the vector belongs to
 * data.clones[c].
 */
#include "data/present_loci.h"

#include <algorithm>
#include <cstddef>

namespace morvanti {

LocusMask present_loci(const CloneRecord& clone, int locus_count) {
    LocusMask present = 0;
    // Keeps the index inside the alleles array and the shift below 64.
    const int loci = std::clamp(locus_count, 0, MAX_LOCI);
    for (int k = 0; k < loci; ++k) {
        const AllelePair& pair = clone.alleles[static_cast<std::size_t>(k)];
        // Only MISSING_ALLELE counts as absent, not other negative values. Both alleles at loci 0
        // and 2 alone give mask 5.
        if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE) present |= LocusMask{1} << k;
    }
    return present;
}

std::vector<LocusMask> present_loci(const GenotypeData& data) {
    std::vector<LocusMask> present;
    present.reserve(static_cast<std::size_t>(std::max(data.clone_count, 0)));
    for (int c = 0; c < data.clone_count; ++c)
        present.push_back(present_loci(data.clones[static_cast<std::size_t>(c)], data.locus_count));
    return present;
}

}  // namespace morvanti
