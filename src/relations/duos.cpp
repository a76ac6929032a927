/*
 * Every clone takes one row of the search, where the masks give candidate partners and the loci at
 * which the two share an allele. Candidates with too many failing or too few compared loci drop
 * out; the rest get a likelihood ratio multiplied up locus by locus. Rows are filled on threads
 * and joined in clone order, so the result does not depend on which thread finishes first.
 */
#include "relations/duos.h"

#include <algorithm>
#include <bit>

#include "parentage/ordered_writer.h"
#include "relations/chance.h"
#include "relations/pair_masks.h"
#include "relations/trio_matches.h"

namespace morvanti {
namespace {

bool has_frequencies(const LocusTable& locus, const AllelePair& pair) {
    return allele_has_frequency(locus, pair.first) && allele_has_frequency(locus, pair.second);
}

}  // namespace

// Parent (1, 2) and offspring (1, 1) with p(1) = 0.2 give 0.5 * 0.2 / 0.04 = 2.5; offspring (1, 3)
// gives 0.5 * p(3) / (2 * 0.2 * p(3)) = 1.25. Alleles index the frequencies directly, so a
// negative value must not get here.
double duo_locus_ratio(const LocusTable& locus, const AllelePair& parent, const AllelePair& offspring) {
    const auto p = [&](std::int32_t allele) { return locus.frequencies[static_cast<std::size_t>(allele)]; };
    // n_x / 2: the chance that the parent passes on allele x.
    const auto passes = [&](std::int32_t allele) {
        return ((parent.first == allele ? 1.0 : 0.0) + (parent.second == allele ? 1.0 : 0.0)) / 2.0;
    };
    const std::int32_t c = offspring.first;
    const std::int32_t d = offspring.second;
    if (c == d) return passes(c) * p(c) / (p(c) * p(c));
    return (passes(c) * p(d) + passes(d) * p(c)) / (2.0 * p(c) * p(d));
}

std::vector<Duo> find_duos(const GenotypeData& data, const RelationOptions& options) {
    const int n = data.clone_count;
    const PairMasks masks(data);
    // With M at 0, a pair without a compared locus would have no failing locus either and be
    // listed.
    const int min_loci = std::max(options.min_loci, 1);
    std::vector<std::vector<Duo>> rows(static_cast<std::size_t>(std::max(n, 0)));
    // As for the near-identical pairs: a buffer per thread, each row anew.
    const auto row_buffer = [] { return std::vector<PairMasks::RowEntry>(); };
    parallel_for<std::vector<PairMasks::RowEntry>>(
        rows.size(), relation_run_settings(options), row_buffer,
        [&](std::size_t at, std::vector<PairMasks::RowEntry>& row) {
            const int a = static_cast<int>(at);
            rows[at].clear();
            masks.fill_row(a, PairRelation::shared_allele, options.mismatches, row);
            const CloneRecord& first = data.clones[static_cast<std::size_t>(a)];
            for (const PairMasks::RowEntry& entry : row) {
                const int b = entry.clone;
                const LocusMask compared = masks.present(a) & masks.present(b);
                const LocusMask failing = compared & ~entry.loci;
                if (more_loci_than(failing, options.mismatches)) continue;
                // Failing loci count towards M: ten compared with one failing count as ten.
                if (std::popcount(compared) < min_loci) continue;
                const CloneRecord& second = data.clones[static_cast<std::size_t>(b)];
                Duo duo;
                duo.first = a;
                duo.second = b;
                duo.compared = compared;
                duo.failing = failing;
                // Clearing the lowest set bit each turn visits the passing loci upwards: 0b0110
                // gives k = 1, then 2. A failing locus shares no allele, so its ratio of 0 would
                // wipe out the product.
                for (LocusMask left = compared & ~failing; left != 0; left &= left - 1) {
                    const int k = std::countr_zero(left);
                    const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
                    const AllelePair& x = first.alleles[static_cast<std::size_t>(k)];
                    const AllelePair& y = second.alleles[static_cast<std::size_t>(k)];
                    if (has_frequencies(locus, x) && has_frequencies(locus, y))
                        duo.ratio *= duo_locus_ratio(locus, x, y);
                    else
                        duo.unrated |= LocusMask{1} << k;
                }
                rows[at].push_back(duo);
            }
        });
    std::vector<Duo> duos;
    for (std::vector<Duo>& row : rows) duos.insert(duos.end(), row.begin(), row.end());
    return duos;
}

}  // namespace morvanti
