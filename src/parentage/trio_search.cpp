#include "parentage/trio_search.h"

#include "compare/genotype_mismatch.h"
#include "parentage/likelihood_report.h"

namespace morvanti {
namespace {

bool carries(const AllelePair& pair, std::int32_t allele) { return pair.first == allele || pair.second == allele; }

void write_parents_line(OutputFile& file, const CloneRecord& parent1, const CloneRecord& parent2,
                        const CloneRecord& offspring) {
    file.put(' ');
    file.put(offspring.name);
    file.put(" = ");
    file.put(parent1.name);
    file.put(" x ");
    file.put(parent2.name);
    file.put(" (");
    file.put_int(offspring.number);
    file.put(" = ");
    file.put_int(parent1.number);
    file.put(" x ");
    file.put_int(parent2.number);
    file.put(")\n");
}

}  // namespace

bool trio_compatible(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring,
                     int locus_count) {
    for (int k = 0; k < locus_count; ++k) {
        const AllelePair& o = offspring.alleles[static_cast<std::size_t>(k)];
        const AllelePair& x = parent1.alleles[static_cast<std::size_t>(k)];
        const AllelePair& y = parent2.alleles[static_cast<std::size_t>(k)];
        // Only a missing allele keeps a locus out; other negative values are
        // compared like alleles.
        if (o.first == MISSING_ALLELE || o.second == MISSING_ALLELE || x.first == MISSING_ALLELE ||
            x.second == MISSING_ALLELE || y.first == MISSING_ALLELE || y.second == MISSING_ALLELE)
            continue;
        const bool compatible =
            (carries(x, o.first) && carries(y, o.second)) || (carries(y, o.first) && carries(x, o.second));
        if (!compatible) return false;
    }
    return true;
}

void search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods) {
    const int n = data.clone_count;
    for (int i = 0; i < n; ++i) {
        for (int b = i + 1; b < n; ++b) {
            for (int j = 0; j < n; ++j) {
                if (j == b || j == i) continue;
                const CloneRecord& parent1 = data.clones[static_cast<std::size_t>(i)];
                const CloneRecord& parent2 = data.clones[static_cast<std::size_t>(b)];
                const CloneRecord& offspring = data.clones[static_cast<std::size_t>(j)];
                if (parent1.typed_loci <= 0 || parent2.typed_loci <= 0 || offspring.typed_loci <= 0) continue;
                if (!trio_compatible(parent1, parent2, offspring, data.locus_count)) continue;
                // Every compatible trio gets its block, listed or not.
                write_trio_likelihoods(data, parent1, parent2, offspring, likelihoods);
                // Listed only when the three clones differ pairwise; a pair
                // without a comparable locus (-1) fails too.
                if (!(genotype_mismatch(parent1, offspring) > 0.0)) continue;
                if (!(genotype_mismatch(parent2, offspring) > 0.0)) continue;
                if (!(genotype_mismatch(parent1, parent2) > 0.0)) continue;
                write_parents_line(parents, parent1, parent2, offspring);
            }
        }
    }
}

}  // namespace morvanti
