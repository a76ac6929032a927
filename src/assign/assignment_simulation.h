#pragma once

#include <cstdint>
#include <vector>

#include "assign/parent_assignment.h"
#include "data/genotype_data.h"
#include "relations/frequency_table.h"

namespace morvanti {

// The confidence of assignments, from simulated offspring of the collection's
// own clones, assigned against it by the same code as the real offspring.
struct SimulationOptions {
    int simulations = 10000;
    double parents_sampled = 0.8;  // S: the share of true parents in the collection
    double outside_parents = 0.0;  // F: the share of unsampled parents drawn from the frequencies
    double selfing = 0.0;          // s: the chance that both parents are one clone
    double sibs = 0.2;             // r: the share of offspring with a simulated full sib among the candidates
    double error_rate = 0.01;      // the typing error of the simulated genotypes
    std::uint64_t seed = 1;
};

// One kind (pair or single parent) at one level (0.95 strict, 0.80 relaxed):
// the smallest delta at which the share right among the simulated
// assignments with at least that delta reaches the level (Inf when none
// does), the share of simulated offspring assigned at it, and the share right
// among those.
struct CriticalDelta {
    const char* kind = "pair";  // "pair" or "single"
    double level = 0.95;
    double critical_delta = 0;
    double assigned_share = 0;
    double correct_share = 0;
};

struct SimulationResult {
    int simulations = 0;
    // pair strict, pair relaxed, single strict, single relaxed
    std::vector<CriticalDelta> rows;
};

// One simulated assignment that was made: its delta, and whether it named
// the true parent pair (or a true parent, for a single parent).
struct SimulatedOutcome {
    double delta = 0;
    bool right = false;
};

// The row of one kind at one level from the assignments made for
// `simulations` simulated offspring: the critical delta is the smallest of
// their deltas d at which the share right among those with a delta of at
// least d reaches `level` (equal deltas go in together). Its shares are NaN
// where they would divide by zero.
CriticalDelta critical_delta(const char* kind, double level, std::vector<SimulatedOutcome> outcomes, int simulations);

enum class Confidence { strict, relaxed, none };

// "strict", "relaxed", "none".
const char* confidence_text(Confidence confidence);

// The confidence of an assignment with this delta, at the critical deltas of
// its kind; none when not assigned.
Confidence confidence_of(bool assigned, double delta, double strict_delta, double relaxed_delta);

// `partners` holds, per clone of the collection, the clones that are
// near-identical to it (removed with it when it is unsampled). Offspring i is
// simulated with a generator seeded from the seed and i, so the result is the
// same for any thread count.
SimulationResult simulate_assignments(const GenotypeData& collection, const FrequencyTable& frequencies,
                                      const std::vector<std::vector<int>>& partners,
                                      const AssignmentOptions& assignment, const SimulationOptions& simulation,
                                      int threads);

}  // namespace morvanti
