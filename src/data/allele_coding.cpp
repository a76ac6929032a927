/*
 * Turns the allele sizes read from the file into indices of a sorted size table, one locus at a
 * time. collect_sizes gathers the distinct sizes and sorts them, then code_locus looks each allele
 * up and overwrites it in place. Sizes 120, 100, 120 and -1 give the table 100, 120 and the codes
 * 1, 0, 1 and -1. It must run once per data set, as a second run would take the indices for sizes.
 */
#include "data/allele_coding.h"

#include <algorithm>

#include "format/console.h"

namespace morvanti {
namespace {

// Position of `size` among the first `count` entries, or `count` when absent.
int find_size(const LocusTable& locus, std::int32_t size) {
    int at = 0;
    while (at < locus.allele_count && locus.allele_sizes[static_cast<std::size_t>(at)] != size) ++at;
    return at;
}

bool collect_sizes(GenotypeData& data, int k, int most_sizes) {
    LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
    locus.allele_count = 0;
    for (int i = 0; i < data.clone_count; ++i) {
        const AllelePair& pair = data.clones[static_cast<std::size_t>(i)].alleles[static_cast<std::size_t>(k)];
        for (const std::int32_t size : {pair.first, pair.second}) {
            if (size < 0 || find_size(locus, size) < locus.allele_count) continue;
            // Tested before the store, so the table is never written past its limit; a size
            // already in the table does not get this far.
            if (locus.allele_count == most_sizes) {
                OutputFile& out = console();
                out.put("Too many alleles (more than ");
                out.put_int(most_sizes);
                out.put(") at locus ");
                out.put(locus.name);
                out.put(" !\n");
                return false;
            }
            locus.allele_sizes[static_cast<std::size_t>(locus.allele_count++)] = size;
        }
    }
    // Sorting has to be finished before any allele is coded, since it moves sizes to other
    // indices.
    std::sort(locus.allele_sizes.begin(), locus.allele_sizes.begin() + locus.allele_count);
    return true;
}

void code_locus(GenotypeData& data, int k) {
    const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
    for (int i = 0; i < data.clone_count; ++i) {
        AllelePair& pair = data.clones[static_cast<std::size_t>(i)].alleles[static_cast<std::size_t>(k)];
        // Pointers, because the code replaces the size inside the clone's own record.
        for (std::int32_t* allele : {&pair.first, &pair.second}) {
            if (*allele < 0) continue;
            const int index = find_size(locus, *allele);
            if (index == locus.allele_count) {
                // Cannot happen while the table holds every collected size;
                // the value is marked missing so that it never indexes a table.
                console().put("Error\n");
                *allele = MISSING_ALLELE;
                continue;
            }
            *allele = index;
        }
    }
}

}  // namespace

bool code_alleles(GenotypeData& data, const ReadLimits& limits) {
    // The tables hold ALLELE_CAPACITY sizes whatever the limits ask for.
    const int most_sizes = std::clamp(limits.allele_sizes, 0, ALLELE_CAPACITY);
    for (int k = 0; k < data.locus_count; ++k) {
        // On failure the loci before this one are already coded while this one and the later ones
        // still hold sizes, so the data must not be used.
        if (!collect_sizes(data, k, most_sizes)) return false;
        code_locus(data, k);
    }
    return true;
}

}  // namespace morvanti
