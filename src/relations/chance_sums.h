#pragma once

#include <cstdint>
#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "relations/chance.h"
#include "relations/frequency_table.h"
#include "relations/relation_options.h"

namespace morvanti {

// The chance figures of the lists, counted over the units (pairs, duos,
// trios) actually tested: each over the loci it compares, so that missing
// data and the least number of loci (M) count.

// The per-locus chances (NE_pp, NE_1, PI, PI(sib)) from the given frequencies.
std::vector<LocusChances> locus_chances(const GenotypeData& data, const FrequencyTable& frequencies);

// A sum of chances over units: exact where the units could be grouped by the
// loci their clones are typed at, else an unbiased estimate from sampled
// units with its standard error.
struct ChanceEstimate {
    double value = 0;
    double standard_error = 0;  // 0 when exact
    bool sampled = false;
};

// Expected numbers of unrelated units that pass by chance, exact (no failing
// locus) and near (at most K failing), each unit over its compared loci:
// pairs and duos need at least M compared loci, trios at least M passing.
// The tested counts are exact with the sums, and estimated from the same
// draws when the sums are.
struct RunChances {
    double tested_pairs = 0;  // pairs of clones with at least M compared loci
    double tested_duos = 0;
    double tested_trios = 0;  // offspring and unordered parent pair, at least M compared
    ChanceEstimate pairs_exact, pairs_near;
    ChanceEstimate duos_exact, duos_near;
    ChanceEstimate trios_exact, trios_near;
};

// How much work one sum may take. A sum is exact by one of two groupings:
// by the loci each clone is typed at, the group combinations evaluated one
// by one; or, with few loci at which the clones differ in being typed, by
// every set of those loci, counting the units that compare each. Else it is
// estimated from `samples` units drawn at random.
struct ChanceBudget {
    double combinations = 0;  // the most group combinations evaluated
    int subset_loci = 0;      // the most loci counted over all their subsets (2^loci counts)
    std::uint64_t samples = 0;
};
// Under a second for a whole run; a few milliseconds for one row.
inline constexpr ChanceBudget RUN_BUDGET{5e6, 20, std::uint64_t{1} << 20};
inline constexpr ChanceBudget ROW_BUDGET{6e4, 16, std::uint64_t{1} << 15};

// `pair_present` holds the loci at which each clone of the pair search has
// both alleles (the whole collection); `folded_present` the same for the duo
// and trio searches (synonyms folded). The estimate is seeded: the same
// figures on every run and thread count.
RunChances run_chances(const std::vector<LocusMask>& pair_present, const std::vector<LocusMask>& folded_present,
                       const std::vector<LocusChances>& chances, const RelationOptions& options, std::uint64_t seed,
                       const ChanceBudget& budget = RUN_BUDGET);

// The chance that at least as many of the given loci agree as the pair's:
// that at most `differing` of them differ, each agreeing with chance
// agree[k] (PI, or PI(sib)).
double identity_tail(const std::vector<double>& agree, LocusMask compared, int differing);

// Per-row figures: for clone `offspring` of the folded collection, the
// expected number of unrelated candidates among the other clones (single
// parents; unordered parent pairs) that fit its genotype failing at no more
// than f loci, for f = 0 to options.mismatches (entry f), each candidate over
// its own compared loci with the offspring (at least M compared for a single
// parent, at least M passing for a pair). The per-locus fit is
// single_parent_fit or parent_pair_fit of the offspring's genotype under
// `frequencies`. Exact where the candidates group by their compared loci into
// few enough groups, or few loci vary among them, else (parent pairs only)
// estimated from a sample seeded by the offspring. A single parent is
// always exact: one pass over the candidates.
std::vector<double> expected_single_parents(const GenotypeData& folded, const FrequencyTable& frequencies,
                                            int offspring, const RelationOptions& options);
std::vector<double> expected_parent_pairs(const GenotypeData& folded, const FrequencyTable& frequencies,
                                          int offspring, const RelationOptions& options);
// The same within the given budget (expected_parent_pairs takes ROW_BUDGET).
std::vector<double> expected_parent_pairs_within(const GenotypeData& folded, const FrequencyTable& frequencies,
                                                 int offspring, const RelationOptions& options,
                                                 const ChanceBudget& budget);

}  // namespace morvanti
