#pragma once

// The near trios in their plain form: loops over every trio and locus. The fast
// search is checked against it.
#include <vector>

#include "relations/near_trios.h"

namespace morvanti::reference {

// With `offspring` given, only the trios of the offspring it marks.
std::vector<NearTrio> find_near_trios(const GenotypeData& data, const RelationOptions& options,
                                      const std::vector<char>& offspring = {});

}  // namespace morvanti::reference
