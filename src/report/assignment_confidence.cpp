/*
 * Grades an assignment by handing confidence_of its delta with the strict and relaxed critical
 * deltas found in the simulation's rows. A single parent must first pass a check on its
 * relationship, which single_relationship scores from the two clones' records.
 */
#include "report/assignment_confidence.h"

#include <cmath>

namespace morvanti {

// Levels are compared exactly, so callers should pass the same constants the rows were made with.
// With no matching row the threshold is infinite, which no finite delta reaches.
double critical_delta_of(const SimulationResult& simulation, std::string_view kind, double level) {
    for (const CriticalDelta& row : simulation.rows)
        if (kind == row.kind && row.level == level) return row.critical_delta;
    return INFINITY;
}

Confidence pair_confidence(const ReportContents& contents, const PairChoice& pair) {
    return confidence_of(pair.assigned, pair.delta, critical_delta_of(contents.simulation, "pair", STRICT_LEVEL),
                         critical_delta_of(contents.simulation, "pair", RELAXED_LEVEL));
}

Confidence single_confidence(const ReportContents& contents, const SingleChoice& single, Relationship relationship) {
    if (relationship != Relationship::parent_offspring) return Confidence::none;
    return confidence_of(single.assigned, single.delta,
                         critical_delta_of(contents.simulation, "single", STRICT_LEVEL),
                         critical_delta_of(contents.simulation, "single", RELAXED_LEVEL));
}

// The caller must make sure that folded.data is not null and that offspring is in range; only the
// parent is checked here.
Relationship single_relationship(const ReportContents& contents, int offspring, const SingleChoice& single) {
    const GenotypeData& folded = *contents.folded.data;
    if (single.parent < 0 || single.parent >= folded.clone_count) return Relationship::unrelated;
    const CloneRecord& o = folded.clones[static_cast<std::size_t>(offspring)];
    const CloneRecord& a = folded.clones[static_cast<std::size_t>(single.parent)];
    return score_pair(contents.folded.frequencies, contents.error_rate, a, o, single.compared).most_likely;
}

}  // namespace morvanti
