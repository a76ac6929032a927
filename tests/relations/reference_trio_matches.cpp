/*
 * Tests each trio at the loci where all three clones are fully typed and records the compared and
 * failing loci as bit masks, from which the counts for the final decision are taken. The shorter
 * overload passes every clone index on as offspring, so both give the same matches for the same
 * trios.
 */
#include "reference_trio_matches.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace morvanti::reference {
namespace {

bool complete(const AllelePair& pair) { return pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE; }

}  // namespace

std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options) {
    std::vector<int> everyone(static_cast<std::size_t>(std::max(data.clone_count, 0)));
    for (std::size_t c = 0; c < everyone.size(); ++c) everyone[c] = static_cast<int>(c);
    return find_trio_matches(data, options, everyone);
}

std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options,
                                         const std::vector<int>& offspring) {
    std::vector<TrioMatch> matches;
    const int n = data.clone_count;
    for (int x = 0; x < n; ++x) {
        for (int y = x + 1; y < n; ++y) {
            // Entries must be valid clone indices; one given twice has its matches listed twice.
            for (const int o : offspring) {
                if (o == x || o == y) continue;
                TrioMatch match{x, y, o, 0, 0};
                for (int k = 0; k < data.locus_count; ++k) {
                    const auto at = static_cast<std::size_t>(k);
                    const AllelePair& a = data.clones[static_cast<std::size_t>(x)].alleles[at];
                    const AllelePair& b = data.clones[static_cast<std::size_t>(y)].alleles[at];
                    const AllelePair& c = data.clones[static_cast<std::size_t>(o)].alleles[at];
                    // A single missing allele in any of the three leaves the locus out of both
                    // masks.
                    if (!complete(a) || !complete(b) || !complete(c)) continue;
                    const LocusMask bit = LocusMask{1} << k;
                    match.compared |= bit;
                    const bool fits =
                        (carries(a, c.first) && carries(b, c.second)) || (carries(b, c.first) && carries(a, c.second));
                    if (!fits) match.failing |= bit;
                }
                const int failing = std::popcount(match.failing);
                // A failing bit is set only together with its compared bit, so the difference is
                // the number of fitting loci: seven compared and two failing leave five.
                const int passing = std::popcount(match.compared) - failing;
                // With min_loci 0 even a trio without a compared locus is kept.
                if (failing <= options.mismatches && passing >= options.min_loci) matches.push_back(match);
            }
        }
    }
    return matches;
}

}  // namespace morvanti::reference
