#pragma once

#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "relations/discovery_rate.h"
#include "relations/relation_options.h"
#include "relations/scoring.h"

namespace morvanti {

// Two clones (positions, first < second) that share at least one allele at
// every compared locus but at most K, with at least M loci compared.
struct Duo {
    int first = 0;
    int second = 0;
    LocusMask compared = 0;
    LocusMask failing = 0;  // compared loci with no allele in common
    // Passing loci at which one of the four alleles is no allele index (an
    // other negative value): without frequencies they leave the ratio alone.
    LocusMask unrated = 0;
    // Likelihood ratio parent-offspring versus unrelated, the product over
    // the other passing loci (1 for none).
    double ratio = 1;
    // Filled by the scoring of the lists (score_duos): the expected number
    // of unrelated clones of the collection that fit as a parent of `first`
    // (of `second`) as well, the relationship over the compared loci under
    // the error model (its lod_parent_offspring is the duo's lod), the
    // synonym groups of the clones (-1 for none) and the false-discovery rate.
    double expected_parents_of_first = 0;
    double expected_parents_of_second = 0;
    PairScore score;
    int first_group = -1;
    int second_group = -1;
    DiscoveryRate rate;
};

// Frequencies must be stored. A duo needs one compared locus at least, also
// when M is 0. Duos ordered by first, then second.
std::vector<Duo> find_duos(const GenotypeData& data, const RelationOptions& options);

// The ratio parent-offspring versus unrelated of one locus, T(o | parent) /
// P(o), for parent (a, b) and offspring (c, d), all allele indices of the
// locus. The same value with the two clones exchanged.
double duo_locus_ratio(const LocusTable& locus, const AllelePair& parent, const AllelePair& offspring);

}  // namespace morvanti
