#pragma once

#include <string_view>

#include "assign/assignment_simulation.h"
#include "assign/parent_assignment.h"
#include "relations/scoring.h"
#include "report/report_contents.h"

namespace morvanti {

// The confidence of a run's assignments, as the tables, the summary and the
// page show it.

// The levels of the confidences: strict and relaxed.
inline constexpr double STRICT_LEVEL = 0.95;
inline constexpr double RELAXED_LEVEL = 0.80;

// The critical delta of a kind ("pair", "single") at a level; Inf without
// a simulation.
double critical_delta_of(const SimulationResult& simulation, std::string_view kind, double level);
Confidence pair_confidence(const ReportContents& contents, const PairChoice& pair);
// A single parent gets a confidence only when its relationship is
// parent-offspring.
Confidence single_confidence(const ReportContents& contents, const SingleChoice& single, Relationship relationship);
Relationship single_relationship(const ReportContents& contents, int offspring, const SingleChoice& single);

}  // namespace morvanti
