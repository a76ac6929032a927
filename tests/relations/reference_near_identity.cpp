/*
 * Lists the clone pairs whose genotypes differ at no more than the allowed number of loci, by
 * comparing each unordered pair locus by locus. Two masks gather the loci compared and those
 * differing, and their bit counts decide whether the pair is kept.
 */
#include "reference_near_identity.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "compare/genotype_mismatch.h"

namespace morvanti::reference {

// The pairs by straightforward loops over every pair and locus.
std::vector<IdentityPair> find_near_identical_pairs(const GenotypeData& data, const RelationOptions& options) {
    std::vector<IdentityPair> pairs;
    for (int a = 0; a < data.clone_count; ++a) {
        for (int b = a + 1; b < data.clone_count; ++b) {
            IdentityPair pair;
            pair.first = a;
            pair.second = b;
            const CloneRecord& x = data.clones[static_cast<std::size_t>(a)];
            const CloneRecord& y = data.clones[static_cast<std::size_t>(b)];
            for (int k = 0; k < data.locus_count; ++k) {
                const AllelePair& p = x.alleles[static_cast<std::size_t>(k)];
                const AllelePair& q = y.alleles[static_cast<std::size_t>(k)];
                // One missing allele is enough to leave the locus out of both masks, so a
                // half-typed genotype never counts as a difference.
                if (p.first == MISSING_ALLELE || p.second == MISSING_ALLELE || q.first == MISSING_ALLELE ||
                    q.second == MISSING_ALLELE)
                    continue;
                pair.compared |= LocusMask{1} << k;
                // Ordering both pairs first makes {1,2} equal to {2,1}; one differing allele is
                // enough to set the bit.
                if (std::minmax(p.first, p.second) != std::minmax(q.first, q.second)) pair.differing |= LocusMask{1} << k;
            }
            const int compared = std::popcount(pair.compared);
            // The zero test matters when min_loci is 0: a pair with no locus in common would
            // otherwise pass with no differences.
            if (compared == 0 || compared < options.min_loci || std::popcount(pair.differing) > options.mismatches)
                continue;
            pair.listed_as_synonyms = genotype_mismatch(y, x) == 0.0;
            pairs.push_back(pair);
        }
    }
    return pairs;
}

}  // namespace morvanti::reference
