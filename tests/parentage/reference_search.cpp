/*
 * Searches all clones for possible parent pairs by trying every pair with every other clone as
 * offspring. trio_compatible() decides whether a trio gets a likelihood block; three mismatch
 * tests then decide whether it also gets a line in the parents file. The likelihood file can
 * therefore hold trios that the parents file lacks. The loop order fixes the order of both
 * outputs.
 */
#include "reference_search.h"

#include "compare/genotype_mismatch.h"
#include "reference_likelihoods.h"

namespace morvanti::reference {

bool trio_compatible(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring,
                     int locus_count) {
    for (int k = 0; k < locus_count; ++k) {
        const AllelePair& o = offspring.alleles[static_cast<std::size_t>(k)];
        const AllelePair& x = parent1.alleles[static_cast<std::size_t>(k)];
        const AllelePair& y = parent2.alleles[static_cast<std::size_t>(k)];
        // One missing allele in any of the three genotypes takes the locus out of the test, so it
        // cannot rule the trio out.
        if (o.first == MISSING_ALLELE || o.second == MISSING_ALLELE || x.first == MISSING_ALLELE ||
            x.second == MISSING_ALLELE || y.first == MISSING_ALLELE || y.second == MISSING_ALLELE)
            continue;
        // The two alleles must come from different parents. Offspring (1 2) fits parents (1 1) and
        // (2 3), but not (1 2) and (3 3), although the first parent carries both alleles.
        const bool compatible =
            (carries(x, o.first) && carries(y, o.second)) || (carries(y, o.first) && carries(x, o.second));
        if (!compatible) return false;
    }
    return true;
}

void search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods) {
    const int n = data.clone_count;
    for (int i = 0; i < n; ++i) {
        // Starting at i + 1 takes each pair once: three clones give the trios (0, 1; 2), (0, 2; 1)
        // and (1, 2; 0), offspring last.
        for (int b = i + 1; b < n; ++b) {
            for (int j = 0; j < n; ++j) {
                if (j == b || j == i) continue;
                const CloneRecord& parent1 = data.clones[static_cast<std::size_t>(i)];
                const CloneRecord& parent2 = data.clones[static_cast<std::size_t>(b)];
                const CloneRecord& offspring = data.clones[static_cast<std::size_t>(j)];
                // A clone without typed loci would pass the compatibility test, which finds
                // nothing to compare.
                if (parent1.typed_loci <= 0 || parent2.typed_loci <= 0 || offspring.typed_loci <= 0) continue;
                if (!trio_compatible(parent1, parent2, offspring, data.locus_count)) continue;
                write_trio_likelihoods(data, parent1, parent2, offspring, likelihoods);
                // Written as !(x > 0.0), the test also drops a value that is not a number, which x
                // <= 0.0 would let through.
                if (!(genotype_mismatch(parent1, offspring) > 0.0)) continue;
                if (!(genotype_mismatch(parent2, offspring) > 0.0)) continue;
                if (!(genotype_mismatch(parent1, parent2) > 0.0)) continue;
                parents.put(' ');
                parents.put(offspring.name);
                parents.put(" = ");
                parents.put(parent1.name);
                parents.put(" x ");
                parents.put(parent2.name);
                parents.put(" (");
                parents.put_int(offspring.number);
                parents.put(" = ");
                parents.put_int(parent1.number);
                parents.put(" x ");
                parents.put_int(parent2.number);
                parents.put(")\n");
            }
        }
    }
}

}  // namespace morvanti::reference
