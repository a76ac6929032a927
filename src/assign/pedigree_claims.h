#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assign/assignment_simulation.h"
#include "assign/parent_assignment.h"
#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "relations/near_identity.h"
#include "relations/near_trios.h"
#include "relations/relation_options.h"
#include "relations/scoring.h"
#include "relations/synonym_folding.h"

namespace morvanti {

// Recorded pedigrees (passport data) held against the genotypes: each claim
// "this clone is the offspring of these two, or of this one" is tested as a
// trio or a duo, scored under the error model, set beside the parents the
// assignment found, and given a verdict.

// One line of a pedigree file: the three values as written, trimmed of
// blanks and of the quotes of a quoted field. An empty parent is unknown.
struct PedigreeClaim {
    int line = 0;  // line of the file, 1 for its first
    std::string offspring;
    std::string parent1;
    std::string parent2;
};

// The claims of a file or, when the file cannot serve, one line that names
// the file and says what is wrong with it (a usage error of the run).
struct PedigreeReading {
    std::vector<PedigreeClaim> claims;  // in file order
    std::string error;                  // empty when read
};

// A table separated by tabs when its header holds a tab, else by commas. The
// header is its first line that is not blank; it names the columns
// offspring, parent1 and parent2 in any order (case, blanks, a UTF-8 byte
// order mark and a CR line end aside); other columns are ignored. Each later
// line that is not blank, and names someone in one of the three columns, is
// a claim.
PedigreeReading read_pedigree_file(const std::string& path);

// How a value of a claim named a clone. A value names a clone by its name as
// in the data file (without the '*' of an incomplete clone; both trimmed,
// case kept), or else by its clone number when it is a whole number.
enum class CloneMatch { unknown, by_name, by_number, no_match, ambiguous };

// The clones of a data file by trimmed name and by number.
struct CloneNames {
    std::unordered_map<std::string, std::vector<int>> by_name;
    std::unordered_map<std::int32_t, std::vector<int>> by_number;
};

CloneNames index_clone_names(const GenotypeData& data);

// One value of a claim and the clone it names.
struct ClaimedClone {
    std::string value;
    CloneMatch match = CloneMatch::unknown;  // unknown: the value is empty
    int position = -1;                       // the clone named (data file); -1 when none or ambiguous
    std::vector<int> matches;                // every clone the value names, in file order
    int folded = -1;                         // the clone of the folded collection that stands for it
    int group = -1;                          // its synonym group, -1 for none
};

// The match of a value alone; `folded` and `group` are left for the check.
ClaimedClone match_clone(const CloneNames& names, std::string_view value);

// One claimed parent tested alone against the claimed offspring, as a duo.
struct ParentCheck {
    bool tested = false;      // parent and offspring both found
    LocusMask compared = 0;   // loci at which both have both alleles
    LocusMask failing = 0;    // compared loci at which they share no allele
    bool consistent = false;  // failing at no more than K loci, with at least M compared
    PairScore score;          // lod_parent_offspring is the duo's lod, most_likely its class
};

// "passes", "fails at 1 locus", "fails at N loci", or "untestable" with
// fewer than M loci compared; empty when not tested.
std::string duo_verdict_text(const ParentCheck& check, const RelationOptions& options);

// The verdict of a claim, the first that holds:
// - not_in_data: a value names no clone, or more than one (not of one group),
//   or no offspring is named;
// - untestable: no parent named, or fewer than M loci compared;
// - excluded: a claimed parent is the offspring itself (or a synonym of it);
// - confirmed: the offspring's best pair is the claimed pair, with strict or
//   relaxed confidence; with one parent named, the best single parent is
//   that parent, or the best pair holds it, with the confidence of its kind;
// - consistent: failing at no more than K loci (M compared, as above);
// - one_parent_consistent: two parents named, one of them alone consistent
//   as a duo;
// - excluded: otherwise.
enum class ClaimVerdict { confirmed, consistent, one_parent_consistent, excluded, untestable, not_in_data };

// "confirmed", "consistent", "one parent consistent", "excluded",
// "untestable", "not in the data".
const char* claim_verdict_text(ClaimVerdict verdict);

// The critical deltas of the assignment's confidence, by kind and level.
struct ConfidenceDeltas {
    double pair_strict = std::numeric_limits<double>::infinity();
    double pair_relaxed = std::numeric_limits<double>::infinity();
    double single_strict = std::numeric_limits<double>::infinity();
    double single_relaxed = std::numeric_limits<double>::infinity();
};

// Read from the rows of a simulation by kind ("pair", "single") and level
// (0.95 strict, 0.80 relaxed); Inf for a row that is missing.
ConfidenceDeltas confidence_deltas(const SimulationResult& result);

// The result of one claim. Clones are data-file positions, -1 for none.
struct ClaimResult {
    PedigreeClaim claim;
    ClaimedClone offspring;
    ClaimedClone parent1;
    ClaimedClone parent2;
    // The claim's own test: the trio, or the duo when one parent is named.
    // Genotypes are those of the clones as named.
    LocusMask compared = 0;
    std::vector<FailingLocus> failing;  // ascending loci, with their causes
    // Each failing locus as allele sizes, "L3: 104/104 x 100/102 -> 102/102"
    // (parent 1 x parent 2 -> offspring; "L3: 104/104 -> 102/102" for one
    // parent), separated by "; ".
    std::string failing_genotypes;
    double lod = std::numeric_limits<double>::quiet_NaN();  // trio_lod, or the duo's lod
    // Power: the expected number of unrelated parent pairs (single parents)
    // of the folded collection that fit the offspring failing at no more
    // loci than the claim. NaN for a claim not tested.
    double expected_unrelated = std::numeric_limits<double>::quiet_NaN();
    ParentCheck parent1_check;
    ParentCheck parent2_check;
    ClaimVerdict verdict = ClaimVerdict::not_in_data;
    // The offspring fits better as a parent of a claimed parent. Two
    // parents: one of them passes as the offspring of the claimed offspring
    // and the other parent (at most K failing, M passing, over the claim's
    // loci) with a higher lod than the claim. One parent: a duo's genotypes
    // say nothing of direction, so the assignments do: the parent's names the
    // claimed offspring as a parent, the offspring's does not name it.
    bool reversed = false;
    // The best pair of the offspring's assignment, NaN lod and -1 parents
    // without one.
    int best_parent1 = -1;
    int best_parent2 = -1;
    double best_lod = std::numeric_limits<double>::quiet_NaN();
    Confidence best_confidence = Confidence::none;
    // When the best pair shares one parent with the claim: the claimed
    // parent (1 or 2) it puts another clone in place of (an unknown or
    // unfound parent included), and that clone. 0 and -1 otherwise.
    int replaced = 0;
    int replacement = -1;
    // A strict best pair other than the claimed pair; with one parent named,
    // a strict best pair without it, or with no pair that holds it a strict
    // best single parent other than it; with none named, any strict best
    // pair. Never for a claim not in the data or with fewer than M loci.
    bool better_found = false;
    std::vector<std::string> notes;  // synonyms, near-identical partners, self claims, ambiguity
};

// What a value of the file could not name: never a stop, the claim goes on
// with its verdict.
struct ClaimFinding {
    int line = 0;
    std::string column;  // "offspring", "parent1" or "parent2"
    std::string value;
    std::string what;
};

struct PedigreeCheck {
    std::vector<ClaimResult> rows;  // one per claim, in file order
    std::vector<ClaimFinding> findings;
};

// What the check needs of the run. A synonym of a claimed clone, and a
// clone near-identical to it (a pair of `pairs`), count as that clone where
// the claim is set beside the assignment.
struct ClaimInputs {
    const GenotypeData& data;  // the whole collection
    const std::vector<SynonymGroup>& groups;
    const std::vector<IdentityPair>& pairs;  // near-identical pairs of the whole collection
    const FoldedCollection& folded;
    const std::vector<Assignment>& assignments;  // per clone of the folded collection
    ConfidenceDeltas confidence;
    RelationOptions options;  // K, M, threads
    double error_rate = 0.01;
};

PedigreeCheck check_claims(const std::vector<PedigreeClaim>& claims, const ClaimInputs& inputs);

}  // namespace morvanti
