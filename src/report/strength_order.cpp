/*
 * Both functions return indices and leave the relations where they are. Each builds a tuple per
 * row in which smaller means stronger, and order_by sorts by it.
 */
#include "report/strength_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <tuple>

namespace morvanti {
namespace {

// A not-a-number counts as the weakest value.
double larger_first(double value) { return std::isnan(value) ? INFINITY : -value; }
double smaller_first(double value) { return std::isnan(value) ? INFINITY : value; }

template <typename Key>
std::vector<int> order_by(std::size_t count, Key key) {
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // A not-a-number in a key would break the strict weak ordering the sort requires, so the
    // helpers replace it first.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    return order;
}

}  // namespace

std::vector<int> duos_by_strength(const std::vector<Duo>& duos) {
    return order_by(duos.size(), [&](int i) {
        const Duo& d = duos[static_cast<std::size_t>(i)];
        // Lods 7.5 and 3.0 become -7.5 and -3.0, so 7.5 leads.
        return std::make_tuple(larger_first(d.score.lod_parent_offspring), d.first, d.second);
    });
}

std::vector<int> pairs_by_strength(const std::vector<IdentityPair>& pairs) {
    return order_by(pairs.size(), [&](int i) {
        const IdentityPair& p = pairs[static_cast<std::size_t>(i)];
        return std::make_tuple(std::popcount(p.differing), smaller_first(p.chance_unrelated), p.first, p.second);
    });
}

}  // namespace morvanti
