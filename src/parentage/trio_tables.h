#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "parentage/ordered_writer.h"

namespace morvanti {

// Which trios the tables are built to find.
struct TrioTableOptions {
    int tolerance = 0;       // failing loci a trio may have; 0 is the exclusion test itself
    bool typed_only = true;  // clones without a typed locus take part in no trio
    // Chosen from the data when not given; the tests give one to reach every
    // way the offspring of two parents are found.
    std::optional<int> sparse_limit;
};

// One clone as the trio tests see it.
struct TrioClone {
    LocusMask present = 0;  // loci at which neither allele is missing
    bool typed = false;     // typed_loci > 0
    bool sparse = false;    // lacks at most sparse_limit loci
};

// What a parent (1) shares with one of its candidate offspring, gathered once
// for all the parents (2) it is tried with.
struct CandidateMasks {
    std::size_t offspring = 0;
    LocusMask unshared = 0;
    LocusMask first_shared = 0;
    LocusMask second_shared = 0;
};

// The clones in the forms that test a trio with a few word operations.
//
// For offspring o and parent p, first_shared(o, p) holds the loci at which
// o's first allele is one of p's alleles, second_shared(o, p) the same for o's
// second allele (stored offspring first, so that the entries of one offspring
// for consecutive parents lie side by side). At the loci `needed` where none
// of the six alleles is missing, offspring o fits parents x and y exactly at
//   fitting = (first_shared(o, x) & second_shared(o, y)) | (first_shared(o, y) & second_shared(o, x)),
// so the trio fails at popcount(needed & ~fitting) loci.
struct TrioTables {
    std::size_t clone_count = 0;
    int tolerance = 0;
    bool typed_only = true;
    std::vector<TrioClone> clones;
    std::vector<LocusMask> first_shared_masks;
    std::vector<LocusMask> second_shared_masks;
    // The candidate offspring of each parent, ascending: see
    // for_each_possible_offspring for why only they need to be looked at.
    int sparse_limit = 0;
    std::vector<std::vector<std::uint32_t>> candidates;

    LocusMask first_shared(std::size_t offspring, std::size_t parent) const {
        return first_shared_masks[offspring * clone_count + parent];
    }
    LocusMask second_shared(std::size_t offspring, std::size_t parent) const {
        return second_shared_masks[offspring * clone_count + parent];
    }
    // The loci at which both are complete and the offspring has no allele
    // of the parent.
    LocusMask unshared(std::size_t parent, std::size_t offspring) const {
        const std::size_t at = offspring * clone_count + parent;
        return clones[parent].present & clones[offspring].present & ~(first_shared_masks[at] | second_shared_masks[at]);
    }
    bool takes_part(std::size_t clone) const { return clones[clone].typed || !typed_only; }
};

// The tables of a data set, built on the threads that `run` allows.
TrioTables build_trio_tables(const GenotypeData& data, const TrioTableOptions& options, const OrderedRunSettings& run);

// The settings of the loops that build tables before a search: no planted
// failure (that is meant for the search), and the calling thread alone below
// TABLE_THREADS_FROM clones. There the loops take a few milliseconds, and
// threads started for them would keep their stacks and malloc arenas mapped
// while the search that follows needs the memory.
inline constexpr std::size_t TABLE_THREADS_FROM = 2048;
OrderedRunSettings table_loop_settings(const OrderedRunSettings& run, std::size_t clone_count);

// True when the mask has no more than `limit` loci (limit >= 0). Most masks
// tested are empty, and popcount is slow on hosts without its instruction.
inline bool at_most(LocusMask loci, int limit) { return loci == 0 || (limit > 0 && std::popcount(loci) <= limit); }

// The candidates of a parent (1) with what they share with it.
void gather_candidates(const TrioTables& tables, std::size_t parent1, std::vector<CandidateMasks>& gathered);

// Calls visit(offspring, first_shared(offspring, parent1),
// second_shared(offspring, parent1)) for every offspring, ascending, that can
// be in a trio with these two parents failing at no more than `tolerance`
// loci, and perhaps for some more; `gathered` holds gather_candidates of
// parent1.
//
// Why the candidate lists are enough: at a locus where x and o are complete
// and o has none of x's alleles, the trio of o with parents x and y fails
// unless y lacks an allele there. So the trio fails at least at
// popcount(unshared(x, o) & present(y)) loci, which is no more than the
// tolerance K only when o lacks alleles of x at no more than K loci plus the
// loci y lacks. When y lacks at most sparse_limit loci (y is sparse), o must
// be one of x's candidates, the clones o with
// popcount(unshared(x, o)) <= sparse_limit + K; the same holds with x and y
// exchanged. Only two parents that both lack more loci are tried with every
// offspring, and the sparse limit keeps those parents few.
template <typename Visit>
void for_each_possible_offspring(const TrioTables& tables, std::size_t parent1, std::size_t parent2,
                                 const std::vector<CandidateMasks>& gathered, Visit&& visit) {
    const int tolerance = tables.tolerance;
    if (tables.clones[parent2].sparse) {
        const LocusMask present2 = tables.clones[parent2].present;
        for (const CandidateMasks& candidate : gathered)
            if (candidate.offspring != parent2 && at_most(candidate.unshared & present2, tolerance))
                visit(candidate.offspring, candidate.first_shared, candidate.second_shared);
    } else if (tables.clones[parent1].sparse) {
        const LocusMask present1 = tables.clones[parent1].present;
        for (const std::size_t offspring : tables.candidates[parent2])
            if (offspring != parent1 && at_most(tables.unshared(parent2, offspring) & present1, tolerance))
                visit(offspring, tables.first_shared(offspring, parent1), tables.second_shared(offspring, parent1));
    } else {
        for (std::size_t offspring = 0; offspring < tables.clone_count; ++offspring)
            if (offspring != parent1 && offspring != parent2 && tables.takes_part(offspring))
                visit(offspring, tables.first_shared(offspring, parent1), tables.second_shared(offspring, parent1));
    }
}

// A stretch of the search loops: parent (1) with the parents (2) from
// first_parent2 to end_parent2 - 1, each with every possible offspring.
struct ParentStretch {
    std::size_t parent1 = 0;
    std::size_t first_parent2 = 0;
    std::size_t end_parent2 = 0;
};

// The loops cut into stretches of about the same work, in the loops' order.
std::vector<ParentStretch> parent_stretches(const TrioTables& tables);

}  // namespace morvanti
