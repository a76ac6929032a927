/*
 * Tries each unordered pair of clones as parents against each remaining clone as offspring, in
 * plain nested loops that keep nothing from one trio to the next. A trio that passes
 * trio_compatible gets a block of per-locus and combined ratios in the likelihood file. It gets a
 * line in the parents file as well only when all three clones differ from each other, so the
 * likelihood file can hold trios that the parents file lacks. The frequencies, copy counts and
 * gene counts of the loci are read as they stand and must be filled before the search.
 */
#include "printf_search.h"

#include <cstdio>

#include "compare/genotype_mismatch.h"
#include "parentage/relationship_ratios.h"
#include "parentage/trio_search.h"
#include "stats/allele_frequencies.h"

namespace morvanti::bench {
namespace {

constexpr const char* RULE = "================================================================================\n";

// Here x and y are the parents and o the offspring. The five ratios are multiplied over the loci
// in two versions, one from the observed allele frequencies and one from their upper confidence
// limits.
void write_block(const GenotypeData& data, const CloneRecord& x, const CloneRecord& y, const CloneRecord& o,
                 OutputFile& file) {
    char line[512];
    std::snprintf(line, sizeof line, "\n%s  = %s x %s \n", o.name.c_str(), x.name.c_str(), y.name.c_str());
    file.put(line);
    file.put(RULE);
    RelationshipRatios observed_products;
    RelationshipRatios upper_products;
    observed_products.values.fill(1.0);
    upper_products.values.fill(1.0);
    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
        const AllelePair& a = o.alleles[static_cast<std::size_t>(k)];
        const AllelePair& p = x.alleles[static_cast<std::size_t>(k)];
        const AllelePair& q = y.alleles[static_cast<std::size_t>(k)];
        RelationshipRatios observed;
        RelationshipRatios upper;
        // The ratios start at 1, so a locus skipped below prints two rows of 1.000000 and leaves
        // the products as they were.
        observed.values.fill(1.0);
        upper.values.fill(1.0);
        // Turns an allele index back into the size to print. A value outside the locus's table,
        // such as a negative one, is printed unchanged.
        const auto size = [&](std::int32_t allele) {
            return allele >= 0 && allele < locus.allele_count ? locus.allele_sizes[static_cast<std::size_t>(allele)]
                                                              : allele;
        };
        // One negative allele among the six leaves the locus out. The test also has to come before
        // o1 and o2, which would turn a negative value into a huge index.
        const bool coded =
            a.first >= 0 && a.second >= 0 && p.first >= 0 && p.second >= 0 && q.first >= 0 && q.second >= 0;
        if (coded) {
            const auto o1 = static_cast<std::size_t>(a.first);
            const auto o2 = static_cast<std::size_t>(a.second);
            relationship_ratios(a.first, a.second, p.first, p.second, q.first, q.second, locus.frequencies[o1],
                                locus.frequencies[o2], observed);
            const double n = static_cast<double>(locus.gene_count);
            relationship_ratios(a.first, a.second, p.first, p.second, q.first, q.second,
                                upper_confidence_limit(locus.copy_counts[o1], n),
                                upper_confidence_limit(locus.copy_counts[o2], n), upper);
            for (std::size_t v = 0; v < 5; ++v) {
                observed_products.values[v] *= observed.values[v];
                upper_products.values[v] *= upper.values[v];
            }
        }
        std::snprintf(line, sizeof line,
                      "%6s (%3d %3d) = (%3d %3d) x (%3d %3d)    XxY   (1)xX   rel(2)x(1) (2)xX  rel(1)x(2)\n",
                      locus.name.c_str(), size(a.first), size(a.second), size(p.first), size(p.second), size(q.first),
                      size(q.second));
        file.put(line);
        // The observed row comes first, then the upper one. The 5 in "%5f" is just a minimum
        // width: six decimals are printed, so 1 takes eight characters.
        for (const RelationshipRatios* r : {&observed, &upper}) {
            std::snprintf(line, sizeof line, "                                         %5f %5f %5f %5f %5f\n",
                          r->values[0], r->values[1], r->values[2], r->values[3], r->values[4]);
            file.put(line);
        }
    }
    file.put(RULE);
    file.put("Combined over all loci\n");
    const auto& a = observed_products.values;
    const auto& b = upper_products.values;
    // With "%6.2e" a product of 1234.5 prints as 1.23e+03.
    std::snprintf(line, sizeof line, " with observed allele frequencies: %6.2e %6.2e %6.2e %6.2e %6.2e\n", a[0], a[1],
                  a[2], a[3], a[4]);
    file.put(line);
    std::snprintf(line, sizeof line, " with 95%% upper CI:                %6.2e %6.2e %6.2e %6.2e %6.2e\n", b[0], b[1],
                  b[2], b[3], b[4]);
    file.put(line);
}

}  // namespace

void printf_search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods) {
    const int n = data.clone_count;
    char line[512];
    for (int i = 0; i < n; ++i) {
        // Starting at i + 1 gives each pair of parents once: 4 clones make 6 pairs with 2 possible
        // offspring each, so 12 trios.
        for (int b = i + 1; b < n; ++b) {
            for (int j = 0; j < n; ++j) {
                if (j == b || j == i) continue;
                const CloneRecord& x = data.clones[static_cast<std::size_t>(i)];
                const CloneRecord& y = data.clones[static_cast<std::size_t>(b)];
                const CloneRecord& o = data.clones[static_cast<std::size_t>(j)];
                if (x.typed_loci <= 0 || y.typed_loci <= 0 || o.typed_loci <= 0) continue;
                if (!trio_compatible(x, y, o, data.locus_count)) continue;
                write_block(data, x, y, o, likelihoods);
                // The block is already written at this point; this test holds back only the
                // parents line. Written as !(m > 0.0), it rejects a NaN mismatch as well as zero.
                if (!(genotype_mismatch(x, o) > 0.0) || !(genotype_mismatch(y, o) > 0.0) ||
                    !(genotype_mismatch(x, y) > 0.0))
                    continue;
                std::snprintf(line, sizeof line, " %s = %s x %s (%d = %d x %d)\n", o.name.c_str(), x.name.c_str(),
                              y.name.c_str(), o.number, x.number, y.number);
                parents.put(line);
            }
        }
    }
}

}  // namespace morvanti::bench
