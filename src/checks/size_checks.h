#pragma once

#include <vector>

#include "checks/input_checks.h"
#include "data/genotype_data.h"

namespace morvanti {

// Share of a locus' copies that its core range must hold, and how many repeat
// steps beyond the core a size may lie before it is an outlier.
inline constexpr double CORE_SHARE = 0.90;
inline constexpr int OUTLIER_STEPS = 5;

// Size outliers: at each locus with a repeat step, the core range is the
// narrowest range of sizes that holds at least 90% of the copies of sizes
// above 0 (of equally narrow ones the one with the most copies, then the
// lowest); a size more than 5 repeat steps below or above it is an outlier.
// One finding per locus and size, by locus, then size.
void check_size_outliers(const GenotypeData& data, std::vector<InputCheck>& checks);

// Share of a locus' copies from which a size is a major allele, never off the
// ladder.
inline constexpr double MAJOR_SHARE = 0.20;

// Off the ladder: at each locus with a repeat step of 2 or more, the ladder
// is the remainder by the step that most copies of sizes above 0 share (the
// smallest remainder of equal ones); a size above 0 with another remainder is
// off the ladder unless it holds more than 20% of those copies. Sizes of 0 and
// below are size_not_positive findings and take no part. One finding per
// locus and size, by locus, then size.
void check_ladder(const GenotypeData& data, std::vector<InputCheck>& checks);

}  // namespace morvanti
