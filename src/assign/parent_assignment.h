#pragma once

#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "relations/frequency_table.h"

namespace morvanti {

// One answer per offspring: the most likely parent pair and the most likely
// single parent among the candidates, by the error-model lods of the lists
// (trio_lod, and score_pair(...).lod_parent_offspring), over every candidate
// with at least M compared loci, failing loci or not.

// The candidates of one offspring: the clones of the collection but those
// excluded, and extra records that stand beside them (a simulated sib, say).
// Candidate i < collection.clone_count is clone i of the collection; i >=
// clone_count is extra[i - clone_count].
struct CandidateSet {
    const GenotypeData* collection = nullptr;
    const std::vector<char>* excluded = nullptr;      // per collection clone, nonzero to leave out; null for none
    const std::vector<CloneRecord>* extra = nullptr;  // null for none
    // Per collection clone, its present_loci, made once for many offspring;
    // null to find them anew.
    const std::vector<LocusMask>* present = nullptr;
};

struct AssignmentOptions {
    double error_rate = 0.01;
    int min_loci = 1;     // fewest loci compared by all clones of a pair or trio (at least 1)
    bool selfing = true;  // a pair (X, X) is a candidate, scored with T2(o | X, X)
};

// A best candidate and its runner-up. lod and delta are NaN and the parents
// -1 when there is no candidate with enough loci; `assigned` is false when
// lod <= 0 or delta = 0.
struct PairChoice {
    int parent1 = -1;  // candidate indices, parent1 <= parent2
    int parent2 = -1;
    double lod = 0;
    double delta = 0;  // lod - max(runner-up lod, 0)
    int runner_up1 = -1;
    int runner_up2 = -1;
    double runner_up_lod = 0;  // -Inf without a runner-up
    LocusMask compared = 0;
    LocusMask failing = 0;  // compared loci at which the offspring does not carry one allele of each parent
    bool assigned = false;
};

struct SingleChoice {
    int parent = -1;  // candidate index
    double lod = 0;
    double delta = 0;
    int runner_up = -1;
    double runner_up_lod = 0;
    LocusMask compared = 0;
    LocusMask failing = 0;  // compared loci at which the two share no allele
    bool assigned = false;
};

struct Assignment {
    PairChoice pair;
    SingleChoice single;
};

// The assignment of `offspring` (which is not among its own candidates:
// `offspring_position` is its index in the collection, or -1 for a clone
// from outside, a simulated one say). Exact: the same choice as trying every
// candidate, though candidates whose lod cannot reach the runner-up's by an
// upper bound are skipped. The same result on every call.
Assignment assign_parents(const CloneRecord& offspring, int offspring_position, const CandidateSet& candidates,
                          const FrequencyTable& frequencies, const AssignmentOptions& options);

// Every clone of the collection as offspring, the others as candidates, on
// `threads` threads; one entry per clone, in order. `partners`, where given,
// holds per clone the clones left out of its candidates (its near-identical
// partners, likely the same clone mistyped).
std::vector<Assignment> assign_collection(const GenotypeData& collection, const FrequencyTable& frequencies,
                                          const AssignmentOptions& options, int threads,
                                          const std::vector<std::vector<int>>* partners = nullptr);

}  // namespace morvanti
