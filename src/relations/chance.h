#pragma once

#include <vector>

#include "data/genotype_data.h"

namespace morvanti {

// The chances of one locus that a random unrelated clone (pair of clones)
// passes a test by chance, from the observed frequencies.
struct LocusChances {
    double non_exclusion_pair = 1;    // NE_pp: a random pair not excluded as parents of a random offspring
    double non_exclusion_single = 1;  // NE_1: a random clone not excluded as a parent
    double identity_unrelated = 1;    // PI
    double identity_sibs = 1;         // PI(sib)
};

std::vector<LocusChances> locus_chances(const GenotypeData& data);

// Expected numbers of unrelated trios, duos and identical pairs that pass by
// chance: the tested count times the product over the loci.
struct ChanceExpectations {
    double tested_trios = 0;
    double tested_duos = 0;
    double tested_pairs = 0;
    double trios = 0;
    double duos = 0;
    double identical_pairs = 0;
};

ChanceExpectations chance_expectations(const GenotypeData& data, const std::vector<LocusChances>& chances);

}  // namespace morvanti
