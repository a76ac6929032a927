/*
 * Walks every pair of possible parents with every third clone as offspring and keeps the trios
 * that inheritance explains at enough loci. At each locus a missing allele drops the locus, a
 * misfit is recorded as failing, a fit without frequencies is only marked unrated, and the
 * remaining loci are multiplied into the ratios. The limits on failing and passing loci are
 * applied after the last locus, so no trio is cut short. Results are ordered by first parent,
 * second parent, then offspring.
 */
#include "reference_near_trios.h"

#include <cstddef>
#include <cstdint>

#include "compare/genotype_mismatch.h"
#include "relations/chance.h"
#include "stats/allele_frequencies.h"

namespace morvanti::reference {

// The near trios by straightforward loops over every trio and locus; with
// `offspring` given, only the trios of the offspring it marks.
std::vector<NearTrio> find_near_trios(const GenotypeData& data, const RelationOptions& options,
                                      const std::vector<char>& offspring) {
    std::vector<NearTrio> trios;
    const auto carries = [](const AllelePair& p, std::int32_t a) { return p.first == a || p.second == a; };
    for (int i = 0; i < data.clone_count; ++i) {
        // Starting at i + 1 lists a parent pair once, the lower index as parent1; three clones
        // give three trios, one for each offspring.
        for (int b = i + 1; b < data.clone_count; ++b) {
            for (int j = 0; j < data.clone_count; ++j) {
                if (j == i || j == b) continue;
                // An empty vector sets no restriction; otherwise it is indexed by clone and needs
                // an entry for each.
                if (!offspring.empty() && !offspring[static_cast<std::size_t>(j)]) continue;
                const CloneRecord& x = data.clones[static_cast<std::size_t>(i)];
                const CloneRecord& y = data.clones[static_cast<std::size_t>(b)];
                const CloneRecord& o = data.clones[static_cast<std::size_t>(j)];
                NearTrio trio;
                std::vector<FailingLocus> failing;  // all of them, before the count is checked
                trio.parent1 = i;
                trio.parent2 = b;
                trio.offspring = j;
                trio.observed.values.fill(1.0);
                trio.upper.values.fill(1.0);
                int passing = 0;
                for (int k = 0; k < data.locus_count; ++k) {
                    const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
                    const AllelePair& p = x.alleles[static_cast<std::size_t>(k)];
                    const AllelePair& q = y.alleles[static_cast<std::size_t>(k)];
                    const AllelePair& c = o.alleles[static_cast<std::size_t>(k)];
                    bool missing = false;
                    for (const std::int32_t v : {p.first, p.second, q.first, q.second, c.first, c.second})
                        missing = missing || v == MISSING_ALLELE;
                    if (missing) continue;
                    trio.compared |= LocusMask{1} << k;
                    // Each parent must supply one of the two alleles, in either assignment. With p
                    // 1/2 and q 3/4, offspring 1/3 and 3/1 fit, while 1/2 fails because q carries
                    // neither.
                    if (!((carries(p, c.first) && carries(q, c.second)) ||
                          (carries(q, c.first) && carries(p, c.second)))) {
                        failing.push_back({k, failure_cause(locus, repeat_step(locus), p, q, c)});
                        continue;
                    }
                    // Counted before the frequency test, so an unrated locus still counts towards
                    // min_loci.
                    ++passing;
                    bool coded = true;
                    // An allele without a frequency in a parent is enough to leave the locus
                    // unrated. The test must precede the lookups below, which use the offspring's
                    // alleles as indices.
                    for (const std::int32_t v : {p.first, p.second, q.first, q.second, c.first, c.second})
                        coded = coded && allele_has_frequency(locus, v);
                    if (!coded) {
                        trio.unrated |= LocusMask{1} << k;
                        continue;
                    }
                    const auto limit = [&](std::int32_t v) {
                        return upper_confidence_limit(locus.copy_counts[static_cast<std::size_t>(v)], locus.gene_count);
                    };
                    RelationshipRatios r, u;
                    relationship_ratios(c.first, c.second, p.first, p.second, q.first, q.second,
                                        locus.frequencies[static_cast<std::size_t>(c.first)],
                                        locus.frequencies[static_cast<std::size_t>(c.second)], r);
                    relationship_ratios(c.first, c.second, p.first, p.second, q.first, q.second, limit(c.first),
                                        limit(c.second), u);
                    for (std::size_t v = 0; v < 5; ++v) {
                        trio.observed.values[v] *= r.values[v];
                        trio.upper.values[v] *= u.values[v];
                    }
                }
                // With mismatches 1 and min_loci 5, one failing and five passing loci are kept,
                // two failing are not. The last condition drops a trio without a passing locus
                // even when min_loci is 0.
                if (static_cast<int>(failing.size()) > options.mismatches || passing < options.min_loci ||
                    passing == 0)
                    continue;
                // Copied only now, when at most options.mismatches entries remain.
                for (const FailingLocus& locus : failing) trio.failing.push_back(locus);
                trio.in_parents_file = trio.failing.empty() && x.typed_loci > 0 && y.typed_loci > 0 &&
                                       o.typed_loci > 0 && genotype_mismatch(x, o) > 0 && genotype_mismatch(y, o) > 0 &&
                                       genotype_mismatch(x, y) > 0;
                trios.push_back(trio);
            }
        }
    }
    return trios;
}

}  // namespace morvanti::reference
