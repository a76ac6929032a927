#include "reference_trio_matches.h"

#include <bit>
#include <cstddef>

namespace morvanti::reference {
namespace {

bool carries(const AllelePair& pair, std::int32_t allele) { return pair.first == allele || pair.second == allele; }

bool complete(const AllelePair& pair) { return pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE; }

}  // namespace

std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options) {
    std::vector<TrioMatch> matches;
    const int n = data.clone_count;
    for (int x = 0; x < n; ++x) {
        for (int y = x + 1; y < n; ++y) {
            for (int o = 0; o < n; ++o) {
                if (o == x || o == y) continue;
                TrioMatch match{x, y, o, 0, 0};
                for (int k = 0; k < data.locus_count; ++k) {
                    const auto at = static_cast<std::size_t>(k);
                    const AllelePair& a = data.clones[static_cast<std::size_t>(x)].alleles[at];
                    const AllelePair& b = data.clones[static_cast<std::size_t>(y)].alleles[at];
                    const AllelePair& c = data.clones[static_cast<std::size_t>(o)].alleles[at];
                    if (!complete(a) || !complete(b) || !complete(c)) continue;
                    const LocusMask bit = LocusMask{1} << k;
                    match.compared |= bit;
                    const bool fits =
                        (carries(a, c.first) && carries(b, c.second)) || (carries(b, c.first) && carries(a, c.second));
                    if (!fits) match.failing |= bit;
                }
                const int failing = std::popcount(match.failing);
                const int passing = std::popcount(match.compared) - failing;
                if (failing <= options.mismatches && passing >= options.min_loci) matches.push_back(match);
            }
        }
    }
    return matches;
}

}  // namespace morvanti::reference
