/*
 * Turns a ReportContents into tab-separated text, with one writer per table that appends a header
 * row and then its data rows to a TextBuffer. A Row stands for one line: its calls add cells from
 * left to right and its destructor ends the line, so the order of the calls is the order of the
 * columns and must match the names given to header. Small helpers write fixed groups of cells and
 * keep to the same number of cells when there is nothing to show, so later columns stay in place.
 * Clone positions, loci and groups are held from 0 and written from 1, with NA for a negative
 * value. Candidates of the assignments are numbered in the folded collection instead, and are led
 * back through contents.folded.original before a clone is named.
 */
#include "report/tables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <vector>

#include "format/table_number.h"
#include "report/accession_rows.h"
#include "report/list_counts.h"
#include "relations/scoring.h"
#include "stats/allele_frequencies.h"
#include "stats/diversity_indices.h"
#include "stats/hardy_weinberg.h"

namespace morvanti {
namespace {

// Decimals of the fixed-point cells. Values that can span many orders of magnitude, such as
// chances and ratios, go through table_exponent instead and take no constant from here.
constexpr int FREQUENCY_DECIMALS = 6;
constexpr int SHARE_DECIMALS = 4;
constexpr int LOD_DECIMALS = 4;
// The diversity indices of a locus, as the statistics file writes them.
constexpr int INDEX_DECIMALS = 6;

// Dereferences contents.data without a check, so the data must be set before a writer that uses it
// runs.
const GenotypeData& data_of(const ReportContents& contents) { return *contents.data; }

// Writes the cells of one row, tabs between them.
class Row {
   public:
    explicit Row(TextBuffer& out) : out_(out) {}
    // Ending the line here rather than in a call means that a continue or return in the middle of
    // a writer still closes its row. A Row must go out of scope before the next one on the same
    // buffer starts, or the cells of two rows would share a line.
    ~Row() { out_.put('\n'); }
    // A copy would write a second line end when it is destroyed, leaving an empty line in the
    // table.
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    Row& text(std::string_view cell) {
        // The tab comes before a cell, not after it, so a row never ends in a tab unless its last
        // cell is empty.
        separate();
        out_.put(cell);
        return *this;
    }
    Row& number(long long value) {
        separate();
        out_.put_int(value);
        return *this;
    }
    // A position or line counted from 1, or NA for none (below 0).
    Row& position(int zero_based) {
        if (zero_based < 0) return text("NA");
        // Index 0 is written as 1 and index 11 as 12; -1 has already left as NA above.
        return number(zero_based + 1);
    }
    Row& flag(bool value) { return text(value ? "TRUE" : "FALSE"); }

   private:
    void separate() {
        if (started_) out_.put('\t');
        // Set by an empty cell too, so a row that starts with an empty cell still gets the tab
        // after it and keeps its column count.
        started_ = true;
    }
    TextBuffer& out_;
    bool started_ = false;
};

// Goes through Row so that the header has the same separators and line end as the data rows. The
// names are written as given, in the order given.
void header(TextBuffer& out, std::initializer_list<std::string_view> columns) {
    Row row(out);
    for (const std::string_view column : columns) row.text(column);
}

const CloneRecord& clone_at(const ReportContents& contents, int clone) {
    // No range check: the caller must pass an index from 0 up to the number of clones, and must
    // sort out the "none" value of -1 beforehand.
    return data_of(contents).clones[static_cast<std::size_t>(clone)];
}

std::string clone_name(const CloneRecord& clone) {
    std::string name = clone.name;
    // The mark of an incomplete clone is taken off the raw name, before cell_text changes it. The
    // test for an empty name is needed because pop_back on an empty string is undefined.
    if (clone.incomplete == 1 && !name.empty()) name.pop_back();
    return cell_text(name);
}

std::string locus_name(const ReportContents& contents, int locus) {
    // Like clone_at, this indexes without a check, so a caller with an optional locus has to test
    // it for a negative value first.
    return cell_text(data_of(contents).loci[static_cast<std::size_t>(locus)].name);
}

// The three columns that name a clone: position, number, name.
void clone_cells(Row& row, const ReportContents& contents, int clone) {
    const CloneRecord& record = clone_at(contents, clone);
    // Always three cells. Code that has no clone to name must write three cells in its place, as
    // folded_clone_cells and named_clone_cells do.
    row.position(clone).number(record.number).text(clone_name(record));
}

// The names of the loci of a mask, in locus order, commas between them.
std::string locus_list(const ReportContents& contents, LocusMask mask) {
    std::string text;
    for (int k = 0; k < data_of(contents).locus_count; ++k) {
        // Bit k of a mask stands for locus k, and the shift binds tighter than the bitwise and. A
        // mask of binary 101 gives the names of loci 0 and 2. Bits at or above locus_count are not
        // listed, so the name list agrees with count_of only for masks that stay below it.
        if ((mask >> k & 1U) == 0) continue;
        if (!text.empty()) text += ',';
        text += locus_name(contents, k);
    }
    return text;
}

int count_of(LocusMask mask) { return std::popcount(mask); }

// A synonym group's number (from 1), NA for a clone outside groups.
void group_cell(Row& row, int group) { row.position(group); }

void lod_cell(Row& row, double lod) { row.text(table_fixed(lod, LOD_DECIMALS)); }

// The relationship columns of a pair or duo: lod parent-offspring against
// unrelated, against full sibs and against half sibs, and the likeliest class.
void relationship_cells(Row& row, const PairScore& score) {
    lod_cell(row, score.lod_parent_offspring);
    // Both lods are measured against unrelated, so their difference weighs parent-offspring
    // directly against full sibs. With 5.2 and 3.0 the cell holds 2.2, in favour of
    // parent-offspring; a negative value favours full sibs. The next line does the same for half
    // sibs.
    lod_cell(row, score.lod_parent_offspring - score.lod_full_sibs);
    lod_cell(row, score.lod_parent_offspring - score.lod_half_sibs);
    row.text(relationship_text(score.most_likely));
}

// The false-discovery columns; NA without a permutation null.
void rate_cells(Row& row, const DiscoveryRate& rate, bool rated) {
    // Without permutations the rate fields carry no result, so they are not written as numbers.
    // Three NA cells stand for the three columns that the other branch fills.
    if (!rated) {
        row.text("NA").text("NA").text("NA");
        return;
    }
    row.text(table_exponent(rate.null_at_least)).text(table_exponent(rate.fdr)).flag(rate.fdr_bound);
}

// The cells of a pair or duo up to its listed loci: both clones, the loci
// compared, and the count and names of those that differ or fail.
void two_clone_cells(Row& row, const ReportContents& contents, int first, int second, LocusMask compared,
                     LocusMask listed) {
    clone_cells(row, contents, first);
    clone_cells(row, contents, second);
    // Together with the two clones this makes nine cells, which is why the headers of the pairs
    // and duos tables start with the same pattern of nine columns.
    row.number(count_of(compared)).number(count_of(listed)).text(locus_list(contents, listed));
}

}  // namespace

// Keeps a text from breaking the table: a tab inside it would start a new column and a line end
// would start a new row. One trailing line feed is dropped and the rest become blanks, so A, tab,
// B, line feed turns into A, blank, B. Length is otherwise kept, and an empty text stays empty.
std::string cell_text(const std::string& name) {
    std::string text = name;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return text;
}

void write_loci_table(const ReportContents& contents, TextBuffer& out) {
    header(out, {"locus", "name", "alleles", "allele_copies", "missing_share", "repeat_step", "pi_unrelated", "pi_sibs",
                 "non_exclusion_pair", "non_exclusion_single", "expected_heterozygosity", "observed_heterozygosity",
                 "null_allele_frequency", "exclusion_probability", "hw_genotypes", "hw_heterozygotes",
                 "hw_expected_heterozygotes", "hw_method", "hw_p", "hw_deficit"});
    const GenotypeData& data = data_of(contents);
    for (int k = 0; k < data.locus_count; ++k) {
        const auto at = static_cast<std::size_t>(k);
        const LocusTable& locus = data.loci[at];
        const double share = locus_missing_share(data, k);
        // Read without a bounds check, so contents.chances must have an entry for every locus.
        const LocusChances& chances = contents.chances[at];
        Row row(out);
        row.position(k).text(locus_name(contents, k)).number(locus.allele_count).number(locus.gene_count);
        row.text(table_fixed(share, SHARE_DECIMALS)).number(repeat_step(locus));
        row.text(table_exponent(chances.identity_unrelated)).text(table_exponent(chances.identity_sibs));
        row.text(table_exponent(chances.non_exclusion_pair)).text(table_exponent(chances.non_exclusion_single));
        // The list order is the column order: expected, observed, null allele, exclusion. A new
        // index needs its place both here and in the header.
        for (const double index : {expected_heterozygosity(data, k), observed_heterozygosity(data, k),
                                   null_allele_frequency(data, k), exclusion_probability(data, k)})
            row.text(table_fixed(index, INDEX_DECIMALS));
        // The test results may be fewer than the loci, or absent altogether. A locus without one
        // gets a default-constructed test, so its six columns are still filled.
        const HardyWeinbergTest test = at < contents.hardy_weinberg.size() ? contents.hardy_weinberg[at]
                                                                           : HardyWeinbergTest{};
        row.number(test.genotypes).number(test.heterozygotes).text(table_exponent(test.expected_heterozygotes));
        row.text(hardy_weinberg_method_text(test.method)).text(table_exponent(test.p_value)).flag(test.deficit);
    }
}

void write_alleles_table(const ReportContents& contents, TextBuffer& out) {
    header(out, {"locus", "locus_name", "size", "copies", "frequency", "upper_limit", "folded_frequency"});
    // Frequencies of the folded collection, where a synonym group counts once, shown beside those
    // of the whole collection.
    const FrequencyTable& folded = contents.folded.frequencies;
    const GenotypeData& data = data_of(contents);
    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
        for (int a = 0; a < locus.allele_count; ++a) {
            const auto at = static_cast<std::size_t>(a);
            Row row(out);
            row.position(k).text(locus_name(contents, k)).number(locus.allele_sizes[at]).number(locus.copy_counts[at]);
            row.text(table_fixed(locus.frequencies[at], FREQUENCY_DECIMALS));
            // The limit depends on the copies of this allele and on gene_count, the allele copies
            // of the whole locus, not on the rounded frequency in the cell before it.
            row.text(table_fixed(upper_confidence_limit(locus.copy_counts[at], locus.gene_count), FREQUENCY_DECIMALS));
            // An allele of the full collection can be missing from the folded table, so has is
            // asked before at. The columns rely on index a meaning the same allele in both tables.
            row.text(folded.has(k, a) ? table_fixed(folded.at(k, a), FREQUENCY_DECIMALS) : std::string("NA"));
        }
    }
}

void write_pairs_table(const ReportContents& contents, TextBuffer& out) {
    header(out, {"first_position", "first_number", "first_name", "second_position", "second_number", "second_name",
                 "compared_loci", "differing_loci", "differing_names", "synonyms_in_morvanti", "chance_unrelated",
                 "chance_sibs", "lod", "lod_po_fs", "lod_po_hs", "relationship"});
    for (const IdentityPair& pair : contents.pairs) {
        Row row(out);
        // Fills the first nine columns; the mask of differing loci gives both their count and
        // their names.
        two_clone_cells(row, contents, pair.first, pair.second, pair.compared, pair.differing);
        row.flag(pair.listed_as_synonyms);
        row.text(table_exponent(pair.chance_unrelated)).text(table_exponent(pair.chance_sibs));
        relationship_cells(row, pair.score);
    }
}

void write_groups_table(const ReportContents& contents, TextBuffer& out) {
    header(out, {"group", "size", "position", "number", "name"});
    int group = 0;
    for (const SynonymGroup& members : contents.groups) {
        // Counted before the rows are written, so the first group is 1. This matches group_cell,
        // which adds 1 to an index from 0, and lets the duos, trios and assignments tables be
        // joined to this one by group number.
        ++group;
        for (const int clone : members.clones) {
            Row row(out);
            // The group size is repeated on each of its rows, so one row can be read without
            // collecting the others.
            row.number(group).number(static_cast<long long>(members.clones.size()));
            clone_cells(row, contents, clone);
        }
    }
}

void write_duos_table(const ReportContents& contents, TextBuffer& out) {
    header(out, {"first_position", "first_number", "first_name", "second_position", "second_number", "second_name",
                 "compared_loci", "failing_loci", "failing_names", "ratio", "expected_parents_of_first",
                 "expected_parents_of_second", "first_group", "second_group", "lod", "lod_po_fs", "lod_po_hs",
                 "relationship", "null_at_least", "fdr", "fdr_bound"});
    // Whether the rates mean anything depends on the run, not on the single duo: with 0
    // permutations all rows have NA in the last three columns.
    const bool rated = contents.null.permutations > 0;
    for (const Duo& duo : contents.duos) {
        Row row(out);
        two_clone_cells(row, contents, duo.first, duo.second, duo.compared, duo.failing);
        row.text(table_exponent(duo.ratio));
        row.text(table_exponent(duo.expected_parents_of_first)).text(table_exponent(duo.expected_parents_of_second));
        group_cell(row, duo.first_group);
        group_cell(row, duo.second_group);
        relationship_cells(row, duo.score);
        rate_cells(row, duo.rate, rated);
    }
}

void write_trios_table(const ReportContents& contents, TextBuffer& out) {
    header(out, {"offspring_position",    "offspring_number",   "offspring_name",        "parent1_position",
                 "parent1_number",        "parent1_name",       "parent2_position",      "parent2_number",
                 "parent2_name",          "compared_loci",      "failing_loci",          "failing_names",
                 "failing_causes",        "in_parents_file",    "ratio_xxy_observed",    "ratio_1xx_observed",
                 "ratio_rel2x1_observed", "ratio_2xx_observed", "ratio_rel1x2_observed", "ratio_xxy_upper",
                 "ratio_1xx_upper",       "ratio_rel2x1_upper", "ratio_2xx_upper",       "ratio_rel1x2_upper",
                 "expected_parent_pairs", "offspring_group",  "parent1_group",         "parent2_group",
                 "lod",                   "direction",          "reciprocal",            "null_at_least",
                 "fdr",                   "fdr_bound"});
    const bool rated = contents.null.permutations > 0;
    // The trios are handed over one at a time by read_trios, over the full range from 0 to
    // trio_count. The Row is local to the callback, so each call ends its own line.
    read_trios(contents.trios, 0, trio_count(contents.trios), [&](const NearTrio& trio) {
        Row row(out);
        clone_cells(row, contents, trio.offspring);
        clone_cells(row, contents, trio.parent1);
        clone_cells(row, contents, trio.parent2);
        std::string names;
        std::string causes;
        // Names and causes grow in step, so the nth cause belongs to the nth name. Both follow the
        // order of trio.failing.
        for (const FailingLocus& failing : trio.failing) {
            if (!names.empty()) {
                names += ',';
                causes += ',';
            }
            names += locus_name(contents, failing.locus);
            causes += failure_cause_text(failing.cause);
        }
        row.number(count_of(trio.compared)).number(static_cast<long long>(trio.failing.size()));
        row.text(names).text(causes).flag(trio.in_parents_file);
        // The values have no names here, so observed.values and upper.values must each hold five
        // entries in the order of the header: xxy, 1xx, rel2x1, 2xx, rel1x2.
        for (const double value : trio.observed.values) row.text(table_exponent(value));
        for (const double value : trio.upper.values) row.text(table_exponent(value));
        row.text(table_exponent(trio.expected_pairs));
        group_cell(row, trio.offspring_group);
        group_cell(row, trio.parent1_group);
        group_cell(row, trio.parent2_group);
        lod_cell(row, trio.lod);
        row.text(trio.direction_open ? "open" : "certain").flag(trio.reciprocal);
        rate_cells(row, trio.rate, rated);
    });
}

void write_chance_table(const ReportContents& contents, TextBuffer& out) {
    const PermutationNull& null = contents.null;
    // The low and high points are shown from 100 permutations on. With 99 the table has seven
    // columns and with 100 it has nine, so a reader should go by the header and not by a fixed
    // count.
    const bool points = null.permutations >= 100;
    if (points) {
        header(out, {"list", "kind", "listed", "expected", "expected_se", "permutation_mean", "permutation_se",
                     "permutation_low", "permutation_high"});
    } else {
        header(out, {"list", "kind", "listed", "expected", "expected_se", "permutation_mean", "permutation_se"});
    }
    const RunChances& chances = contents.run_chances;
    const ListCounts counts = list_counts(contents);
    // One entry per output row, in output order. The last two members are references into
    // contents, so the estimates are not copied and contents has to outlive the array, which it
    // does within this call.
    const struct {
        const char* list;
        const char* kind;
        std::size_t listed;
        const ChanceEstimate& expected;
        const NullCount& permuted;
    } rows[] = {
        {"pairs", "exact", counts.pairs.exact, chances.pairs_exact, null.pairs_exact},
        {"pairs", "near", counts.pairs.listed, chances.pairs_near, null.pairs_near},
        {"duos", "exact", counts.duos.exact, chances.duos_exact, null.duos_exact},
        {"duos", "near", counts.duos.listed, chances.duos_near, null.duos_near},
        {"trios", "exact", counts.trios.exact, chances.trios_exact, null.trios_exact},
        {"trios", "near", counts.trios.listed, chances.trios_near, null.trios_near},
    };
    for (const auto& line : rows) {
        Row row(out);
        row.text(line.list).text(line.kind).number(static_cast<long long>(line.listed));
        row.text(table_exponent(line.expected.value)).text(table_exponent(line.expected.standard_error));
        // Leaving early cannot drop the low and high cells: with no permutations, points is false
        // and the header lacks those columns as well.
        if (null.permutations <= 0) {
            row.text("NA").text("NA");
            continue;
        }
        row.text(table_exponent(line.permuted.mean)).text(table_exponent(line.permuted.standard_error));
        if (points) row.text(table_exponent(line.permuted.low)).text(table_exponent(line.permuted.high));
    }
}

namespace {

// A clone of the folded collection (a candidate index beyond it is no clone
// of the data) by its three columns, NA and empty for none.
void folded_clone_cells(Row& row, const ReportContents& contents, int folded_clone) {
    // Maps a folded index to a position in the full data. With original holding 0, 3, 4, folded
    // clone 1 is the clone at index 3 and is written as position 4, while folded index 3 is past
    // the end and gives NA, NA and empty.
    const std::vector<int>& original = contents.folded.original;
    if (folded_clone < 0 || static_cast<std::size_t>(folded_clone) >= original.size()) {
        row.text("NA").text("NA").text("");
        return;
    }
    clone_cells(row, contents, original[static_cast<std::size_t>(folded_clone)]);
}

// Takes the lod form for known values. The flag comes from the caller because the value itself
// does not tell whether a candidate was found.
void value_cell(Row& row, double value, bool known) {
    if (!known) {
        row.text("NA");
        return;
    }
    lod_cell(row, value);
}

}  // namespace

void write_assignments_table(const ReportContents& contents, TextBuffer& out) {
    header(out, {"offspring_position", "offspring_number", "offspring_name", "offspring_group",
                 "pair_parent1_position", "pair_parent1_number", "pair_parent1_name", "pair_parent2_position",
                 "pair_parent2_number", "pair_parent2_name", "pair_compared_loci", "pair_lod", "pair_delta",
                 "pair_failing_loci", "pair_failing_names", "pair_failing_causes", "pair_confidence",
                 "single_parent_position", "single_parent_number", "single_parent_name", "single_compared_loci",
                 "single_lod", "single_delta", "single_failing_loci", "single_failing_names", "single_relationship",
                 "single_confidence", "reciprocal"});
    // Dereferenced before the loop, so the folded data must be set even when there are no
    // assignments.
    const GenotypeData& folded = *contents.folded.data;
    std::vector<int> steps;
    // The repeat step depends on the locus alone, so it is worked out once here and looked up by
    // locus for each failing locus below.
    for (int k = 0; k < folded.locus_count; ++k) steps.push_back(repeat_step(folded.loci[static_cast<std::size_t>(k)]));
    // Entry i of the assignments belongs to entry i of folded.original. Taking the shorter length
    // keeps both lookups in range, and an empty list of either leaves the header alone.
    const std::size_t count = std::min(contents.assignments.size(), contents.folded.original.size());
    for (std::size_t at = 0; at < count; ++at) {
        const Assignment& assignment = contents.assignments[at];
        const PairChoice& pair = assignment.pair;
        const SingleChoice& single = assignment.single;
        const int offspring = static_cast<int>(at);
        const int position = contents.folded.original[at];
        Row row(out);
        clone_cells(row, contents, position);
        // group_of is indexed by the position in the full data, not by the folded index at; mixing
        // the two would show the group of another clone.
        group_cell(row, contents.folded.group_of[static_cast<std::size_t>(position)]);

        // A pair can be known without being assigned. Its lod, delta and failing loci are then
        // still written, while the parent columns show NA because they are filled for an assigned
        // pair only.
        const bool pair_known = pair.parent1 >= 0;
        folded_clone_cells(row, contents, pair.assigned ? pair.parent1 : -1);
        folded_clone_cells(row, contents, pair.assigned ? pair.parent2 : -1);
        row.number(count_of(pair.compared));
        value_cell(row, pair.lod, pair_known);
        value_cell(row, pair.delta, pair_known);
        std::string causes;
        // Causes are worked out from the genotypes of both parents. A parent2 index at or past
        // clone_count has no record to read, so the causes stay empty while the count and names of
        // the failing loci are still written.
        if (pair_known && pair.parent2 < folded.clone_count) {
            const CloneRecord& x = folded.clones[static_cast<std::size_t>(pair.parent1)];
            const CloneRecord& y = folded.clones[static_cast<std::size_t>(pair.parent2)];
            const CloneRecord& o = folded.clones[at];
            // Visits the set bits from the lowest up; left & (left - 1) clears the lowest one. For
            // binary 1010 it takes locus 1, then locus 3, then stops. This is the order of
            // locus_list, so causes line up with names.
            for (LocusMask left = pair.failing; left != 0; left &= left - 1) {
                const auto k = static_cast<std::size_t>(std::countr_zero(left));
                if (!causes.empty()) causes += ',';
                causes += failure_cause_text(
                    failure_cause(folded.loci[k], steps[k], x.alleles[k], y.alleles[k], o.alleles[k]));
            }
        }
        row.number(count_of(pair.failing)).text(locus_list(contents, pair.failing)).text(causes);
        row.text(confidence_text(pair_confidence(contents, pair)));

        // As with the pair, known is weaker than assigned: lod, delta and relationship need a
        // candidate, the parent's name needs an assignment.
        const bool single_known = single.parent >= 0;
        // Worked out once, since both the relationship cell and the confidence below depend on it.
        const Relationship relationship = single_relationship(contents, offspring, single);
        folded_clone_cells(row, contents, single.assigned ? single.parent : -1);
        row.number(count_of(single.compared));
        value_cell(row, single.lod, single_known);
        value_cell(row, single.delta, single_known);
        row.number(count_of(single.failing)).text(locus_list(contents, single.failing));
        row.text(single_known ? relationship_text(relationship) : "NA");
        row.text(confidence_text(single_confidence(contents, single, relationship)));
        // TRUE when two clones are each assigned the other as single parent: offspring 2 with
        // parent 5, and 5 with parent 2. All indices here are folded ones. The range test has to
        // come before the lookups, as a candidate index may lie beyond the assignments.
        const bool reciprocal = single.assigned && single.parent >= 0 &&
                                static_cast<std::size_t>(single.parent) < contents.assignments.size() &&
                                contents.assignments[static_cast<std::size_t>(single.parent)].single.assigned &&
                                contents.assignments[static_cast<std::size_t>(single.parent)].single.parent == offspring;
        row.flag(reciprocal);
    }
}

void write_simulation_table(const ReportContents& contents, TextBuffer& out) {
    header(out, {"kind", "level", "critical_delta", "assigned_share", "correct_share"});
    // Without simulated rows the table consists of its header.
    for (const CriticalDelta& line : contents.simulation.rows) {
        Row row(out);
        row.text(line.kind).text(table_fixed(line.level, 2)).text(table_fixed(line.critical_delta, LOD_DECIMALS));
        row.text(table_fixed(line.assigned_share, SHARE_DECIMALS)).text(table_fixed(line.correct_share, SHARE_DECIMALS));
    }
}

namespace {

// A claimed clone: the value as written, the clone's position and name (NA
// and empty when it names none).
void claimed_cells(Row& row, const ClaimedClone& claimed) {
    // The value is text taken from the claim, so it is cleaned for the cell. The name follows from
    // the caller, which can look it up in contents.
    row.text(cell_text(claimed.value)).position(claimed.position);
}

}  // namespace

void write_claims_table(const ReportContents& contents, TextBuffer& out) {
    header(out, {"line",
                 "offspring_value",
                 "offspring_position",
                 "offspring_name",
                 "parent1_value",
                 "parent1_position",
                 "parent1_name",
                 "parent2_value",
                 "parent2_position",
                 "parent2_name",
                 "compared_loci",
                 "failing_loci",
                 "failing_names",
                 "failing_causes",
                 "failing_genotypes",
                 "lod",
                 "expected_unrelated",
                 "parent1_duo",
                 "parent1_relationship",
                 "parent2_duo",
                 "parent2_relationship",
                 "verdict",
                 "reversed",
                 "best_parent1_position",
                 "best_parent1_name",
                 "best_parent2_position",
                 "best_parent2_name",
                 "best_lod",
                 "best_confidence",
                 "replaced_parent",
                 "replacement_position",
                 "replacement_name",
                 "better_found",
                 "notes"});
    // Unlike clone_at, this accepts a position outside the data and gives an empty name, so it can
    // be used for claimed, best and replacement clones that may be absent.
    const auto name_of = [&](int position) {
        return position >= 0 && position < data_of(contents).clone_count ? clone_name(clone_at(contents, position))
                                                                         : std::string();
    };
    // Two cells per parent. An untested check has no meaningful score, so both become NA instead
    // of showing its unset values.
    const auto duo_cells = [&](Row& row, const ParentCheck& check) {
        row.text(check.tested ? duo_verdict_text(check, contents.options) : std::string("NA"));
        row.text(check.tested ? relationship_text(check.score.most_likely) : "NA");
    };
    for (const ClaimResult& claim : contents.pedigree.rows) {
        Row row(out);
        row.number(claim.claim.line);
        // The three clones of a claim share one layout of value, position and name; the list order
        // sets the column order.
        for (const ClaimedClone* clone : {&claim.offspring, &claim.parent1, &claim.parent2}) {
            claimed_cells(row, *clone);
            row.text(name_of(clone->position));
        }
        std::string names;
        std::string causes;
        for (const FailingLocus& failing : claim.failing) {
            if (!names.empty()) {
                names += ',';
                causes += ',';
            }
            names += locus_name(contents, failing.locus);
            causes += failure_cause_text(failing.cause);
        }
        row.number(count_of(claim.compared)).number(static_cast<long long>(claim.failing.size()));
        row.text(names).text(causes).text(cell_text(claim.failing_genotypes));
        lod_cell(row, claim.lod);
        row.text(table_exponent(claim.expected_unrelated));
        duo_cells(row, claim.parent1_check);
        duo_cells(row, claim.parent2_check);
        row.text(claim_verdict_text(claim.verdict)).flag(claim.reversed);
        row.position(claim.best_parent1).text(name_of(claim.best_parent1));
        row.position(claim.best_parent2).text(name_of(claim.best_parent2));
        lod_cell(row, claim.best_lod);
        row.text(confidence_text(claim.best_confidence));
        // A number above 0 tells which parent was replaced, and is written as it stands; 0 means
        // none and becomes NA.
        if (claim.replaced > 0) {
            row.number(claim.replaced);
        } else {
            row.text("NA");
        }
        row.position(claim.replacement).text(name_of(claim.replacement));
        row.flag(claim.better_found);
        std::string notes;
        // The separator goes before every note but the first, so notes a and b become "a; b".
        // Cleaning happens once, on the joined text in the next line.
        for (const std::string& note : claim.notes) notes += (notes.empty() ? "" : "; ") + note;
        row.text(cell_text(notes));
    }
}

namespace {

// A clone of a row by its three columns, NA, NA and empty for none.
void named_clone_cells(Row& row, const ReportContents& contents, const AccessionClone& clone) {
    // Tested before the position is used, since clone_cells looks the clone up without a range
    // check.
    if (!clone.named()) {
        row.text("NA").text("NA").text("");
        return;
    }
    clone_cells(row, contents, clone.position);
}

}  // namespace

void write_accessions_table(const ReportContents& contents, TextBuffer& out) {
    header(out, {"position",
                 "number",
                 "name",
                 "incomplete",
                 "group",
                 "representative_position",
                 "representative_number",
                 "representative_name",
                 "pair_parent1_position",
                 "pair_parent1_number",
                 "pair_parent1_name",
                 "pair_parent2_position",
                 "pair_parent2_number",
                 "pair_parent2_name",
                 "pair_confidence",
                 "single_parent_position",
                 "single_parent_number",
                 "single_parent_name",
                 "single_confidence",
                 "offspring_count",
                 "offspring_positions",
                 "offspring_names",
                 "claim_lines",
                 "claim_verdicts"});
    // Groups, parents, offspring and claims have been brought together by accession_rows; this
    // loop just lays them out.
    for (const AccessionRow& accession : accession_rows(contents)) {
        Row row(out);
        clone_cells(row, contents, accession.clone.position);
        row.flag(accession.clone.incomplete);
        group_cell(row, accession.group);
        named_clone_cells(row, contents, accession.representative);
        named_clone_cells(row, contents, accession.pair_parent1);
        named_clone_cells(row, contents, accession.pair_parent2);
        row.text(accession.pair_confidence);
        named_clone_cells(row, contents, accession.single_parent);
        row.text(accession.single_confidence);
        // Lists separated by commas, as the lists of loci: a clone name holds
        // none, since the data file splits its lines at every comma.
        std::string positions;
        std::string names;
        for (const AccessionClone& child : accession.offspring) {
            // The test is on positions, which is never empty after the first child. A child with
            // an empty name therefore still gets its comma, and both lists keep the same number of
            // entries.
            if (!positions.empty()) {
                positions += ',';
                names += ',';
            }
            // Raised by 1 like Row::position, so these numbers can be looked up in the position
            // column of this table.
            positions += std::to_string(child.position + 1);
            names += clone_name(clone_at(contents, child.position));
        }
        row.number(static_cast<long long>(accession.offspring.size())).text(positions).text(names);
        // A clone that no claim mentions gets NA in both columns, unlike the offspring lists
        // above, which are left empty beside a count of 0.
        if (accession.claim_lines.empty()) {
            row.text("NA").text("NA");
            continue;
        }
        std::string lines;
        std::string verdicts;
        // claim_lines and claim_verdicts are read in parallel and must be of equal length: the nth
        // verdict belongs to the nth line. The comma goes by index, so an empty entry would still
        // hold its place.
        for (std::size_t i = 0; i < accession.claim_lines.size(); ++i) {
            if (i > 0) {
                lines += ',';
                verdicts += ',';
            }
            lines += std::to_string(accession.claim_lines[i]);
            verdicts += accession.claim_verdicts[i];
        }
        row.text(lines).text(verdicts);
    }
}

void write_checks_table(const ReportContents& contents, TextBuffer& out) {
    header(out, {"check", "line", "clone_position", "clone_number", "clone_name", "locus", "locus_name", "detail",
                 "advice"});
    for (const InputCheck& check : contents.checks) {
        Row row(out);
        row.text(check.check);
        // Lines are already counted from 1, so the value goes through number and not position, and
        // 0 or less means that the check has no line.
        if (check.line > 0) {
            row.number(check.line);
        } else {
            row.text("NA");
        }
        // Clones are counted from 0, so here 0 is a real clone and a negative value means none.
        // The other branch fills the same three columns.
        if (check.clone >= 0) {
            clone_cells(row, contents, check.clone);
        } else {
            row.text("NA").text("NA").text("");
        }
        // position copes with a negative locus by itself, but locus_name would index out of range,
        // so the name needs its own test.
        row.position(check.locus).text(check.locus >= 0 ? locus_name(contents, check.locus) : std::string());
        // Detail and advice are free text, so both are cleaned to stay within one cell each.
        row.text(cell_text(check.detail)).text(cell_text(check.advice));
    }
}

}  // namespace morvanti
