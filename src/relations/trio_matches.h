#pragma once

#include <functional>
#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "parentage/ordered_writer.h"
#include "parentage/trio_tables.h"
#include "relations/relation_options.h"

namespace morvanti {

// A trio of distinct clones (positions in the file, parents unordered with
// parent1 < parent2) and how its exclusion test went. A locus is compared when
// none of the six alleles is MISSING_ALLELE; it fails when the offspring does
// not have one allele of each parent there (other negative values are
// compared like alleles).
struct TrioMatch {
    int parent1 = 0;
    int parent2 = 0;
    int offspring = 0;
    LocusMask compared = 0;
    LocusMask failing = 0;  // a subset of compared
};

// Every trio that fails at no more than options.mismatches compared loci and
// passes at least options.min_loci, ordered by parent1, then parent2, then
// offspring. Runs on options.threads threads.
std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options);

// The same with the run settings given (options.threads is not looked at):
// the tests choose the threads, the held limit and a planted failure.
std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options,
                                         const OrderedRunSettings& settings);

// Hands every match of find_trio_matches to `visit`, in the same order, as the
// search goes, so that the matches need not all be held as they are found:
// they are gathered (32 bytes each) and sorted before the first is visited,
// and let go as they are visited. `visit` is
// called by one thread at a time, not always the calling one; an exception it
// throws ends the search and is thrown here.
// The run settings of the near searches: their threads, no planted failure.
OrderedRunSettings relation_run_settings(const RelationOptions& options);

// `count`, where given, is told how many matches there are before the first
// is visited.
void visit_trio_matches(const GenotypeData& data, const RelationOptions& options,
                        const std::function<void(const TrioMatch&)>& visit,
                        const std::function<void(std::size_t)>& count = {});
void visit_trio_matches(const GenotypeData& data, const RelationOptions& options, const OrderedRunSettings& settings,
                        const std::function<void(const TrioMatch&)>& visit,
                        const std::function<void(std::size_t)>& count = {});

// The same from tables of the data built with typed_only false and with
// options.mismatches as their tolerance (their candidate lists are not read):
// the tests choose their sparse limit
// and mask form to reach every way the search pairs parents.
void visit_trio_matches(const TrioTables& tables, const RelationOptions& options, const OrderedRunSettings& settings,
                        const std::function<void(const TrioMatch&)>& visit,
                        const std::function<void(std::size_t)>& count = {});

// The same matches in an order of the search's own (by offspring, the same
// for any thread count), handed on as the search finds them: nothing is held
// but the matches of the units in flight. For those who only count them.
void visit_trio_matches_unordered(const GenotypeData& data, const RelationOptions& options,
                                  const std::function<void(const TrioMatch&)>& visit);
void visit_trio_matches_unordered(const TrioTables& tables, const RelationOptions& options,
                                  const OrderedRunSettings& settings,
                                  const std::function<void(const TrioMatch&)>& visit);

}  // namespace morvanti
