#pragma once

// The duos in their plain form: loops over every pair and locus, the ratio by
// the likelihoods as the definition gives them. The fast search is checked
// against it.
#include <vector>

#include "relations/duos.h"

namespace morvanti::reference {

std::vector<Duo> find_duos(const GenotypeData& data, const RelationOptions& options);

}  // namespace morvanti::reference
