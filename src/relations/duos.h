#pragma once

#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "relations/relation_options.h"

namespace morvanti {

// Two clones (positions, first < second) that share at least one allele at
// every compared locus but at most K, with at least M loci compared.
struct Duo {
    int first = 0;
    int second = 0;
    LocusMask compared = 0;
    LocusMask failing = 0;  // compared loci with no allele in common
    // Likelihood ratio parent-offspring versus unrelated over the passing loci.
    double ratio = 1;
    // Expected number of unrelated clones of the collection that would fit as
    // a parent of `first` (of `second`) as well as this one does.
    double expected_parents_of_first = 0;
    double expected_parents_of_second = 0;
};

// Frequencies must be stored. Duos ordered by first, then second.
std::vector<Duo> find_duos(const GenotypeData& data, const RelationOptions& options);

}  // namespace morvanti
