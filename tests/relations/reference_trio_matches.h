#pragma once

// The trio matches in their plain form: three loops over all trios and the
// test locus by locus. The fast search is checked against it.
#include <vector>

#include "relations/trio_matches.h"

namespace morvanti::reference {

std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options);

}  // namespace morvanti::reference
