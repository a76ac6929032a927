#pragma once

#include <vector>

namespace morvanti {

// The false-discovery rate of a listed row among unrelated clones, from a
// permutation null (relatives are not in the null).
struct DiscoveryRate {
    double null_at_least = 0;  // mean number of null items with at least the row's lod
    double fdr = 1;
    bool fdr_bound = false;  // no null item reached it: fdr is the bound 1 / (R x rank)
};

// `lods` the listed rows' scores in any order, `null_at_least` for each the
// mean null count with at least its lod, over `permutations` (R >= 1) runs.
// rank = listed rows with lod at least the row's; fdr = the minimum, over the
// row and every weaker one, of null_at_least / rank (1 / (R rank) where
// null_at_least is 0, a bound), capped at 1. One entry per row, in the order
// given.
std::vector<DiscoveryRate> discovery_rates(const std::vector<double>& lods, const std::vector<double>& null_at_least,
                                           int permutations);

}  // namespace morvanti
