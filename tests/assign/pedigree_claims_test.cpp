/*
 * Tests how a pedigree file is read into claims, how claimed names are matched to clones, and how
 * claims are judged against the genotypes and the parentage assignment. The claim tests build a
 * Collection with prepared, set or compute its assignments where they need some, and pass it to
 * check_claims through checked. Two countings of clones are in play: claims and results use
 * positions in the full data, assignments use positions in the folded data, and folded_of leads
 * from the first to the second. Expected values are worked out by hand on small families first; a
 * simulated collection with planted true and wrong claims comes last.
 */
#include "assign/pedigree_claims.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "relations/near_identity.h"
#include "relations/relation_fixture.h"
#include "relations/synonym_folding.h"
#include "stats/allele_frequencies.h"
#include "support/simulated_collection.h"

namespace morvanti::testing {
namespace {

std::string fixture(const char* name) { return std::string(MORVANTI_TEST_DIR) + "/pedigree_claims/" + name; }

// A collection as the run leaves it for the claims: near pairs, synonym
// groups, folding; assignments as a test sets them.
struct Collection {
    std::unique_ptr<GenotypeData> data;
    RelationOptions options;
    std::vector<IdentityPair> pairs;
    std::vector<SynonymGroup> groups;
    // folded.original gives, for each folded clone, its position in the full data.
    FoldedCollection folded;
    // Indexed by folded clone, not by position in the full data; prepared gives it one empty entry
    // for each folded clone.
    std::vector<Assignment> assignments;

    // Searches folded.original for a position of the full data. A clone that is not listed there
    // gives the length of the list, one past the last folded clone, so the result may index
    // assignments only for clones that the folding kept.
    int folded_of(int clone) const {
        const auto at = std::find(folded.original.begin(), folded.original.end(), clone);
        return static_cast<int>(at - folded.original.begin());
    }
    // Compares the stored name exactly, with any '*' or line end it holds. The first clone wins
    // where two share a name, and -1 means that none has it.
    int position_of(const std::string& name) const {
        for (int c = 0; c < data->clone_count; ++c)
            if (data->clones[static_cast<std::size_t>(c)].name == name) return c;
        return -1;
    }
};

// Takes over the data and runs the steps in the one order they allow: the pairs need the options,
// the groups come from the pairs, the folding from the groups, and the assignments can be sized
// only once the number of folded clones is known. The assignments stay empty, so a claim is judged
// by genotypes alone until a test fills them.
Collection prepared(std::unique_ptr<GenotypeData> data, int mismatches, int min_loci) {
    Collection collection;
    collection.data = std::move(data);
    collection.options.mismatches = mismatches;
    collection.options.min_loci = min_loci;
    collection.options.threads = 2;
    collection.pairs = find_near_identical_pairs(*collection.data, collection.options);
    collection.groups = synonym_groups(collection.pairs);
    collection.folded = fold_synonyms(*collection.data, collection.groups);
    collection.assignments.resize(static_cast<std::size_t>(collection.folded.data->clone_count));
    return collection;
}

// The default error rate equals E below, and the hand-worked lods hold only while the two agree.
// Default deltas serve the tests that leave the assignments empty.
PedigreeCheck checked(const Collection& collection, const std::vector<PedigreeClaim>& claims,
                      const ConfidenceDeltas& deltas = {}, double error_rate = 0.01) {
    return check_claims(claims, {*collection.data, collection.groups, collection.pairs, collection.folded,
                                 collection.assignments, deltas, collection.options, error_rate});
}

// Names the first clones in order and leaves any beyond the list as they are; the list must not be
// longer than the clones held.
void name_clones(GenotypeData& data, const std::vector<std::string>& names) {
    for (std::size_t c = 0; c < names.size(); ++c) data.clones[c].name = names[c];
}

// ---------------------------------------------------------------- the file

TEST(PedigreeFile, UnusableFileGivesOneLineNamingTheFileAndWhatIsWrong) {
    struct Case {
        const char* file;
        // What follows the path in the message; the test puts the path in front, so the whole
        // error is compared.
        const char* says;
    };
    const Case cases[] = {
        {"empty.tsv", ": the file is empty"},
        {"blank_lines.tsv", ": the file is empty"},
        {"no_header.csv", ": no header naming the columns offspring, parent1 and parent2"},
        {"unknown_columns.tsv", ": the header names no column parent1 and no column parent2"},
        {"column_twice.tsv", ": the header names the column parent1 twice"},
        {"no_such_file.tsv", ": cannot be opened"},
        {"", ": cannot be read"},  // the fixture folder itself
    };
    for (const Case& c : cases) {
        // The entry without a file name is run on the folder MORVANTI_TEST_DIR. A folder exists
        // but gives no text, which has to be told apart from a file that cannot be opened.
        const std::string path = c.file[0] != '\0' ? fixture(c.file) : std::string(MORVANTI_TEST_DIR);
        const PedigreeReading reading = read_pedigree_file(path);
        EXPECT_EQ(reading.error, path + c.says) << c.file;
        EXPECT_TRUE(reading.claims.empty()) << c.file;
        EXPECT_EQ(reading.error.find('\n'), std::string::npos) << c.file;
    }
}

TEST(PedigreeFile, ColumnsFoundByNameWhateverTheirPlaceCaseBlanksMarkAndLineEnds) {
    struct Row {
        // Line of the file counted from 1 with the header and skipped lines included: layout.csv
        // gives its claims at 3, 5 and 6, so that a finding can point to the place in the file.
        int line;
        const char* offspring;
        const char* parent1;
        const char* parent2;
    };
    struct Case {
        const char* file;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        // Byte order mark, CR LF, blank and empty-valued lines skipped,
        // quoted fields with the delimiter and quotes in them, short lines.
        {"layout.csv", {{3, "O", "A", "B"}, {5, "Name, with \"quotes\"", "A", ""}, {6, "O", "", ""}}},
        // Tabs: a comma is part of a value.
        {"tabs.tsv", {{2, "O", "A", ""}}},
    };
    for (const Case& c : cases) {
        const PedigreeReading reading = read_pedigree_file(fixture(c.file));
        EXPECT_EQ(reading.error, "") << c.file;
        // Stops the test on a wrong count, because the loop below reads claims by the index of the
        // expected rows.
        ASSERT_EQ(reading.claims.size(), c.rows.size()) << c.file;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            const PedigreeClaim& claim = reading.claims[i];
            EXPECT_EQ(claim.line, c.rows[i].line) << c.file << " row " << i;
            EXPECT_EQ(claim.offspring, c.rows[i].offspring) << c.file << " row " << i;
            EXPECT_EQ(claim.parent1, c.rows[i].parent1) << c.file << " row " << i;
            EXPECT_EQ(claim.parent2, c.rows[i].parent2) << c.file << " row " << i;
        }
    }
}

// ------------------------------------------------------- names and numbers

TEST(ClaimNames, NameAsReadThenWholeNumberEmptyUnknown) {
    auto data = std::make_unique<GenotypeData>();
    const std::vector<std::string> names = {"S1", "S2*", "Twin", "Twin", "12", "X", "Y", "Z\n"};
    data->clone_count = static_cast<int>(names.size());
    name_clones(*data, names);
    // Marks the '*' in the stored name "S2*" as the sign of an incomplete clone and not a part of
    // the name, which is why the value S2 finds it and S2* does not.
    data->clones[1].incomplete = 1;
    // Numbers differ from positions on purpose: the clone named "12" has number 40 while Y has
    // number 12, so the value 12 tells whether names are tried before numbers. Number 7 belongs to
    // X at position 5, which both 7 and +007 must find.
    const int numbers[] = {1, 2, 3, 4, 40, 7, 12, 8};
    for (std::size_t c = 0; c < names.size(); ++c) data->clones[c].number = numbers[c];
    const CloneNames index = index_clone_names(*data);
    struct Case {
        const char* value;
        CloneMatch match;
        std::vector<int> matches;
    };
    const Case cases[] = {
        {"S1", CloneMatch::by_name, {0}},
        {" S2 ", CloneMatch::by_name, {1}},  // trimmed, the '*' of an incomplete clone left out
        {"S2*", CloneMatch::no_match, {}},
        {"s1", CloneMatch::no_match, {}},  // case kept
        {"Twin", CloneMatch::ambiguous, {2, 3}},
        {"12", CloneMatch::by_name, {4}},  // a name before the number of clone Y
        {"7", CloneMatch::by_number, {5}},
        {"+007", CloneMatch::by_number, {5}},
        {"7.0", CloneMatch::no_match, {}},
        {"99", CloneMatch::no_match, {}},
        {"99999999999", CloneMatch::no_match, {}},
        {"Z", CloneMatch::by_name, {7}},  // a name that kept its line end
        {"  ", CloneMatch::unknown, {}},
    };
    for (const Case& c : cases) {
        const ClaimedClone clone = match_clone(index, c.value);
        EXPECT_EQ(clone.match, c.match) << c.value;
        EXPECT_EQ(clone.matches, c.matches) << c.value;
        // A position is given only for exactly one match. Twin matches clones 2 and 3, so both are
        // listed and the position stays -1, as it does for no match.
        EXPECT_EQ(clone.position, c.matches.size() == 1 ? c.matches[0] : -1) << c.value;
    }
}

// ------------------------------------------------- a claim worked by hand

// Allele sizes by locus. O is the offspring of A and B but at L3, where A and
// O are homozygous for different alleles; U completes the frequencies:
// L1 100, 102, 104, 106 each 1/4; L2 200 3/8, 202 2/8, 204 3/8; L3 100 2/8,
// 102 3/8, 104 3/8.
std::unique_ptr<GenotypeData> worked_data() {
    auto data = coded_data(3, {
                                  {{100, 102}, {200, 200}, {104, 104}},  // A
                                  {{104, 106}, {202, 204}, {100, 102}},  // B
                                  {{100, 104}, {200, 202}, {102, 102}},  // O
                                  {{102, 106}, {204, 204}, {100, 104}},  // U
                              });
    name_clones(*data, {"A", "B", "O", "U"});
    return data;
}

// Chance that a genotype is mistyped, taken as the same for each clone and locus.
constexpr double E = 0.01;
constexpr double KEPT = 1 - E;  // a genotype typed right

// Likelihood ratio of the trio against an unrelated offspring at one locus. KEPT^3 weighs the case
// of three right genotypes, E * KEPT^2 that of one mistyped parent, where the other parent alone
// explains O, and the rest the cases in which O is as likely as by chance. With t1_sum counted for
// two parents the weights sum to 1: 0.970299 + 0.019602 + 0.010099. The last part keeps the ratio
// above zero at a failing locus, so its logarithm is finite.
double trio_ratio(double t2, double t1_sum, double p) {
    return KEPT * KEPT * KEPT * t2 / p + E * KEPT * KEPT * t1_sum / p + E + E * E * KEPT;
}
// The same for one parent: both genotypes right with weight KEPT^2 = 0.9801, else chance with
// 0.0199. For t1 = 0 the ratio is 0.0199, which is 2E - E^2.
double duo_ratio(double t1, double p) { return KEPT * KEPT * t1 / p + 1 - KEPT * KEPT; }

TEST(ClaimWorkedByHand, TrioLodFailingLocusCauseGenotypesAndPower) {
    // One mismatch is allowed and two shared loci are needed, so the trio may fail at L3 and still
    // pass.
    const Collection collection = prepared(worked_data(), 1, 2);
    const PedigreeCheck check = checked(collection, {{2, "O", "A", "B"}, {3, "O", "B", ""}, {4, "O", "", "A"}});
    ASSERT_EQ(check.rows.size(), 3u);
    EXPECT_TRUE(check.findings.empty());

    // (o; m, f): T2, T1(o | m) + T1(o | f), P(o) per locus.
    const ClaimResult& trio = check.rows[0];
    // At L1, O is 100/104: A 100/102 and B 104/106 give it with 1/2 * 1/2 = 0.25; A alone with 1/2
    // * 1/4 = 0.125 and B alone likewise; chance gives 2 * 1/4 * 1/4 = 0.125. At L3, A cannot give
    // 102, so T2 and its T1 are 0 and only B's 1/2 * 3/8 = 0.1875 remains, against 3/8 * 3/8 =
    // 9/64.
    const double trio_lod = std::log(trio_ratio(0.25, 0.125 + 0.125, 0.125)) +
                            std::log(trio_ratio(0.5, 0.25 + 0.1875, 0.1875)) +
                            std::log(trio_ratio(0.0, 0.0 + 0.1875, 9.0 / 64));
    EXPECT_NEAR(trio.lod, trio_lod, 1e-12);
    // One bit for each locus compared: 1 + 2 + 4 for L1 to L3.
    EXPECT_EQ(trio.compared, LocusMask{7});
    ASSERT_EQ(trio.failing.size(), 1u);
    // Loci are counted from 0, so 2 is the locus written L3 in the text below.
    EXPECT_EQ(trio.failing[0].locus, 2);
    // A reads 104/104 and O 102/102. If A carried an allele that does not show and passed it on, O
    // would show only the 102 from B; two different homozygotes are what leaves room for this
    // cause.
    EXPECT_EQ(trio.failing[0].cause, FailureCause::null_allele);
    EXPECT_EQ(trio.failing_genotypes, "L3: 104/104 x 100/102 -> 102/102");
    EXPECT_EQ(trio.verdict, ClaimVerdict::consistent);  // one failing locus of three, K = 1
    EXPECT_FALSE(trio.reversed);
    // Parent pairs fit O at a locus with q_c^2 (c = d), else 2 q_c q_d - (2 p_c p_d)^2,
    // q = 1 - (1 - p)^2; the three pairs of A, B, U compare all loci and may fail one.
    const double fit[] = {2 * 0.4375 * 0.4375 - 0.125 * 0.125, 2 * (39.0 / 64) * (28.0 / 64) - 0.1875 * 0.1875,
                          (39.0 / 64) * (39.0 / 64)};
    // Chance that no locus fails plus the chances that exactly one of the three does. With fits of
    // about 0.367, 0.498 and 0.371 this is about 0.368, so about 1.1 of the three pairs would pass
    // by chance: a pass on so few loci says little.
    const double at_most_one = fit[0] * fit[1] * fit[2] + (1 - fit[0]) * fit[1] * fit[2] +
                               fit[0] * (1 - fit[1]) * fit[2] + fit[0] * fit[1] * (1 - fit[2]);
    EXPECT_NEAR(trio.expected_unrelated, 3 * at_most_one, 1e-12);

    // Each parent alone: A fails at L3 (2E - E^2 there), B passes.
    EXPECT_EQ(duo_verdict_text(trio.parent1_check, collection.options), "fails at 1 locus");
    // One failing locus is named in the text, yet the parent still counts as consistent because
    // one mismatch is allowed.
    EXPECT_TRUE(trio.parent1_check.consistent);
    EXPECT_NEAR(trio.parent1_check.score.lod_parent_offspring,
                std::log(duo_ratio(0.125, 0.125)) + std::log(duo_ratio(0.25, 0.1875)) + std::log(2 * E - E * E), 1e-12);
    EXPECT_EQ(duo_verdict_text(trio.parent2_check, collection.options), "passes");
    EXPECT_EQ(trio.parent2_check.score.most_likely, Relationship::parent_offspring);

    // One parent: the duo, its lod and the expected single parents
    // (1 - (1 - p_c - p_d)^2, or q_c) over the three other clones.
    const ClaimResult& duo = check.rows[1];
    // B shares an allele with O at each locus. At L1 and L2 the chance of O given B equals its
    // chance at random, so both ratios are 1 and only L3, with 0.1875 against 9/64, adds to the
    // lod.
    const double duo_lod =
        std::log(duo_ratio(0.125, 0.125)) + std::log(duo_ratio(0.1875, 0.1875)) + std::log(duo_ratio(0.1875, 9.0 / 64));
    EXPECT_NEAR(duo.lod, duo_lod, 1e-12);
    EXPECT_TRUE(duo.failing.empty());
    EXPECT_EQ(duo.verdict, ClaimVerdict::consistent);
    // Unlike the trio's figure this one leaves no room for a failing locus, as the duo has none.
    // The factors are 1 - (1/2)^2 = 0.75 at L1, 1 - (3/8)^2 = 55/64 at L2 and 39/64 at L3, about
    // 1.18 over A, B and U.
    EXPECT_NEAR(duo.expected_unrelated, 3 * 0.75 * (55.0 / 64) * (39.0 / 64), 1e-12);

    // Parent 2 alone: a duo failing where both are homozygous.
    const ClaimResult& second = check.rows[2];
    EXPECT_EQ(second.failing_genotypes, "L3: 104/104 -> 102/102");
    ASSERT_EQ(second.failing.size(), 1u);
    EXPECT_EQ(second.failing[0].cause, FailureCause::null_allele);
    // A parent left open has no genotype to compare, so its own check is marked as not run instead
    // of failed.
    EXPECT_FALSE(second.parent1_check.tested);
    EXPECT_EQ(duo_verdict_text(second.parent1_check, collection.options), "");
}

TEST(ClaimWorkedByHand, VerdictsOfTooFewLociOfAnOffspringAsParentAndOfNoParent) {
    // Same genotypes under two limits: with no mismatch allowed, the failure at L3 is enough to
    // drop A.
    const Collection k0 = prepared(worked_data(), 0, 2);
    const Collection k1 = prepared(worked_data(), 1, 2);
    // A's L1 and L2 missing: one locus left with O.
    auto sparse = worked_data();
    sparse->clones[0].alleles[0] = {MISSING_ALLELE, MISSING_ALLELE};
    sparse->clones[0].alleles[1] = {MISSING_ALLELE, MISSING_ALLELE};
    // Two loci are required, but A and O now share only L3. That makes the claims with A
    // untestable, even the trio whose other parent B shares three loci with O.
    const Collection few = prepared(std::move(sparse), 0, 2);
    struct Case {
        const Collection* collection;
        PedigreeClaim claim;
        ClaimVerdict verdict;
        bool reversed;
    };
    // In the claim A of O x B, A fails at L1, L2 and L3, but O alone fits A at all but L3, hence
    // one parent consistent. Turned round, O of A x B fails at L3 only, so the claim is reported
    // as reversed. Naming O as its own parent is excluded, although its genotypes match themselves
    // at each locus.
    const Case cases[] = {
        {&k0, {2, "O", "A", "B"}, ClaimVerdict::one_parent_consistent, false},  // B alone passes
        // O is the offspring of A and B: the claim turned round fits better.
        {&k1, {3, "A", "O", "B"}, ClaimVerdict::one_parent_consistent, true},
        {&k1, {4, "O", "U", ""}, ClaimVerdict::excluded, false},
        {&k1, {5, "O", "", ""}, ClaimVerdict::untestable, false},
        {&k1, {6, "O", "O", "B"}, ClaimVerdict::excluded, false},
        {&few, {7, "O", "A", "B"}, ClaimVerdict::untestable, false},
        {&few, {8, "O", "A", ""}, ClaimVerdict::untestable, false},
    };
    for (const Case& c : cases) {
        const PedigreeCheck check = checked(*c.collection, {c.claim});
        ASSERT_EQ(check.rows.size(), 1u);
        EXPECT_EQ(check.rows[0].verdict, c.verdict) << "line " << c.claim.line;
        EXPECT_EQ(check.rows[0].reversed, c.reversed) << "line " << c.claim.line;
        if (c.verdict == ClaimVerdict::untestable) {
            // Without a test there is no chance figure; NaN keeps that apart from an expectation
            // of 0.
            EXPECT_TRUE(std::isnan(check.rows[0].expected_unrelated)) << "line " << c.claim.line;
        }
    }
}

// ------------------------------------------- the claim beside the assignment

// O is the offspring of A and B (failing at L3); As is a synonym of A, An
// differs from A at L4 only.
std::unique_ptr<GenotypeData> family_data() {
    // The first three loci repeat the family worked by hand above; L4 is added so that An can
    // differ from A within the one mismatch allowed.
    const std::vector<AllelePair> a = {{100, 102}, {200, 200}, {104, 104}, {300, 302}};
    std::vector<AllelePair> near = a;
    near[3] = {300, 300};
    auto data = coded_data(4, {
                                  a,
                                  {{104, 106}, {202, 204}, {100, 102}, {304, 306}},  // B
                                  {{100, 104}, {200, 202}, {102, 102}, {302, 304}},  // O
                                  {{100, 100}, {200, 202}, {100, 104}, {300, 306}},  // U
                                  {{106, 106}, {202, 202}, {104, 106}, {306, 306}},  // V
                                  a,                                                 // As
                                  near,                                              // An
                              });
    name_clones(*data, {"A", "B", "O", "U", "V", "As", "An"});
    return data;
}

TEST(ClaimAndAssignment, ConfirmedReplacedOrBetterFoundByTheBestPairAndItsConfidence) {
    // The cases share this collection and overwrite its assignments one after another; pairs,
    // groups and folding stay the same.
    Collection collection = prepared(family_data(), 1, 2);
    ASSERT_EQ(collection.groups.size(), 1u);  // A and As
    // Both halves hold 3 and 1, so a delta is graded alike whichever half is read: 5 is strict, 2
    // relaxed and 0.5 neither.
    const ConfidenceDeltas deltas{3.0, 1.0, 3.0, 1.0};
    const auto folded = [&](const char* name) { return collection.folded_of(collection.position_of(name)); };
    struct Case {
        PedigreeClaim claim;
        const char* best1;
        const char* best2;
        double delta;  // 5 strict, 2 relaxed, 0.5 none
        ClaimVerdict verdict;
        // 0 for none, else 1 or 2 for the parent of the claim that the best pair replaces or,
        // where it was left open, fills in: the claim O of B alone expects 2 with A.
        int replaced;
        const char* replacement;
        bool better_found;
        bool reversed;
        const char* note;  // a part of a note, or ""
    };
    const Case cases[] = {
        {{2, "O", "A", "B"}, "A", "B", 5, ClaimVerdict::confirmed, 0, "", false, false, ""},
        {{3, "O", "B", "A"}, "A", "B", 2, ClaimVerdict::confirmed, 0, "", false, false, ""},
        {{4, "O", "A", "B"}, "A", "B", 0.5, ClaimVerdict::consistent, 0, "", false, false, ""},
        {{5, "O", "A", "U"}, "A", "B", 5, ClaimVerdict::one_parent_consistent, 2, "B", true, false, ""},
        {{6, "O", "U", "B"}, "A", "B", 2, ClaimVerdict::one_parent_consistent, 1, "A", false, false, ""},
        {{7, "O", "U", "V"}, "A", "B", 5, ClaimVerdict::excluded, 0, "", true, false, ""},
        {{8, "O", "As", "B"}, "A", "B", 5, ClaimVerdict::confirmed, 0, "", false, false, "counts as A"},
        {{9, "O", "A", "B"}, "An", "B", 5, ClaimVerdict::confirmed, 0, "", false, false, "near-identical"},
        {{10, "O", "B", ""}, "A", "B", 5, ClaimVerdict::confirmed, 2, "A", false, false, ""},
        {{11, "O", "", "U"}, "A", "B", 5, ClaimVerdict::excluded, 0, "", true, false, ""},
        {{12, "O", "Nobody", "B"}, "A", "B", 5, ClaimVerdict::not_in_data, 1, "A", false, false, "names no clone"},
        // O's assignment names B as a parent, B's names nobody: B fits
        // better as O's parent than as its offspring.
        {{13, "B", "O", ""}, nullptr, nullptr, 0, ClaimVerdict::consistent, 0, "", false, true, ""},
    };
    for (const Case& c : cases) {
        // Clears what the case before has set, else its best pair would also count for this claim.
        std::fill(collection.assignments.begin(), collection.assignments.end(), Assignment{});
        if (c.best1 != nullptr) {
            PairChoice& pair = collection.assignments[static_cast<std::size_t>(folded("O"))].pair;
            // The pair is stored with the smaller folded position first, whatever order the claim
            // gives its parents in.
            pair.parent1 = std::min(folded(c.best1), folded(c.best2));
            pair.parent2 = std::max(folded(c.best1), folded(c.best2));
            pair.lod = 4;
            pair.delta = c.delta;
            pair.assigned = true;
        }
        // The claim is about B, but the assignment belongs to O: it names A and B as the parents
        // of O while B has none of its own.
        if (c.reversed) {
            PairChoice& pair = collection.assignments[static_cast<std::size_t>(folded("O"))].pair;
            pair = {std::min(folded("A"), folded("B")), std::max(folded("A"), folded("B")), 4, 5};
            pair.assigned = true;
        }
        const PedigreeCheck check = checked(collection, {c.claim}, deltas);
        ASSERT_EQ(check.rows.size(), 1u);
        const ClaimResult& row = check.rows[0];
        const int line = c.claim.line;
        EXPECT_EQ(row.verdict, c.verdict) << "line " << line;
        EXPECT_EQ(row.replaced, c.replaced) << "line " << line;
        // Results count in the full data again, so the replacement is compared with position_of,
        // not with folded.
        EXPECT_EQ(row.replacement, c.replaced != 0 ? collection.position_of(c.replacement) : -1) << "line " << line;
        EXPECT_EQ(row.better_found, c.better_found) << "line " << line;
        EXPECT_EQ(row.reversed, c.reversed) << "line " << line;
        if (c.best1 != nullptr) {
            // Compared as an unordered pair through min and max, because the test fixes no order
            // for the two best parents.
            EXPECT_EQ(std::min(row.best_parent1, row.best_parent2),
                      std::min(collection.position_of(c.best1), collection.position_of(c.best2)))
                << "line " << line;
            EXPECT_EQ(row.best_confidence, c.delta >= 3   ? Confidence::strict
                                           : c.delta >= 1 ? Confidence::relaxed
                                                          : Confidence::none)
                << "line " << line;
        }
        std::string notes;
        // The separator keeps the end of one note and the start of the next from forming a match
        // together.
        for (const std::string& note : row.notes) notes += note + "|";
        EXPECT_NE(notes.find(c.note), std::string::npos) << "line " << line << ": " << notes;
    }
}

TEST(ClaimAndAssignment, AmbiguousOrUnknownNamesAreFindingsNotStops) {
    auto data = family_data();
    // Both Twins are different clones, U and V of the family, so the name stays ambiguous. The two
    // Sames are one synonym group, so either of them means the same clone and the name resolves to
    // position 0.
    name_clones(*data, {"Same", "B", "O", "Twin", "Twin", "Same", "An"});  // the Sames are synonyms
    const Collection collection = prepared(std::move(data), 1, 2);
    const PedigreeReading reading = read_pedigree_file(fixture("ambiguous_name.tsv"));
    ASSERT_EQ(reading.error, "");
    const PedigreeCheck check = checked(collection, reading.claims);
    ASSERT_EQ(check.rows.size(), 3u);
    EXPECT_EQ(check.rows[0].verdict, ClaimVerdict::not_in_data);
    EXPECT_EQ(check.rows[0].offspring.match, CloneMatch::ambiguous);
    EXPECT_EQ(check.rows[1].parent1.position, 0);  // one clone under two names of one group
    EXPECT_NE(check.rows[1].verdict, ClaimVerdict::not_in_data);
    EXPECT_EQ(check.rows[2].verdict, ClaimVerdict::not_in_data);
    ASSERT_EQ(check.findings.size(), 3u);
    EXPECT_EQ(check.findings[0].line, 2);
    EXPECT_EQ(check.findings[0].column, "offspring");
    EXPECT_EQ(check.findings[0].value, "Twin");
    // The text counts positions from 1, so indexes 3 and 4 appear as 4 and 5.
    EXPECT_EQ(check.findings[0].what, "names 2 clones by name (positions 4, 5)");
    EXPECT_EQ(check.findings[1].line, 2);
    EXPECT_EQ(check.findings[1].column, "parent1");  // "A" is no name here
    EXPECT_EQ(check.findings[2].line, 4);
    EXPECT_EQ(check.findings[2].what, "names no clone of the data file");
}

// --------------------------------------------- against simulated families

std::string name_of(const GenotypeData& data, int clone) {
    // Drops the mark of an incomplete clone, as a claim written with the '*' would match no clone.
    std::string name = data.clones[static_cast<std::size_t>(clone)].name;
    if (!name.empty() && name.back() == '*') name.pop_back();
    return name;
}

// Founders, families of two full sibs, and grandchildren of some families
// (a first offspring with another founder); a few offspring mistyped at one
// locus. Claims true and planted wrong, each with what is known of it.
TEST(ClaimsOfSimulatedFamilies, WrongParentsAreCaughtTrueOnesPass) {
    SimulationSettings settings;
    settings.founders = 80;
    settings.loci = 14;
    settings.alleles = 8;
    settings.families = 30;
    settings.offspring_per_family = 2;
    settings.missing = 0.02;
    SimulatedCollection simulated = simulate_collection(settings, 41);
    GenotypeData& data = *simulated.data;
    // Fixed seeds here and in simulate_collection give the same families and claims in each run.
    // Adding or moving a draw changes those after it.
    std::mt19937_64 random(5);
    // Draws again until the founder differs from both, so it needs at least three founders.
    // Founders are taken to be the first positions of the data.
    const auto founder_other_than = [&](int x, int y) {
        for (;;) {
            const int z = static_cast<int>(random() % static_cast<unsigned>(settings.founders));
            if (z != x && z != y) return z;
        }
    };
    struct Grandchild {
        int clone, parent, mate, parent_sib, grandparent;
    };
    std::vector<Grandchild> grandchildren;
    for (int f = 0; f < 10; ++f) {
        // A trio holds two parents and then the offspring. Families have two offspring, so family
        // f owns trios 2f and 2f + 1: family 3 has 6 and 7.
        const auto [x, y, a] = simulated.trios[static_cast<std::size_t>(2 * f)];
        const int sib = simulated.trios[static_cast<std::size_t>(2 * f + 1)][2];
        const int z = founder_other_than(x, y);
        // Appended behind the simulated clones, so the positions held in the trios stay right.
        const int g = data.clone_count++;
        CloneRecord& child = data.clones[static_cast<std::size_t>(g)];
        child.name = "G" + std::to_string(f + 1);
        child.number = g + 1;
        for (int k = 0; k < settings.loci; ++k) {
            const AllelePair& pa = data.clones[static_cast<std::size_t>(a)].alleles[static_cast<std::size_t>(k)];
            const AllelePair& pz = data.clones[static_cast<std::size_t>(z)].alleles[static_cast<std::size_t>(k)];
            AllelePair& pair = child.alleles[static_cast<std::size_t>(k)];
            // A locus missing in either parent is skipped in the child, which then counts as
            // incomplete and gets the '*' below.
            if (pa.first == MISSING_ALLELE || pz.first == MISSING_ALLELE) {
                child.incomplete = 1;
                continue;
            }
            // One allele at random from each parent. Braces fix the order of the two draws, a's
            // before z's.
            pair = {random() % 2 ? pa.first : pa.second, random() % 2 ? pz.first : pz.second};
            ++child.typed_loci;
        }
        if (child.incomplete == 1) child.name += '*';
        grandchildren.push_back({g, a, z, sib, x});
    }
    // The first offspring of families 10 to 14 mistyped at one locus, the
    // first at which the trio is typed: homozygous for an allele neither
    // parent has.
    std::vector<int> mistyped_at(static_cast<std::size_t>(data.clone_count), -1);
    // Families 10 to 14 lie apart from 0 to 9, which have the grandchildren, and from 15 on, which
    // carry the wrong and turned claims, so that a mistyped locus disturbs none of these.
    for (int f = 10; f < 15; ++f) {
        const auto [x, y, o] = simulated.trios[static_cast<std::size_t>(2 * f)];
        const auto typed = [&](int clone, std::size_t k) {
            return data.clones[static_cast<std::size_t>(clone)].alleles[k].first != MISSING_ALLELE;
        };
        std::size_t k = 0;
        while (k + 1 < static_cast<std::size_t>(settings.loci) && !(typed(x, k) && typed(y, k) && typed(o, k))) ++k;
        const AllelePair& px = data.clones[static_cast<std::size_t>(x)].alleles[k];
        const AllelePair& py = data.clones[static_cast<std::size_t>(y)].alleles[k];
        // Two parents carry at most four different alleles, which leaves others free among the
        // eight set for the simulation. The loop runs on after a hit, so the free allele with the
        // highest code stays.
        for (std::int32_t allele = 0; allele < data.loci[k].allele_count; ++allele)
            if (!carries(px, allele) && !carries(py, allele))
                data.clones[static_cast<std::size_t>(o)].alleles[k] = {allele, allele};
        mistyped_at[static_cast<std::size_t>(o)] = static_cast<int>(k);
    }
    // New clones and changed genotypes make the old counts stale. Counting comes first because the
    // frequencies are stored from the counts.
    count_allele_copies(data);
    for (int k = 0; k < settings.loci; ++k) store_allele_frequencies(data, k);

    // Ownership moves into the collection but the clones keep their positions, so trios,
    // grandchildren and mistyped_at still hold.
    Collection collection = prepared(std::move(simulated.data), 1, 7);
    const GenotypeData& whole = *collection.data;
    const AssignmentOptions assignment{E, 7, false};
    // Run on the folded data with the error rate and minimum of 7 loci that the claims are checked
    // with, and before checked, which reads the result.
    collection.assignments = assign_collection(*collection.folded.data, collection.folded.frequencies, assignment, 2);
    SimulationOptions simulation;
    simulation.simulations = 400;
    simulation.parents_sampled = 0.9;
    // One empty list for each folded clone.
    const std::vector<std::vector<int>> partners(static_cast<std::size_t>(collection.folded.data->clone_count));
    const ConfidenceDeltas deltas = confidence_deltas(simulate_assignments(
        *collection.folded.data, collection.folded.frequencies, partners, assignment, simulation, 2));

    enum class Kind { right, mistyped, wrong, turned };
    struct Planted {
        Kind kind;
        int offspring, parent1, parent2;  // -1: unknown
        // With -1 the true parent is not recorded, and the test of the replacement is passed over.
        int truth = -1;                   // for a wrong parent 2 (or 1, wrong_slot): the true parent
        int wrong_slot = 2;
    };
    std::vector<Planted> planted;
    for (int f = 0; f < settings.families; ++f) {
        for (int s = 0; s < 2; ++s) {
            const auto [x, y, o] = simulated.trios[static_cast<std::size_t>(2 * f + s)];
            const Kind kind = mistyped_at[static_cast<std::size_t>(o)] >= 0 ? Kind::mistyped : Kind::right;
            // Parents swap places in odd families, as a right claim must pass in either order.
            planted.push_back({kind, o, f % 2 ? y : x, f % 2 ? x : y});
            if (s == 1) planted.push_back({Kind::right, o, x, -1});
        }
        const auto [x, y, o] = simulated.trios[static_cast<std::size_t>(2 * f)];
        if (f >= 15 && f < 25) {
            planted.push_back({Kind::wrong, o, x, founder_other_than(x, y), y});  // a random founder
            planted.push_back({Kind::wrong, o, -1, founder_other_than(x, y)});
        }
        // A true parent is claimed as the offspring of its own child.
        if (f >= 25) planted.push_back({Kind::turned, x, o, y});
    }
    for (const Grandchild& g : grandchildren) {
        planted.push_back({Kind::right, g.clone, g.parent, g.mate});
        // Near relatives of the true parent share much of its genotype and are harder to tell from
        // it than a random founder.
        planted.push_back({Kind::wrong, g.clone, g.parent_sib, g.mate, g.parent, 1});   // a sib of the true parent
        planted.push_back({Kind::wrong, g.clone, g.grandparent, g.mate, g.parent, 1});  // the true parent's parent
    }
    std::vector<PedigreeClaim> claims;
    for (const Planted& p : planted) {
        const auto named = [&](int clone) { return clone >= 0 ? name_of(whole, clone) : std::string(); };
        // Lines start at 2, as under a header.
        claims.push_back({static_cast<int>(claims.size()) + 2, named(p.offspring), named(p.parent1), named(p.parent2)});
    }
    const PedigreeCheck check = checked(collection, claims, deltas);
    ASSERT_EQ(check.rows.size(), planted.size());
    EXPECT_TRUE(check.findings.empty());

    // right reaches 95: 55 trios without a mistyped locus, 30 claims with one parent and 10
    // grandchildren.
    int confirmed = 0, right = 0, replacements = 0;
    for (std::size_t i = 0; i < planted.size(); ++i) {
        const Planted& p = planted[i];
        const ClaimResult& row = check.rows[i];
        const std::string what = "line " + std::to_string(row.claim.line) + ": " + row.claim.offspring + " of " +
                                 row.claim.parent1 + " x " + row.claim.parent2 + ", " + claim_verdict_text(row.verdict);
        const bool passes = row.verdict == ClaimVerdict::confirmed || row.verdict == ClaimVerdict::consistent;
        switch (p.kind) {
            case Kind::right:
                ++right;
                confirmed += row.verdict == ClaimVerdict::confirmed ? 1 : 0;
                EXPECT_TRUE(passes) << what;
                EXPECT_TRUE(row.failing.empty()) << what;
                EXPECT_FALSE(row.better_found) << what;
                EXPECT_FALSE(row.reversed) << what;
                break;
            case Kind::mistyped:
                EXPECT_TRUE(passes) << what;
                ASSERT_EQ(row.failing.size(), 1u) << what;
                EXPECT_EQ(row.failing[0].locus, mistyped_at[static_cast<std::size_t>(p.offspring)]) << what;
                break;
            case Kind::wrong: {
                // A wrong parent can fit the genotypes, so a pass is accepted here as long as a
                // better pair is reported.
                EXPECT_TRUE(!passes || row.better_found) << what;
                // A best pair of the claim's right parent and the true one
                // names the true one in place of the wrong.
                const int kept = p.wrong_slot == 2 ? p.parent1 : p.parent2;
                // For a grandchild claimed from the sib of its parent, the wrong place is 1, the
                // mate is kept, and a best pair of mate and true parent must replace parent 1 by
                // the true one.
                const bool best_is_truth = p.truth >= 0 &&
                                           std::min(row.best_parent1, row.best_parent2) == std::min(kept, p.truth) &&
                                           std::max(row.best_parent1, row.best_parent2) == std::max(kept, p.truth);
                if (best_is_truth) {
                    ++replacements;
                    EXPECT_EQ(row.replaced, p.wrong_slot) << what;
                    EXPECT_EQ(row.replacement, p.truth) << what;
                }
                break;
            }
            case Kind::turned:
                EXPECT_TRUE(row.reversed) << what;
                break;
        }
    }
    // The assignment itself finds most true parents with confidence.
    EXPECT_GT(confirmed, right / 2);
    // The replacement is tested only where the assignment found the truth; this makes sure that it
    // was tested at least once.
    EXPECT_GT(replacements, 0);
}

}  // namespace
}  // namespace morvanti::testing
