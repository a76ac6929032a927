#pragma once

#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "parentage/relationship_ratios.h"
#include "relations/relation_options.h"

namespace morvanti {

// Why a trio fails at one locus, as far as the genotypes can tell.
enum class FailureCause {
    null_allele,  // a parent and the offspring both homozygous, no allele shared
    repeat_step,  // an unsupplied offspring allele one repeat step from the completing parent's allele
    mismatch,     // anything else
};

struct FailingLocus {
    int locus = 0;
    FailureCause cause = FailureCause::mismatch;
};

// A trio (positions; parents unordered, parent1 < parent2) that fails the
// exclusion test at 0 to K compared loci and passes at least M.
struct NearTrio {
    int parent1 = 0;
    int parent2 = 0;
    int offspring = 0;
    LocusMask compared = 0;
    std::vector<FailingLocus> failing;  // ascending loci
    // The five combined ratios over the passing loci, with the observed
    // frequencies and with their 95% upper limits.
    RelationshipRatios observed;
    RelationshipRatios upper;
    bool in_parents_file = false;  // morvanti writes this trio in its parents file
    // Expected number of unrelated parent pairs of the collection that would
    // fit this offspring as well.
    double expected_pairs = 0;
};

// Frequencies must be stored. Trios ordered by parent1, parent2, offspring.
std::vector<NearTrio> find_near_trios(const GenotypeData& data, const RelationOptions& options);

// The repeat step of a locus: the most common difference between neighbouring
// allele sizes (0 with fewer than two sizes).
int repeat_step(const LocusTable& locus);

}  // namespace morvanti
