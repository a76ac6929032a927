#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "parentage/ordered_writer.h"
#include "parentage/shared_masks.h"

namespace morvanti {

// Which trios the tables are built to find.
struct TrioTableOptions {
    int tolerance = 0;       // failing loci a trio may have; 0 is the exclusion test itself
    bool typed_only = true;  // clones without a typed locus take part in no trio
    // Chosen from the data when not given; the tests give them to reach every
    // way the offspring of two parents are found and every form of the masks.
    std::optional<int> sparse_limit;
    std::optional<MaskForm> form;
    // Without the lists the tables take room by the clones alone; a search
    // that reads each clone's candidates once finds them as it goes.
    bool candidate_lists = true;
};

// One clone as the trio tests see it.
struct TrioClone {
    LocusMask present = 0;  // loci at which neither allele is missing
    bool typed = false;     // typed_loci > 0
    bool sparse = false;    // lacks at most sparse_limit loci
    int lacking = 0;        // loci of the data set at which an allele is missing
};

// What a parent (1) shares with one of its candidate offspring, gathered once
// for all the parents (2) it is tried with.
struct CandidateMasks {
    std::size_t offspring = 0;
    LocusMask unshared = 0;
    SharedMasks shared;
};

// The clones in the forms that test a trio with a few word operations.
//
// For offspring o and parent p, shared(o, p) gives the loci at which o's first
// allele is one of p's alleles (first) and the same for o's second allele
// (second), computed when asked from the clones' byte codes: nothing is held
// per pair but the candidate lists, so the memory grows with the clones, not
// with their pairs. At the loci `needed` where none of the six alleles is
// missing, offspring o fits parents x and y exactly at
//   fitting = (shared(o, x).first & shared(o, y).second) | (shared(o, y).first & shared(o, x).second),
// so the trio fails at popcount(needed & ~fitting) loci.
struct TrioTables {
    const GenotypeData* data = nullptr;
    std::size_t clone_count = 0;
    std::size_t locus_count = 0;
    int tolerance = 0;
    bool typed_only = true;
    MaskForm form = MaskForm::vector_bytes;
    std::size_t code_units = 0;  // 16-byte chunks or 8-byte words of codes a clone has
    std::vector<TrioClone> clones;
    std::vector<AlleleCodes> codes;  // empty for MaskForm::values
    // The candidate offspring of each parent, ascending: see
    // for_each_possible_offspring for why only they need to be looked at.
    int sparse_limit = 0;
    std::vector<std::vector<std::uint32_t>> candidates;  // empty without candidate_lists
    // How many of each parent's candidates lack its alleles at no more than
    // K + 1 loci: about as many as are tried with a parent (2) that lacks an
    // allele at one locus at most, as most do. It sizes the stretches.
    std::vector<std::uint32_t> close_candidates;
    // How many of each parent's candidates have one of its alleles at every
    // locus where both are complete: with the candidates of a parent (2) they
    // are what passes the exclusion test, so they tell how often trios pass.
    std::vector<std::uint32_t> sharing_candidates;

    SharedMasks shared(std::size_t offspring, std::size_t parent) const {
        switch (form) {
            case MaskForm::vector_bytes:
                return shared_by_vectors(codes[offspring], codes[parent], code_units);
            case MaskForm::word_bytes:
                return shared_by_words(codes[offspring], codes[parent], code_units);
            case MaskForm::values:
                break;
        }
        return shared_by_values(data->clones[offspring], data->clones[parent], locus_count);
    }
    // The loci at which both are complete and the offspring has no allele
    // of the parent, given what they share.
    LocusMask unshared(std::size_t parent, std::size_t offspring, const SharedMasks& masks) const {
        return clones[parent].present & clones[offspring].present & ~(masks.first | masks.second);
    }
    LocusMask unshared(std::size_t parent, std::size_t offspring) const {
        return unshared(parent, offspring, shared(offspring, parent));
    }
    bool takes_part(std::size_t clone) const { return clones[clone].typed || !typed_only; }
};

// The tables of a data set, built on the threads that `run` allows.
TrioTables build_trio_tables(const GenotypeData& data, const TrioTableOptions& options, const OrderedRunSettings& run);

// The settings of the loops that build tables before a search: no planted
// failure (that is meant for the search), and the calling thread alone below
// TABLE_THREADS_FROM clones. The candidate lists take n^2 tests, a third of
// the search on a thousand clones; below a few hundred clones they take less
// than starting the threads does.
inline constexpr std::size_t TABLE_THREADS_FROM = 256;
OrderedRunSettings table_loop_settings(const OrderedRunSettings& run, std::size_t clone_count);

// True when the mask has no more than `limit` loci (limit >= 0). Most masks
// tested are empty or have few loci, and popcount is slow on hosts without
// its instruction: clearing the lowest locus `limit` times is quicker.
inline bool at_most(LocusMask loci, int limit) {
    for (int cleared = 0; cleared < limit && loci != 0; ++cleared) loci &= loci - 1;
    return loci == 0;
}

// The candidates of a parent (1) with what they share with it.
void gather_candidates(const TrioTables& tables, std::size_t parent1, std::vector<CandidateMasks>& gathered);

// A thread's candidates of the last parent (1) it gathered. The stretches of
// one parent (1) come one after the other, so a thread that keeps them
// gathers each parent once, not once a stretch.
struct GatheredCandidates {
    std::optional<std::size_t> parent1;
    std::vector<CandidateMasks> candidates;  // ascending
    // within[t]: the positions in `candidates`, ascending, of those that lack
    // alleles of parent1 at no more than t loci (t up to sparse_limit + K).
    std::vector<std::vector<std::uint32_t>> within;
};

// Room for the candidates of any parent, made before the thread starts.
GatheredCandidates gathered_room(const TrioTables& tables);

// Gathers the candidates of parent1 unless they are held already.
void gather_candidates(const TrioTables& tables, std::size_t parent1, GatheredCandidates& gathered);

// Calls visit(offspring, shared(offspring, parent1), shared(offspring,
// parent2)) for every offspring, ascending, that can be in a trio with these
// two parents failing at no more than `tolerance` loci, and perhaps for some
// more; `gathered` holds the candidates of parent1.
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
                                 const GatheredCandidates& gathered, Visit&& visit) {
    const int tolerance = tables.tolerance;
    if (tables.clones[parent2].sparse) {
        // unshared & present2 keeps all but at most lacking(parent2) of the
        // loci of unshared, so only the candidates that lack alleles of
        // parent1 at no more than K + lacking(parent2) loci can pass.
        const LocusMask present2 = tables.clones[parent2].present;
        for (const std::uint32_t at :
             gathered.within[static_cast<std::size_t>(tolerance + tables.clones[parent2].lacking)]) {
            const CandidateMasks& candidate = gathered.candidates[at];
            if (candidate.offspring != parent2 && at_most(candidate.unshared & present2, tolerance))
                visit(candidate.offspring, candidate.shared, tables.shared(candidate.offspring, parent2));
        }
    } else if (tables.clones[parent1].sparse) {
        const LocusMask present1 = tables.clones[parent1].present;
        for (const std::size_t offspring : tables.candidates[parent2]) {
            if (offspring == parent1) continue;
            const SharedMasks with2 = tables.shared(offspring, parent2);
            if (at_most(tables.unshared(parent2, offspring, with2) & present1, tolerance))
                visit(offspring, tables.shared(offspring, parent1), with2);
        }
    } else {
        for (std::size_t offspring = 0; offspring < tables.clone_count; ++offspring)
            if (offspring != parent1 && offspring != parent2 && tables.takes_part(offspring))
                visit(offspring, tables.shared(offspring, parent1), tables.shared(offspring, parent2));
    }
}

// A stretch of the search loops: parent (1) with the parents (2) from
// first_parent2 to end_parent2 - 1, each with every possible offspring.
struct ParentStretch {
    std::size_t parent1 = 0;
    std::size_t first_parent2 = 0;
    std::size_t end_parent2 = 0;
};

// The loops cut into stretches of about the same work, in the loops' order,
// numbered from 0. Held as the first stretch and the parents (2) a stretch of
// each parent (1), so that they take room by the clones, not by their pairs.
class ParentStretches {
   public:
    // With `bytes_per_trio` of output for each trio that passes, the
    // stretches where trios pass often are also kept short enough that their
    // output stays in memory (OUTPUT_PER_STRETCH).
    explicit ParentStretches(const TrioTables& tables, std::size_t bytes_per_trio = 0);

    static constexpr std::size_t OUTPUT_PER_STRETCH = OrderedRunSettings::DEFAULT_HELD_LIMIT / 2;

    std::size_t size() const { return first_.back(); }
    ParentStretch operator[](std::size_t stretch) const;

   private:
    std::size_t clone_count_;
    std::vector<std::size_t> first_;  // the first stretch of each parent (1), and the count at the end
    std::vector<std::size_t> step_;   // parents (2) a stretch
};

}  // namespace morvanti
