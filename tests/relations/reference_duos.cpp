/*
 * Lists the clone pairs that could be parent and offspring, taking each unordered pair once, with
 * the lower index first. Each locus typed in both clones sets a bit in the compared mask, then
 * either fails, goes unrated or multiplies the ratio by its own factor. The masks alone decide
 * whether the pair is kept; the ratio plays no part.
 */
#include "reference_duos.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "relations/chance.h"

namespace morvanti::reference {

// The duos by straightforward loops over every pair and locus, the ratio by
// the likelihoods as the definition gives them.
std::vector<Duo> find_duos(const GenotypeData& data, const RelationOptions& options) {
    std::vector<Duo> duos;
    for (int a = 0; a < data.clone_count; ++a) {
        for (int b = a + 1; b < data.clone_count; ++b) {
            Duo duo;
            duo.first = a;
            duo.second = b;
            const CloneRecord& x = data.clones[static_cast<std::size_t>(a)];
            const CloneRecord& y = data.clones[static_cast<std::size_t>(b)];
            for (int k = 0; k < data.locus_count; ++k) {
                const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
                const AllelePair& p = x.alleles[static_cast<std::size_t>(k)];
                const AllelePair& o = y.alleles[static_cast<std::size_t>(k)];
                if (p.first == MISSING_ALLELE || p.second == MISSING_ALLELE || o.first == MISSING_ALLELE ||
                    o.second == MISSING_ALLELE)
                    continue;
                const LocusMask bit = LocusMask{1} << k;
                duo.compared |= bit;
                // Fails only when the two genotypes share no allele: {1,2} against {3,3} fails,
                // {1,2} against {2,3} does not. A failing locus stays in compared but leaves the
                // ratio untouched.
                if (p.first != o.first && p.first != o.second && p.second != o.first && p.second != o.second) {
                    duo.failing |= bit;
                    continue;
                }
                // Must come before f, which indexes the frequencies by allele without a check of
                // its own.
                bool coded = true;
                for (const std::int32_t v : {p.first, p.second, o.first, o.second})
                    coded = coded && allele_has_frequency(locus, v);
                if (!coded) {
                    duo.unrated |= bit;
                    continue;
                }
                const auto f = [&](std::int32_t v) { return locus.frequencies[static_cast<std::size_t>(v)]; };
                const double n_c = (p.first == o.first) + (p.second == o.first);
                const double n_d = (p.first == o.second) + (p.second == o.second);
                // With p {1,2} and o {1,3}, n_c is 1 and n_d is 0, so t = f(3)/2 and p_o = 2 f(1)
                // f(3); the factor is 1/(4 f(1)), or 1 at f(1) = 0.25.
                const double t =
                    o.first == o.second ? n_c / 2 * f(o.first) : n_c / 2 * f(o.second) + n_d / 2 * f(o.first);
                const double p_o = o.first == o.second ? f(o.first) * f(o.first) : 2 * f(o.first) * f(o.second);
                duo.ratio *= t / p_o;
            }
            const int compared = std::popcount(duo.compared);
            if (compared == 0 || compared < options.min_loci || std::popcount(duo.failing) > options.mismatches)
                continue;
            duos.push_back(duo);
        }
    }
    return duos;
}

}  // namespace morvanti::reference
