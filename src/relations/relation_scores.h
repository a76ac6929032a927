#pragma once

#include <vector>

#include "relations/chance.h"
#include "relations/duos.h"
#include "relations/near_identity.h"
#include "relations/near_trios.h"
#include "relations/permutation_null.h"
#include "relations/relation_options.h"
#include "relations/synonym_folding.h"

namespace morvanti {

// What every listed item carries beside the search's own columns: its score
// under the error model, its relationship, its chance over its own compared
// loci, and where it stands against a permutation null.

// Pairs of the whole collection: the relationship classes over the compared
// loci and the tail chances of agreeing at as many of them, from the
// per-locus chances of the folded frequencies.
void score_pairs(std::vector<IdentityPair>& pairs, const GenotypeData& whole, const FrequencyTable& frequencies,
                 const std::vector<LocusChances>& chances, double error_rate, int threads);

// Duos and trios found on the folded collection: their clones named by their
// positions in the data file afterwards, scored, given the expected number of
// unrelated candidates that fit as well, flagged (trios: direction,
// reciprocal), and sorted by lod, strongest first (ties by the positions:
// duos by first, then second; trios by offspring, then parent 1, then
// parent 2).
void score_duos(std::vector<Duo>& duos, const FoldedCollection& folded, const RelationOptions& options,
                double error_rate);
void score_trios(std::vector<NearTrio>& trios, const FoldedCollection& folded, const RelationOptions& options,
                 double error_rate);

// The false-discovery rates of the scored duos and trios from the null.
void rate_discoveries(std::vector<Duo>& duos, std::vector<NearTrio>& trios, const PermutationNull& null);

// The loci at which each clone has both alleles.
std::vector<LocusMask> present_masks(const GenotypeData& data);

// The lods of the scored lists, in their order, for the permutation null.
std::vector<double> duo_lods(const std::vector<Duo>& duos);
std::vector<double> trio_lods(const std::vector<NearTrio>& trios);

}  // namespace morvanti
