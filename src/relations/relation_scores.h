#pragma once

#include <cstdint>
#include <vector>

#include "relations/chance.h"
#include "relations/duos.h"
#include "relations/listed_trios.h"
#include "relations/near_identity.h"
#include "relations/near_trios.h"
#include "relations/permutation_null.h"
#include "relations/relation_options.h"
#include "relations/synonym_folding.h"
#include "relations/trio_matches.h"

namespace morvanti {

// What every listed item carries beside the search's own columns: its score
// under the error model, its relationship, its chance over its own compared
// loci, and where it stands against a permutation null.

// Pairs of the whole collection: the relationship classes over the compared
// loci and the tail chances of agreeing at as many of them, from the
// per-locus chances of the folded frequencies.
void score_pairs(std::vector<IdentityPair>& pairs, const GenotypeData& whole, const FrequencyTable& frequencies,
                 const std::vector<LocusChances>& chances, double error_rate, int threads);

// Duos found on the folded collection: their clones named by their
// positions in the data file afterwards, scored, given the expected number of
// unrelated candidates that fit as well, and sorted by lod, strongest first
// (ties by first, then second).
void score_duos(std::vector<Duo>& duos, const FoldedCollection& folded, const RelationOptions& options,
                double error_rate);

// What scoring the trios of one list needs, made once for the list from its
// matches (folded positions): the expected numbers of unrelated parent pairs
// that fit each offspring, and every parent-offspring edge of the list. It
// refers to the folded genotypes (held on the heap, so the collection may
// move) and copies the rest of the collection it needs.
struct TrioScoring {
    const GenotypeData* data = nullptr;  // folded
    FrequencyTable frequencies;
    std::vector<int> original;  // as in FoldedCollection
    std::vector<int> group_of;
    RelationOptions options;
    double error_rate = 0.01;
    std::vector<std::vector<double>> expected;  // per folded clone, by failing loci
    std::vector<std::uint64_t> edges;           // parent << 32 | offspring, sorted
};
TrioScoring trio_scoring(const std::vector<TrioMatch>& matches, const FoldedCollection& folded,
                         const RelationOptions& options, double error_rate);

// The lod of a match under the error model, over every compared locus.
double match_lod(const TrioScoring& scoring, const TrioMatch& match);

// Scores a described trio of the list (folded positions) with its lod: the
// expected pairs, whether another of its clones also passes as the offspring
// (direction open), whether the offspring is listed as a parent of one of its
// parents (reciprocal), and the synonym groups; its clones are named by their
// positions in the data file afterwards.
void score_trio(const TrioScoring& scoring, double lod, NearTrio& trio);

// The false-discovery rates of the scored duos and the listed trios from the
// null.
void rate_discoveries(std::vector<Duo>& duos, ListedTrios& trios, const PermutationNull& null);

// The lods of the scored duos, in their order, for the permutation null (the
// listed trios hold theirs).
std::vector<double> duo_lods(const std::vector<Duo>& duos);

}  // namespace morvanti
