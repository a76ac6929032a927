#pragma once

// The near-identical pairs in their plain form: loops over every pair and locus.
// The fast search is checked against it.
#include <vector>

#include "relations/near_identity.h"

namespace morvanti::reference {

std::vector<IdentityPair> find_near_identical_pairs(const GenotypeData& data, const RelationOptions& options);

}  // namespace morvanti::reference
