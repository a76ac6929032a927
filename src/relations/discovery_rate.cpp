#include "relations/discovery_rate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace morvanti {
namespace {

// Stronger lods first; NaN is weaker than any number, -infinity included.
bool stronger(double a, double b) { return a > b || (!std::isnan(a) && std::isnan(b)); }

bool same_lod(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

std::vector<DiscoveryRate> discovery_rates(const std::vector<double>& lods, const std::vector<double>& null_at_least,
                                           int permutations) {
    const std::size_t n = lods.size();
    const double runs = static_cast<double>(std::max(permutations, 1));
    std::vector<DiscoveryRate> rates(n);
    for (std::size_t i = 0; i < n && i < null_at_least.size(); ++i) rates[i].null_at_least = null_at_least[i];

    // The lists come sorted already, strongest first: then the order is the
    // list's own and the sort (and the room it takes) is not needed.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (!std::is_sorted(lods.begin(), lods.end(), stronger))
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return stronger(lods[a], lods[b]); });

    // Groups of equal lods, from the weakest up: [from, to). Over them the
    // running minimum of q over the group and every weaker one. On equal
    // values an estimate wins over a bound.
    double best = 1.0;
    bool best_is_bound = false;
    for (std::size_t to = n; to > 0;) {
        std::size_t from = to - 1;
        while (from > 0 && same_lod(lods[order[from - 1]], lods[order[to - 1]])) --from;
        const double rank = static_cast<double>(to);  // every row of this group and the stronger ones
        for (std::size_t at = from; at < to; ++at) {
            const double at_least = rates[order[at]].null_at_least;
            const bool bound = !(at_least > 0);
            const double q = bound ? 1.0 / (runs * rank) : at_least / rank;
            if (q < best || (q == best && best_is_bound && !bound)) {
                best = q;
                best_is_bound = bound;
            }
        }
        for (std::size_t at = from; at < to; ++at) {
            rates[order[at]].fdr = best;
            rates[order[at]].fdr_bound = best_is_bound;
        }
        to = from;
    }
    return rates;
}

}  // namespace morvanti
