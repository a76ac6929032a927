#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "data/genotype_data.h"
#include "relations/frequency_table.h"
#include "relations/relation_options.h"

namespace morvanti {

// A permutation null: within each locus the whole genotypes of the clones
// typed there (both alleles present) are shuffled among them; missing fields
// stay where they are, and so does any homozygote excess. The same searches
// run on each shuffled collection, counting instead of listing.

// Shuffles the data's genotypes in place, locus by locus.
void shuffle_genotypes(GenotypeData& data, std::mt19937_64& random);

// Mean, standard error (of the mean over runs) and, with at least 100 runs,
// the 5% and 95% points of one null count.
struct NullCount {
    double mean = 0;
    double standard_error = 0;
    double low = 0;   // only with at least 100 runs
    double high = 0;
};

struct PermutationNull {
    int permutations = 0;
    // Near counts hold the exact items too, as the listed counts do.
    NullCount pairs_exact, pairs_near;
    NullCount duos_exact, duos_near;
    NullCount trios_exact, trios_near;
    // Per listed duo (trio), in the order given: the mean number of null
    // duos (trios) with at least its lod. Empty without runs.
    std::vector<double> duo_at_least;
    std::vector<double> trio_at_least;
};

struct NullSettings {
    int permutations = 20;
    std::uint64_t seed = 1;
    double error_rate = 0.01;
};

// `whole` is the collection of the pair search, `folded` that of the duo and
// trio searches (synonyms folded) with its frequencies; the lods are those of
// the listed duos and trios. Run r shuffles with a generator seeded from the
// seed and r, so the figures are the same for any thread count.
PermutationNull permutation_null(const GenotypeData& whole, const GenotypeData& folded,
                                 const FrequencyTable& frequencies, const RelationOptions& options,
                                 const NullSettings& settings, const std::vector<double>& duo_lods,
                                 const std::vector<double>& trio_lods);

}  // namespace morvanti
