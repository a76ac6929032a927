/*
 * A list is either searched for, keeping a compact match and lod per trio, or given whole by the
 * caller. The reading pointer tells the two apart, and counting, testing and reading all branch on
 * it. For a searched list, reading rebuilds each trio from its match with the context and scoring
 * stored when the list was made. Matches, lods and rates share one index, so they must stay in the
 * same order.
 */
#include "relations/listed_trios.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <tuple>

#include "parentage/ordered_writer.h"
#include "relations/relation_scores.h"

namespace morvanti {

// Kept with the list because trios are rebuilt on demand: the context serves describe_trio, the
// scoring serves match_lod while listing and score_trio while reading.
struct TrioReading {
    TrioContext context;
    TrioScoring scoring;
};

namespace {

// Whether a trio (its lod; offspring, parent 1, parent 2 by their positions
// in the data file) comes before another: a not-a-number is the weakest lod.
bool listed_before(double lod_a, const std::array<int, 3>& a, double lod_b, const std::array<int, 3>& b) {
    // A NaN compared directly would break the strict ordering that sorting relies on. As -infinity
    // it ties with a real -infinity, and the positions decide.
    const double x = std::isnan(lod_a) ? -INFINITY : lod_a;
    const double y = std::isnan(lod_b) ? -INFINITY : lod_b;
    if (x != y) return x > y;
    return a < b;
}

// Puts items[order[i]] at i in every list, for every i, in place, following
// the cycles of the permutation (order is used up): nothing is held twice.
template <typename... Items>
void apply_order(std::vector<std::size_t>& order, std::vector<Items>&... items) {
    // The size is no valid index, so it can mark the places already filled.
    const std::size_t done = order.size();
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == done) continue;
        // Order {2, 0, 1} on a, b, c: a is set aside, c moves to 0, b to 2, and a closes the cycle
        // at 1, giving c, a, b.
        std::tuple<Items...> first{items[start]...};
        std::size_t at = start;
        while (order[at] != start) {
            const std::size_t from = order[at];
            ((items[at] = items[from]), ...);
            order[at] = done;
            at = from;
        }
        std::tie(items[at]...) = first;
        order[at] = done;
    }
}

// Positions of the list, `count` of them given by `position`, read block by
// block: each block is described on the threads, then handed on in order.
template <typename Position>
void read_positions(const ListedTrios& list, std::size_t count, const Position& position,
                    const std::function<void(const NearTrio&)>& visit) {
    // Without a rate for the position, the trio keeps the one it has: its own in a held list, the
    // default in a rebuilt one.
    const auto rated = [&](std::size_t at, NearTrio& trio) {
        if (at < list.rates.size()) trio.rate = list.rates[at];
    };
    if (!list.reading) {
        for (std::size_t i = 0; i < count; ++i) {
            NearTrio trio = list.held.at(position(i));
            rated(position(i), trio);
            visit(trio);
        }
        return;
    }
    const TrioReading& reading = *list.reading;
    // Bounds how many described trios exist at once: 10000 are read as blocks of 4096, 4096 and
    // 1808.
    constexpr std::size_t BLOCK = std::size_t{1} << 12;
    std::vector<NearTrio> block;
    const auto no_state = [] { return 0; };
    for (std::size_t first = 0; first < count; first += BLOCK) {
        // Resets every entry, so nothing of the previous block remains in a trio about to be
        // described.
        block.assign(std::min(BLOCK, count - first), NearTrio{});
        parallel_for<int>(block.size(), relation_run_settings(reading.scoring.options), no_state,
                          [&](std::size_t i, int) {
                              const std::size_t at = position(first + i);
                              NearTrio& trio = block[i];
                              describe_trio(reading.context, list.matches.at(at), trio);
                              score_trio(reading.scoring, list.lods[at], trio);
                              rated(at, trio);
                          });
        // Runs outside the parallel loop, so the visitor gets one trio at a time and in order.
        for (const NearTrio& trio : block) visit(trio);
    }
}

}  // namespace

ListedTrios list_trios(const FoldedCollection& folded, const RelationOptions& options, double error_rate) {
    const GenotypeData& data = *folded.data;
    // A trio passes at one locus at least, whatever M asks.
    RelationOptions search = options;
    // Only the search gets the raised minimum; the scoring below takes the options as given.
    search.min_loci = std::max(options.min_loci, 1);
    ListedTrios list;
    list.matches = find_trio_matches(data, search);
    std::vector<TrioMatch>& matches = list.matches;
    auto reading = std::make_shared<TrioReading>();
    reading->context = trio_context(data);
    reading->scoring = trio_scoring(matches, folded, options, error_rate);
    // Sized beforehand so that each task writes just its own entry.
    list.lods.assign(matches.size(), 0.0);
    const auto no_state = [] { return 0; };
    parallel_for<int>(matches.size(), relation_run_settings(options), no_state,
                      [&](std::size_t at, int) { list.lods[at] = match_lod(reading->scoring, matches[at]); });

    // The list's order, by the clones' positions in the data file.
    const std::vector<int>& original = folded.original;
    // Matches hold folded positions, while ties are settled by data file positions, so each clone
    // is translated for the comparison.
    const auto clones = [&](std::size_t at) {
        const TrioMatch& m = matches[at];
        return std::array<int, 3>{original[static_cast<std::size_t>(m.offspring)],
                                  original[static_cast<std::size_t>(m.parent1)],
                                  original[static_cast<std::size_t>(m.parent2)]};
    };
    std::vector<std::size_t> order(matches.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return listed_before(list.lods[a], clones(a), list.lods[b], clones(b));
    });
    // Only after the sort, since its comparison looks up matches and lods by their old index. Both
    // move together to keep the shared index.
    apply_order(order, matches, list.lods);
    for (const TrioMatch& match : matches) list.exact += match.failing == 0 ? 1 : 0;
    list.reading = std::move(reading);
    return list;
}

ListedTrios held_trios(std::vector<NearTrio> trios) {
    const auto clones = [](const NearTrio& t) { return std::array<int, 3>{t.offspring, t.parent1, t.parent2}; };
    // These trios already carry data file positions, so no translation is needed. Trios equal in
    // lod and clones keep the order given.
    std::stable_sort(trios.begin(), trios.end(), [&](const NearTrio& a, const NearTrio& b) {
        return listed_before(a.lod, clones(a), b.lod, clones(b));
    });
    ListedTrios list;
    for (const NearTrio& trio : trios) {
        list.lods.push_back(trio.lod);
        list.exact += trio.failing.empty() ? 1 : 0;
    }
    // Must follow the loop above, which still reads the trios that are moved away here.
    list.held = std::move(trios);
    return list;
}

std::size_t trio_count(const ListedTrios& list) { return list.reading ? list.matches.size() : list.held.size(); }

bool trio_exact(const ListedTrios& list, std::size_t at) {
    return list.reading ? list.matches.at(at).failing == 0 : list.held.at(at).failing.empty();
}

void read_trios(const ListedTrios& list, std::size_t from, std::size_t to,
                const std::function<void(const NearTrio&)>& visit) {
    // In a list of 10, the range [8, 20) becomes [8, 10). The check below also keeps the unsigned
    // to - from from wrapping round when from lies past the end.
    to = std::min(to, trio_count(list));
    if (from >= to) return;
    read_positions(
        list, to - from, [&](std::size_t i) { return from + i; }, visit);
}

// A position given twice yields its trio twice. Positions are not clamped as in read_trios, so
// each must lie below trio_count.
std::vector<NearTrio> trios_at(const ListedTrios& list, const std::vector<std::size_t>& positions) {
    std::vector<NearTrio> trios;
    trios.reserve(positions.size());
    read_positions(
        list, positions.size(), [&](std::size_t i) { return positions[i]; },
        [&](const NearTrio& trio) { trios.push_back(trio); });
    return trios;
}

}  // namespace morvanti
