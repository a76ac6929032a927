#pragma once

#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "relations/relation_options.h"
#include "relations/scoring.h"

namespace morvanti {

// Two clones (positions, first < second) whose genotypes, compared as
// unordered pairs at the loci where both have both alleles, differ at no more
// than K loci, with at least M loci compared.
struct IdentityPair {
    int first = 0;
    int second = 0;
    LocusMask compared = 0;
    LocusMask differing = 0;          // a subset of compared
    bool listed_as_synonyms = false;  // the synonym file of morvanti lists the pair
    // Filled by the scoring of the lists (score_pairs): the chance that
    // unrelated clones (sibs) agree at least at as many of the compared loci,
    // and the relationship of the two clones over the compared loci.
    double chance_unrelated = 1;
    double chance_sibs = 1;
    PairScore score;
};

// Clones joined by exact matches (pairs above with no differing locus), each
// connected group once, clones in file order, groups by their first clone.
struct SynonymGroup {
    std::vector<int> clones;
};

// Frequencies must be stored (statistics step). Pairs ordered by first, then second.
std::vector<IdentityPair> find_near_identical_pairs(const GenotypeData& data, const RelationOptions& options);
std::vector<SynonymGroup> synonym_groups(const std::vector<IdentityPair>& pairs);

}  // namespace morvanti
