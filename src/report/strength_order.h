#pragma once

#include <vector>

#include "relations/duos.h"
#include "relations/near_identity.h"

namespace morvanti {

// The listed relations strongest first, as indices into their list: the
// report page shows them in this order and the pedigree draws the first ones.
// Ties go by the clones' positions, so the order is the same on every run.
// (The listed trios come in this order already.)

// The larger lod first.
std::vector<int> duos_by_strength(const std::vector<Duo>& duos);

// Fewer differing loci first, then the smaller chance that unrelated clones
// agree as well.
std::vector<int> pairs_by_strength(const std::vector<IdentityPair>& pairs);

}  // namespace morvanti
