#pragma once

// The trio matches in their plain form: three loops over all trios and the
// test locus by locus. The fast search is checked against it.
#include <vector>

#include "relations/trio_matches.h"

namespace morvanti::reference {

std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options);

// The same loops with only the offspring given (ascending): the matches of
// the full list whose offspring is one of them, in the same order.
std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options,
                                         const std::vector<int>& offspring);

}  // namespace morvanti::reference
