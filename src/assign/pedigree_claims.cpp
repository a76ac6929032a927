/*
 * Turns a table of claimed parentages into judged rows. Reading yields one claim per line, and
 * each claim's names are matched to clones and then to the folded clone that stands for a synonym
 * group. The claim's genotypes are tested as a trio or a duo, the direction is questioned, and the
 * result is set beside the assignment made for the same offspring. A shared read-only context
 * holds the lookups, in which positions index the data file's clones while assignments and
 * partners use folded indices, so the two must not be mixed. Expected numbers of unrelated parents
 * are added last, since they depend on the failing counts of the finished rows.
 */
#include "assign/pedigree_claims.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "data/line_reader.h"
#include "data/present_loci.h"
#include "parentage/ordered_writer.h"
#include "relations/chance_sums.h"
#include "relations/trio_matches.h"

namespace morvanti {
namespace {

// Holds the line-end characters too, so trimming a field or a name also drops a trailing carriage
// return.
constexpr std::string_view BLANKS = " \t\r\n\v\f";
// The UTF-8 mark some editors put before the text. Left in place it would stick to the first
// header name, which would then match no column.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// Lower case, because header names are lowered before the comparison. The order fixes the meaning
// of the index array: entry 0 is the offspring, 1 and 2 the parents.
constexpr std::array<std::string_view, 3> COLUMNS = {"offspring", "parent1", "parent2"};

// Returns a view into the argument, so the caller's text must outlive the result. Text of blanks
// only gives an empty view.
std::string_view trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(BLANKS);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(BLANKS) - begin + 1);
}

// Changes ASCII letters only and does not depend on the locale; the bytes of other UTF-8
// characters pass through as they are.
std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The fields of one line, trimmed. A field that starts with a double quote
// runs to its closing quote, delimiters included, "" standing for one quote
// (as spreadsheets write a name with a delimiter or a quote in it); what
// follows the closing quote up to the delimiter is dropped.
std::vector<std::string> split_fields(std::string_view line, char delimiter) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        // The delimiter is tested before the blanks because a tab is both. Were it skipped as a
        // blank, the empty middle field of a tab-separated line with two tabs in a row would
        // vanish and shift the later columns.
        std::size_t start = at;
        while (start < line.size() && line[start] != delimiter && BLANKS.find(line[start]) != std::string_view::npos)
            ++start;
        std::size_t end = start;
        if (start < line.size() && line[start] == '"') {
            std::string field;
            // Leaves `end` one past the closing quote, or at the line's end when no quote closes
            // the field. With a comma as delimiter, "X ""1"", red",S5 gives the fields X "1", red
            // and S5.
            for (end = start + 1; end < line.size(); ++end) {
                if (line[end] != '"') {
                    field.push_back(line[end]);
                } else if (end + 1 < line.size() && line[end + 1] == '"') {
                    field.push_back('"');
                    ++end;
                } else {
                    ++end;
                    break;
                }
            }
            fields.emplace_back(trimmed(field));
        }
        // The search starts behind the quoted part, so a delimiter inside the quotes does not
        // split the field.
        const std::size_t next = line.find(delimiter, end);
        // `end` equals `start` only for an unquoted field, as a quoted one has moved at least one
        // character on. An empty quoted field is therefore not added a second time.
        if (end == start)
            fields.emplace_back(trimmed(line.substr(at, next == std::string_view::npos ? next : next - at)));
        // A line that ends in a delimiter goes round once more and gives a last empty field: "a,"
        // becomes a and an empty field.
        if (next == std::string_view::npos) return fields;
        at = next + 1;
    }
}

// The field of each of the three columns, or the error text of a header
// that does not name them all once.
std::string find_columns(const std::vector<std::string>& header, const std::string& path,
                         std::array<std::size_t, 3>& columns) {
    // Marks a column not yet seen, which field 0 could not do, being a valid place.
    constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    columns.fill(NONE);
    // Columns may stand in any order, and header fields with other names are ignored.
    for (std::size_t field = 0; field < header.size(); ++field) {
        const std::string name = lower_case(header[field]);
        for (std::size_t c = 0; c < COLUMNS.size(); ++c) {
            if (name != COLUMNS[c]) continue;
            if (columns[c] != NONE) return path + ": the header names the column " + std::string(COLUMNS[c]) + " twice";
            columns[c] = field;
        }
    }
    std::vector<std::string_view> missing;
    for (std::size_t c = 0; c < COLUMNS.size(); ++c)
        if (columns[c] == NONE) missing.push_back(COLUMNS[c]);
    // With none of the three names present the line is probably no header at all, so the message
    // differs from that for an incomplete header.
    if (missing.size() == COLUMNS.size()) return path + ": no header naming the columns offspring, parent1 and parent2";
    if (missing.empty()) return {};
    std::string text = path + ": the header names no column " + std::string(missing[0]);
    // At most two names can be missing here, because three were handled above.
    if (missing.size() == 2) text += " and no column " + std::string(missing[1]);
    return text;
}

// A row shorter than the header reads as if its last cells were empty, so a claim may simply leave
// off an unknown parent.
std::string field_at(const std::vector<std::string>& fields, std::size_t at) {
    return at < fields.size() ? fields[at] : std::string();
}

// A whole number: an optional sign and decimal digits only, within 32 bits.
bool whole_number(std::string_view text, std::int32_t& value) {
    // from_chars accepts a minus sign but no plus sign, so the plus has to go first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const std::size_t digits_from = !text.empty() && text.front() == '-' ? 1 : 0;
    // Refuses empty text and a sign without digits.
    if (text.size() == digits_from) return false;
    for (std::size_t i = digits_from; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    // The digits are already checked, so what can still fail is the range: 2147483647 is accepted,
    // 2147483648 is refused and leaves `value` unchanged.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The name as read: without the '*' of an incomplete clone, trimmed (of the
// line end of a line that ends after the name, too).
std::string_view read_name(const CloneRecord& clone) {
    // The result points into the record's own name and is valid only as long as the record is.
    std::string_view name = clone.name;
    if (clone.incomplete == 1 && !name.empty()) name.remove_suffix(1);
    return trimmed(name);
}

// Makes no range check: callers pass a position that was matched in the data, never the -1 of an
// unmatched one.
const CloneRecord& record_of(const GenotypeData& data, int clone) {
    return data.clones[static_cast<std::size_t>(clone)];
}

bool share_no_allele(const AllelePair& a, const AllelePair& b) { return !carries(a, b.first) && !carries(a, b.second); }

// Whether o fails to carry one allele of each parent.
bool fails_at(const AllelePair& a, const AllelePair& b, const AllelePair& o) {
    // The two alleles must come from different parents, so both ways round are tried. With parents
    // 1/2 and 3/4, an offspring 1/3 passes, while 1/2 fails although both its alleles occur in the
    // first parent.
    return !((carries(a, o.first) && carries(b, o.second)) || (carries(a, o.second) && carries(b, o.first)));
}

// Bit k of a mask stands for locus k. Clearing the lowest set bit each round visits just the
// compared loci, in ascending order; a locus outside `compared` is never reported as failing.
LocusMask trio_failing(const CloneRecord& a, const CloneRecord& b, const CloneRecord& o, LocusMask compared) {
    LocusMask failing = 0;
    for (LocusMask left = compared; left != 0; left &= left - 1) {
        const auto k = static_cast<std::size_t>(std::countr_zero(left));
        if (fails_at(a.alleles[k], b.alleles[k], o.alleles[k])) failing |= LocusMask{1} << k;
    }
    return failing;
}

// An allele is normally an index into the locus's table of sizes; a value that is no such index is
// printed as it stands instead of being looked up.
std::string size_text(const LocusTable& locus, std::int32_t allele) {
    return std::to_string(is_allele_index(locus, allele) ? locus.allele_sizes[static_cast<std::size_t>(allele)]
                                                         : allele);
}

std::string genotype_text(const LocusTable& locus, const AllelePair& pair) {
    return size_text(locus, pair.first) + "/" + size_text(locus, pair.second);
}

std::string count_text(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// How a clone found by the assignment stands to a claimed one.
enum class Sameness { other, same, partner };

// What every claim of a run looks up.
struct ClaimContext {
    // Held by reference, so the inputs must outlive the context.
    const ClaimInputs& inputs;
    int min_loci = 1;
    CloneNames names;
    std::vector<int> folded_of;              // per clone of the data file
    std::vector<std::vector<int>> partners;  // per folded clone: its near-identical folded clones, ascending
    std::vector<int> steps;                  // repeat step per locus
};

// The smaller of the two counts, so that an index below it is valid both for the folded clones and
// for the list of originals. Zero means that nothing was folded.
int folded_count(const FoldedCollection& folded) {
    if (folded.data == nullptr) return 0;
    return std::min(folded.data->clone_count, static_cast<int>(folded.original.size()));
}

ClaimContext make_context(const ClaimInputs& inputs) {
    ClaimContext context{inputs, 1, {}, {}, {}, {}};
    const GenotypeData& data = inputs.data;
    // At least 1, since with a floor of 0 a claim without one compared locus would count as
    // tested.
    context.min_loci = std::max(inputs.options.min_loci, 1);
    context.names = index_clone_names(data);
    const int clones = std::max(data.clone_count, 0);
    // A member of a group stands as its one folded clone.
    context.folded_of = folded_count(inputs.folded) > 0 ? folded_clone_of(inputs.folded, clones)
                                                        : std::vector<int>(static_cast<std::size_t>(clones), -1);
    // Needs folded_of to be filled already, as the pairs are translated to folded clones through
    // it.
    context.partners = folded_partners(inputs.folded, context.folded_of, inputs.pairs);
    // sameness() looks a partner up by binary search, which requires the sorted order.
    for (std::vector<int>& list : context.partners) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    // Entry k belongs to locus k, the same number as the bit in the masks; test_claim relies on
    // this when it indexes by a failing bit.
    for (int k = 0; k < data.locus_count && k < MAX_LOCI; ++k)
        context.steps.push_back(repeat_step(data.loci[static_cast<std::size_t>(k)]));
    return context;
}

// Both arguments are folded indices. The test for negatives comes before the one for equality,
// because otherwise an unmatched claimed parent (-1) would equal an assignment without a parent
// (also -1) and pass as confirmed.
Sameness sameness(const ClaimContext& context, int claimed, int found) {
    if (claimed < 0 || found < 0) return Sameness::other;
    if (claimed == found) return Sameness::same;
    if (static_cast<std::size_t>(claimed) < context.partners.size()) {
        const std::vector<int>& list = context.partners[static_cast<std::size_t>(claimed)];
        if (std::binary_search(list.begin(), list.end(), found)) return Sameness::partner;
    }
    return Sameness::other;
}

bool counts_as(const ClaimContext& context, int claimed, int found) {
    return sameness(context, claimed, found) != Sameness::other;
}

// "S5 (position 5)".
std::string clone_label(const GenotypeData& data, int clone) {
    // Positions count from 0 in the code and from 1 in the text shown to the user.
    return std::string(read_name(record_of(data, clone))) + " (position " + std::to_string(clone + 1) + ")";
}

std::string positions_text(const std::vector<int>& clones) {
    std::string text;
    for (const int clone : clones) text += (text.empty() ? "" : ", ") + std::to_string(clone + 1);
    return text;
}

// Matches one value, with the row's notes and the file's findings.
ClaimedClone resolve(const ClaimContext& context, const std::string& value, std::string_view column, int line,
                     std::vector<std::string>& notes, std::vector<ClaimFinding>& findings) {
    const GenotypeData& data = context.inputs.data;
    // The match goes by name and number alone; whether several hits are really one clone is
    // decided below, where the synonym groups are known.
    ClaimedClone clone = match_clone(context.names, value);
    const std::string who = std::string(column) + " '" + clone.value + "'";
    const auto stand_of = [&](int position) { return context.folded_of[static_cast<std::size_t>(position)]; };
    if (clone.match == CloneMatch::ambiguous) {
        // Clones of one synonym group are one clone here.
        const int first = stand_of(clone.matches.front());
        // The check for first >= 0 matters: without folding each clone maps to -1, and unrelated
        // clones of the same name would otherwise look like one group.
        const bool one_group = first >= 0 && std::all_of(clone.matches.begin(), clone.matches.end(),
                                                         [&](int c) { return stand_of(c) == first; });
        // The match kind has been overwritten by `ambiguous`. As names are tried before numbers, a
        // value present in the name index was matched by name.
        const bool by_name = context.names.by_name.count(clone.value) > 0;
        if (one_group) {
            clone.match = by_name ? CloneMatch::by_name : CloneMatch::by_number;
            // The lowest position of the hits, because the index lists them in ascending order.
            clone.position = clone.matches.front();
            notes.push_back(who + " names " + std::to_string(clone.matches.size()) +
                            " clones of one synonym group, taken as " + clone_label(data, clone.position));
        } else {
            const std::string what = std::string("names ") + std::to_string(clone.matches.size()) + " clones by " +
                                     (by_name ? "name" : "number") + " (positions " + positions_text(clone.matches) +
                                     ")";
            // Each problem is recorded twice: as a finding with line and column for the whole run,
            // and as a note on the row itself.
            findings.push_back({line, std::string(column), clone.value, what});
            notes.push_back(who + " is ambiguous: it " + what);
        }
    } else if (clone.match == CloneMatch::no_match) {
        // An empty cell does not come here, since it is an unknown parent and no error;
        // check_claim reports an empty offspring separately.
        findings.push_back({line, std::string(column), clone.value, "names no clone of the data file"});
        notes.push_back(who + " names no clone of the data file");
    }
    // Unknown, unfound and ambiguous values stop here with no folded clone or group, which later
    // steps recognise by the negative position.
    if (clone.position < 0) return clone;
    clone.folded = stand_of(clone.position);
    if (static_cast<std::size_t>(clone.position) < context.inputs.folded.group_of.size())
        clone.group = context.inputs.folded.group_of[static_cast<std::size_t>(clone.position)];
    // The assignments know only the clone that stands for the group, so the reader is told when
    // that is another than the one named. If positions 3 and 8 are synonyms and 3 stands for them,
    // a claim naming 8 gets this note.
    const int folded = clone.folded;
    if (folded >= 0 && static_cast<std::size_t>(folded) < context.inputs.folded.original.size()) {
        const int stands = context.inputs.folded.original[static_cast<std::size_t>(folded)];
        if (stands != clone.position)
            notes.push_back(std::string(column) + " " + clone_label(data, clone.position) + " counts as " +
                            clone_label(data, stands) + ", the synonym that stands for its group");
    }
    return clone;
}

// Works on the record of the clone that was named, not on the one standing for its group. An
// unmatched parent returns with `tested` unset.
ParentCheck check_parent(const ClaimContext& context, const ClaimedClone& parent, const CloneRecord& offspring) {
    ParentCheck check;
    if (parent.position < 0) return check;
    const GenotypeData& data = context.inputs.data;
    const CloneRecord& record = record_of(data, parent.position);
    check.tested = true;
    // Only loci typed in both records are compared, so missing data counts neither for nor against
    // the parent.
    check.compared = present_loci(record, data.locus_count) & present_loci(offspring, data.locus_count);
    for (LocusMask left = check.compared; left != 0; left &= left - 1) {
        const auto k = static_cast<std::size_t>(std::countr_zero(left));
        if (share_no_allele(record.alleles[k], offspring.alleles[k])) check.failing |= LocusMask{1} << k;
    }
    // The minimum applies to the compared loci, failing ones included. With 10 compared, 2
    // failing, 2 mismatches allowed and a minimum of 9, the parent is consistent.
    check.consistent = std::popcount(check.failing) <= context.inputs.options.mismatches &&
                       std::popcount(check.compared) >= context.min_loci;
    // Scored over the same loci as the failing count, because test_claim takes over both for a
    // duo.
    check.score =
        score_pair(context.inputs.folded.frequencies, context.inputs.error_rate, record, offspring, check.compared);
    return check;
}

// Assignments are indexed by folded clone. A null result means there is nothing to compare with,
// and the callers test for it.
const Assignment* assignment_of(const ClaimContext& context, int folded) {
    if (folded < 0 || static_cast<std::size_t>(folded) >= context.inputs.assignments.size()) return nullptr;
    return &context.inputs.assignments[static_cast<std::size_t>(folded)];
}

// A folded candidate of an assignment as a clone of the data file.
int original_of(const ClaimContext& context, int candidate) {
    // Translates a folded index back to a position of the data file; -1 covers both an absent
    // parent and a candidate beyond the folded clones.
    if (candidate < 0 || candidate >= folded_count(context.inputs.folded)) return -1;
    return context.inputs.folded.original[static_cast<std::size_t>(candidate)];
}

// Whether an assignment names `clone` as a parent: in its pair, or as its
// single parent, either assigned.
bool names_as_parent(const ClaimContext& context, const Assignment* assignment, int clone) {
    // A choice that is not assigned says nothing, even if it holds a parent index. `clone` is a
    // folded index, like the parents in the choices.
    if (assignment == nullptr) return false;
    const PairChoice& pair = assignment->pair;
    const SingleChoice& single = assignment->single;
    return (pair.assigned && (counts_as(context, clone, pair.parent1) || counts_as(context, clone, pair.parent2))) ||
           (single.assigned && counts_as(context, clone, single.parent));
}

// The claim's own test: the trio (two parents) or the duo (one).
void test_claim(const ClaimContext& context, ClaimResult& row, const CloneRecord& offspring) {
    // Requires at least one matched parent and finished parent checks, both ensured by
    // check_claim. Fills the loci, the failures and the lod that reversed_direction compares
    // against.
    const GenotypeData& data = context.inputs.data;
    const FrequencyTable& frequencies = context.inputs.folded.frequencies;
    const double error_rate = context.inputs.error_rate;
    const bool both = row.parent1.position >= 0 && row.parent2.position >= 0;
    // With one parent known, `a` is that parent, whichever column named it, and `b` is just an
    // alias that is not read.
    const CloneRecord& a = record_of(data, row.parent1.position >= 0 ? row.parent1.position : row.parent2.position);
    const CloneRecord& b = both ? record_of(data, row.parent2.position) : a;
    LocusMask failing = 0;
    if (both) {
        // A trio needs the locus typed in three records, so it may compare fewer loci than either
        // parent does alone.
        row.compared = present_loci(a, data.locus_count) & present_loci(b, data.locus_count) &
                       present_loci(offspring, data.locus_count);
        failing = trio_failing(a, b, offspring, row.compared);
        row.lod = trio_lod(frequencies, error_rate, a, b, offspring, row.compared);
    } else {
        // The duo was already worked out by check_parent, so its loci, failures and lod are
        // reused.
        const ParentCheck& check = row.parent1.position >= 0 ? row.parent1_check : row.parent2_check;
        row.compared = check.compared;
        failing = check.failing;
        row.lod = check.score.lod_parent_offspring;
    }
    for (LocusMask left = failing; left != 0; left &= left - 1) {
        const int k = std::countr_zero(left);
        const auto at = static_cast<std::size_t>(k);
        const LocusTable& locus = data.loci[at];
        // An unknown parent may supply any allele: a duo's locus has the
        // cause of a trio whose other parent carries the offspring's alleles.
        const AllelePair& other = both ? b.alleles[at] : offspring.alleles[at];
        row.failing.push_back(
            {k, failure_cause(locus, context.steps[at], a.alleles[at], other, offspring.alleles[at])});
        // The locus name may still carry the line end of the line it was read from, which would
        // break the text apart.
        std::string name(locus.name);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        if (!row.failing_genotypes.empty()) row.failing_genotypes += "; ";
        // Parents 120/124 and 118/122 with an offspring 118/130 give "120/124 x 118/122 ->
        // 118/130" after the locus name; a duo leaves out the part with the x.
        row.failing_genotypes += name + ": " + genotype_text(locus, a.alleles[at]);
        if (both) row.failing_genotypes += " x " + genotype_text(locus, b.alleles[at]);
        row.failing_genotypes += " -> " + genotype_text(locus, offspring.alleles[at]);
    }
}

// The direction. With two parents: reversed when a claimed parent passes as
// the offspring of the claimed offspring and the other parent (at most K
// failing, at least M passing, over the loci the claim compares) with a
// higher lod than the claim. A duo's lod is the same either way, so with
// one parent the assignments speak: reversed when the parent's assignment
// names the claimed offspring as a parent while the offspring's names
// neither the parent nor a synonym or partner of it.
bool reversed_direction(const ClaimContext& context, ClaimResult& row, const CloneRecord& offspring) {
    const GenotypeData& data = context.inputs.data;
    const int o = row.offspring.folded;
    if (row.parent1.position >= 0 && row.parent2.position >= 0) {
        if (row.parent1.folded == row.parent2.folded) return false;  // a selfed clone cannot be its own parent
        // Each parent takes one turn as the offspring, and the first turn that fits better
        // decides, so parent1 is named when both would.
        const std::array<std::pair<const ClaimedClone*, const ClaimedClone*>, 2> turns = {
            std::pair{&row.parent1, &row.parent2}, std::pair{&row.parent2, &row.parent1}};
        for (const auto& [child, other] : turns) {
            const CloneRecord& x = record_of(data, child->position);
            const CloneRecord& y = record_of(data, other->position);
            // Uses the loci of the claim itself, because lods over different sets of loci could
            // not be compared.
            const int failing = std::popcount(trio_failing(offspring, y, x, row.compared));
            // Here the passing loci must reach the minimum, which is stricter than in
            // check_parent: 10 compared, 2 failing and a minimum of 9 leaves 8 passing and the
            // turn is skipped.
            if (failing > context.inputs.options.mismatches || std::popcount(row.compared) - failing < context.min_loci)
                continue;
            // Needs row.lod from test_claim. A NaN on either side compares as false, so it never
            // makes a claim reversed.
            if (trio_lod(context.inputs.folded.frequencies, context.inputs.error_rate, offspring, y, x, row.compared) >
                row.lod) {
                row.notes.push_back(clone_label(data, child->position) + " fits better as the offspring of " +
                                    clone_label(data, row.offspring.position) + " and " +
                                    clone_label(data, other->position));
                return true;
            }
        }
        return false;
    }
    // Exactly one parent is matched at this point.
    const ClaimedClone& parent = row.parent1.position >= 0 ? row.parent1 : row.parent2;
    return names_as_parent(context, assignment_of(context, parent.folded), o) &&
           !names_as_parent(context, assignment_of(context, o), parent.folded);
}

// The best pair of the offspring's assignment beside the claim. `judged`:
// the claim may be found wanting (better_found); `tested`: its own test ran
// over M loci at least, so that it may be confirmed.
void compare_with_assignment(const ClaimContext& context, ClaimResult& row, bool judged, bool tested) {
    const GenotypeData& data = context.inputs.data;
    const ConfidenceDeltas& deltas = context.inputs.confidence;
    const Assignment* assignment = assignment_of(context, row.offspring.folded);
    // Without an assignment the verdict from the claim's own test stands, and no best pair is
    // reported.
    if (assignment == nullptr) return;
    const PairChoice& pair = assignment->pair;
    const SingleChoice& single = assignment->single;
    // The choice holds folded indices while the row reports positions of the data file. The
    // comparisons below keep to the folded indices.
    const int best1 = original_of(context, pair.parent1);
    const int best2 = original_of(context, pair.parent2);
    const bool has_pair = best1 >= 0 && best2 >= 0;
    if (has_pair) {
        row.best_parent1 = best1;
        row.best_parent2 = best2;
        row.best_lod = pair.lod;
        row.best_confidence = confidence_of(pair.assigned, pair.delta, deltas.pair_strict, deltas.pair_relaxed);
    }
    // A single parent has a confidence only where its genotypes are likelier
    // those of parent and offspring than of any other relationship, as in the
    // assignments table.
    const Confidence single_confidence = [&] {
        const GenotypeData& folded = *context.inputs.folded.data;
        // The indices are checked before the two records are fetched, since a missing single
        // parent is -1.
        if (original_of(context, single.parent) < 0 || single.parent >= folded.clone_count ||
            row.offspring.folded < 0 || row.offspring.folded >= folded.clone_count)
            return Confidence::none;
        const PairScore score =
            score_pair(context.inputs.folded.frequencies, context.inputs.error_rate,
                       folded.clones[static_cast<std::size_t>(single.parent)],
                       folded.clones[static_cast<std::size_t>(row.offspring.folded)], single.compared);
        if (score.most_likely != Relationship::parent_offspring) return Confidence::none;
        return confidence_of(single.assigned, single.delta, deltas.single_strict, deltas.single_relaxed);
    }();

    // An unmatched parent becomes -1, which counts_as never equates with anything.
    const int claimed1 = row.parent1.position >= 0 ? row.parent1.folded : -1;
    const int claimed2 = row.parent2.position >= 0 ? row.parent2.folded : -1;
    const auto in_pair = [&](int claimed) {
        return has_pair && (counts_as(context, claimed, pair.parent1) || counts_as(context, claimed, pair.parent2));
    };
    // The found clones that count as a claimed one without being it.
    if (has_pair) {
        const std::array<std::pair<int, const char*>, 2> slots = {std::pair{claimed1, "parent1"},
                                                                  std::pair{claimed2, "parent2"}};
        for (const int found : {pair.parent1, pair.parent2}) {
            for (const auto& [claimed, column] : slots) {
                // Only near-identical partners need explaining here; synonyms already share one
                // folded index and were noted by resolve.
                if (sameness(context, claimed, found) != Sameness::partner) continue;
                const ClaimedClone& named = claimed == claimed1 ? row.parent1 : row.parent2;
                row.notes.push_back("the best pair's " + clone_label(data, original_of(context, found)) +
                                    " counts as " + column + " " + clone_label(data, named.position) +
                                    ", a near-identical partner of it");
            }
            // A selfed best pair holds the same clone twice and would repeat its notes.
            if (pair.parent1 == pair.parent2) break;
        }
    }

    bool pair_is_claim = false;
    if (claimed1 >= 0 && claimed2 >= 0) {
        // The order of parents carries no meaning, so both pairings are tried. Each claimed parent
        // needs its own found one: a claim (3, 3) is not met by a best pair (3, 7) unless 7 counts
        // as 3.
        pair_is_claim =
            has_pair && ((counts_as(context, claimed1, pair.parent1) && counts_as(context, claimed2, pair.parent2)) ||
                         (counts_as(context, claimed1, pair.parent2) && counts_as(context, claimed2, pair.parent1)));
        // One parent shared: the other found parent takes the other's place.
        const auto replace = [&](int kept, int slot) {
            // For a claim (3, 5) and a best pair (3, 9), keeping 3 finds it in the pair, so column
            // 2 is marked as replaced, with 9 translated to its original as the replacement. A
            // selfed best pair proposes the kept parent itself.
            for (const auto& [found_kept, found_new] :
                 {std::pair{pair.parent1, pair.parent2}, std::pair{pair.parent2, pair.parent1}}) {
                if (!counts_as(context, kept, found_kept)) continue;
                row.replaced = slot;
                row.replacement = original_of(context, found_new);
                return true;
            }
            return false;
        };
        // parent1 is tried as the kept one first; parent2 gets its turn only if parent1 is not in
        // the pair. When neither is, no replacement is proposed.
        if (has_pair && !pair_is_claim && !replace(claimed1, 2)) replace(claimed2, 1);
        // Only a strict confidence speaks against a claim, while a relaxed one is enough to
        // confirm it below.
        row.better_found = judged && row.best_confidence == Confidence::strict && !pair_is_claim;
        // Overwrites whichever verdict the claim's own test gave, so this has to come after that
        // test.
        if (tested && pair_is_claim && row.best_confidence != Confidence::none) row.verdict = ClaimVerdict::confirmed;
        return;
    }
    // At most one claimed parent has a folded index from here on.
    const int claimed = claimed1 >= 0 ? claimed1 : claimed2;
    if (claimed < 0) {  // no parent found: any strict pair says more than the claim
        row.better_found = judged && row.best_confidence == Confidence::strict;
        return;
    }
    // One parent: a pair with it fills the other, unknown or unfound, place.
    if (in_pair(claimed)) {
        row.replaced = claimed1 >= 0 ? 2 : 1;
        // The replacement is the member of the best pair that is not the claimed parent.
        row.replacement = counts_as(context, claimed, pair.parent1) ? best2 : best1;
    }
    // A best single parent other than the claimed one says nothing against
    // it when the best pair holds both.
    const bool single_is_claim = counts_as(context, claimed, single.parent);
    row.better_found =
        judged && !in_pair(claimed) &&
        (row.best_confidence == Confidence::strict || (single_confidence == Confidence::strict && !single_is_claim));
    // Either the best single parent or membership in the best pair confirms a duo, at relaxed
    // confidence or better.
    if (tested && ((single_is_claim && single_confidence != Confidence::none) ||
                   (in_pair(claimed) && row.best_confidence != Confidence::none)))
        row.verdict = ClaimVerdict::confirmed;
}

// Runs in a fixed order: match the names, check each parent alone, test the claim, question its
// direction, then compare with the assignment, each step using what the earlier ones put in the
// row.
ClaimResult check_claim(const ClaimContext& context, const PedigreeClaim& claim, std::vector<ClaimFinding>& findings) {
    const GenotypeData& data = context.inputs.data;
    const RelationOptions& options = context.inputs.options;
    ClaimResult row;
    row.claim = claim;
    row.offspring = resolve(context, claim.offspring, "offspring", claim.line, row.notes, findings);
    row.parent1 = resolve(context, claim.parent1, "parent1", claim.line, row.notes, findings);
    row.parent2 = resolve(context, claim.parent2, "parent2", claim.line, row.notes, findings);
    // resolve accepts an empty cell silently because a parent may be unknown, but a claim without
    // an offspring cannot be used.
    if (row.offspring.match == CloneMatch::unknown)
        findings.push_back({claim.line, "offspring", "", "no offspring named"});
    // Tells a parent that was named but not settled on one clone from a cell left empty; only the
    // first makes the claim "not in the data".
    const auto unfound = [](const ClaimedClone& clone) {
        return clone.match != CloneMatch::unknown && clone.position < 0;
    };
    // With no offspring record there is nothing to test, so the row keeps the verdict it was
    // created with.
    if (row.offspring.position < 0) return row;

    const CloneRecord& offspring = record_of(data, row.offspring.position);
    row.parent1_check = check_parent(context, row.parent1, offspring);
    row.parent2_check = check_parent(context, row.parent2, offspring);
    const bool named = row.parent1.position >= 0 || row.parent2.position >= 0;
    const bool found = !unfound(row.parent1) && !unfound(row.parent2);
    // Compares folded clones, so a synonym of the offspring counts as the offspring itself.
    const bool self = (row.parent1.position >= 0 && row.parent1.folded == row.offspring.folded) ||
                      (row.parent2.position >= 0 && row.parent2.folded == row.offspring.folded);
    if (self) row.notes.push_back("a claimed parent is the offspring itself or a synonym of it");
    if (found && !named) row.notes.push_back("no parent named");
    bool tested = false;
    // The order of the cases matters: a claim with one matched and one unfound parent is not
    // tested on the matched one, though that parent's own check is kept in the row.
    if (!found) {
        row.verdict = ClaimVerdict::not_in_data;
    } else if (!named) {
        row.verdict = ClaimVerdict::untestable;
    } else if (self) {
        // Excluded without a test, because a clone compared with itself would fit at each locus.
        row.verdict = ClaimVerdict::excluded;
    } else {
        test_claim(context, row, offspring);
        tested = std::popcount(row.compared) >= context.min_loci;
        const bool both = row.parent1.position >= 0 && row.parent2.position >= 0;
        // With 1 mismatch allowed, a trio failing at 3 loci is not consistent; if parent1 alone
        // fails at none over enough loci, the result is "one parent consistent". A duo has no such
        // middle case.
        if (!tested)
            row.verdict = ClaimVerdict::untestable;
        else if (static_cast<int>(row.failing.size()) <= options.mismatches)
            row.verdict = ClaimVerdict::consistent;
        else if (both && (row.parent1_check.consistent || row.parent2_check.consistent))
            row.verdict = ClaimVerdict::one_parent_consistent;
        else
            row.verdict = ClaimVerdict::excluded;
        // Too few loci say as little about the direction as about the claim.
        if (tested) row.reversed = reversed_direction(context, row, offspring);
    }
    // A claim with too few loci is not judged against the best pair, but one naming the offspring
    // itself or no parent is, since a strict pair adds something there.
    compare_with_assignment(context, row, found && (tested || self || !named), tested);
    return row;
}

// The power of the tested claims: per offspring and kind, the expected
// numbers by failing loci, up to the most any of its claims fails at.
void add_expected_unrelated(const ClaimContext& context, std::vector<ClaimResult>& rows) {
    const FoldedCollection& folded = context.inputs.folded;
    if (folded.data == nullptr) return;
    // One calculation, shared by the claims that have the same offspring and the same number of
    // parents.
    struct Ask {
        int offspring = 0;
        bool pair = false;
        int most_failing = 0;
        std::vector<double> expected;
    };
    std::map<std::pair<int, bool>, std::size_t> index;
    std::vector<Ask> asks;
    // Used both for collecting and for reading back, so that each key looked up at the end is sure
    // to exist.
    const auto tested = [](const ClaimResult& row) {
        return row.verdict != ClaimVerdict::not_in_data && row.verdict != ClaimVerdict::untestable &&
               !std::isnan(row.lod) && row.offspring.folded >= 0;
    };
    const auto two_parents = [](const ClaimResult& row) {
        return row.parent1.position >= 0 && row.parent2.position >= 0;
    };
    for (const ClaimResult& row : rows) {
        if (!tested(row)) continue;
        const auto key = std::pair{row.offspring.folded, two_parents(row)};
        // The size before the push is the index the new entry will get, so map and list stay in
        // step. For a known key emplace changes nothing and returns the earlier index.
        const auto [at, added] = index.emplace(key, asks.size());
        if (added) asks.push_back({key.first, key.second, 0, {}});
        Ask& ask = asks[at->second];
        // One result must serve the claim with the most failures as well as the others.
        ask.most_failing = std::max(ask.most_failing, static_cast<int>(row.failing.size()));
    }
    const auto no_state = [] { return 0; };
    // Each task writes only its own entry and the list no longer grows, so no lock is needed.
    parallel_for<int>(asks.size(), relation_run_settings(context.inputs.options), no_state, [&](std::size_t at, int) {
        Ask& ask = asks[at];
        RelationOptions options = context.inputs.options;
        // Changes a copy private to the task. Claims failing at 1 and 4 loci are served by one run
        // with 4, read at entries 1 and 4.
        options.mismatches = ask.most_failing;
        ask.expected = ask.pair ? expected_parent_pairs(*folded.data, folded.frequencies, ask.offspring, options)
                                : expected_single_parents(*folded.data, folded.frequencies, ask.offspring, options);
    });
    for (ClaimResult& row : rows) {
        if (!tested(row)) continue;
        const std::vector<double>& expected = asks[index.at({row.offspring.folded, two_parents(row)})].expected;
        const std::size_t failing = row.failing.size();
        // A result too short for this count leaves the row's field as it was.
        if (failing < expected.size()) row.expected_unrelated = expected[failing];
    }
}

}  // namespace

// Failure is reported through the error text, not by an exception of its own; the file is closed
// on each return after it was opened.
PedigreeReading read_pedigree_file(const std::string& path) {
    PedigreeReading reading;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        reading.error = path + ": cannot be opened";
        return reading;
    }
    LineReader reader(file);
    std::string line;
    bool header_read = false;
    char delimiter = ',';
    std::array<std::size_t, 3> columns{};
    for (;;) {
        const LineReader::Result result = reader.read_line(line);
        if (result == LineReader::Result::error) {
            std::fclose(file);
            // Discards the claims read so far, so that a half-read table is not taken for a
            // complete one.
            return {{}, path + ": cannot be read"};
        }
        if (result == LineReader::Result::end) break;
        // A view into `line`, valid until the next read; split_fields copies what is kept.
        std::string_view text = line;
        if (reader.line_number() == 1 && text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK)
            text.remove_prefix(BYTE_ORDER_MARK.size());
        if (trimmed(text).empty()) continue;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        if (!header_read) {
            // The header alone decides for the whole table: one tab in it makes tab the delimiter,
            // and commas in later rows are then part of the names.
            delimiter = text.find('\t') != std::string_view::npos ? '\t' : ',';
            std::string problem = find_columns(split_fields(text, delimiter), path, columns);
            if (!problem.empty()) {
                std::fclose(file);
                return {{}, std::move(problem)};
            }
            header_read = true;
            continue;
        }
        const std::vector<std::string> fields = split_fields(text, delimiter);
        PedigreeClaim claim{reader.line_number(), field_at(fields, columns[0]), field_at(fields, columns[1]),
                            field_at(fields, columns[2])};
        // Skips rows that hold only delimiters or other columns. A row with a parent but no
        // offspring is kept, so that check_claim can report it with its line.
        if (claim.offspring.empty() && claim.parent1.empty() && claim.parent2.empty()) continue;
        reading.claims.push_back(std::move(claim));
    }
    std::fclose(file);
    // Also the outcome for a file of blank lines, as these are passed over before a header is
    // found.
    if (!header_read) reading.error = path + ": the file is empty";
    return reading;
}

CloneNames index_clone_names(const GenotypeData& data) {
    CloneNames names;
    // Limited to the records really held, in case the stated count is larger; a negative count
    // gives empty indexes.
    const int clones = std::min(std::max(data.clone_count, 0), static_cast<int>(data.clones.size()));
    for (int c = 0; c < clones; ++c) {
        const CloneRecord& clone = record_of(data, c);
        // Names and numbers need not be unique, so each maps to a list, ascending because the
        // clones are visited in order.
        names.by_name[std::string(read_name(clone))].push_back(c);
        names.by_number[clone.number].push_back(c);
    }
    return names;
}

ClaimedClone match_clone(const CloneNames& names, std::string_view value) {
    ClaimedClone clone;
    clone.value = std::string(trimmed(value));
    // Returns before a match is set; callers read that state as an unknown clone, distinct from
    // one that was looked for and not found.
    if (clone.value.empty()) return clone;
    std::int32_t number = 0;
    // The name wins over the number: if one clone is called "12" and another has number 12, the
    // value 12 means the first. Names must agree exactly, including case.
    if (const auto named = names.by_name.find(clone.value); named != names.by_name.end()) {
        clone.matches = named->second;
        clone.match = CloneMatch::by_name;
    } else if (whole_number(clone.value, number)) {
        // Numbers are compared by value, so "+12" and "012" both find clone number 12.
        if (const auto numbered = names.by_number.find(number); numbered != names.by_number.end()) {
            clone.matches = numbered->second;
            clone.match = CloneMatch::by_number;
        }
    }
    if (clone.matches.empty()) {
        clone.match = CloneMatch::no_match;
    } else if (clone.matches.size() > 1) {
        // The position stays unset and the hits remain in `matches`, from which resolve may still
        // settle on one.
        clone.match = CloneMatch::ambiguous;
    } else {
        clone.position = clone.matches.front();
    }
    return clone;
}

std::string duo_verdict_text(const ParentCheck& check, const RelationOptions& options) {
    if (!check.tested) return {};
    // Applies the same floor of 1 as make_context, so text and verdict agree on what is testable.
    if (std::popcount(check.compared) < std::max(options.min_loci, 1)) return "untestable";
    const int failing = std::popcount(check.failing);
    // "passes" means no failing locus at all. A parent within the allowed mismatches counts as
    // consistent in the check but still reads "fails at 1 locus" here.
    if (failing == 0) return "passes";
    return "fails at " + count_text(failing, "locus", "loci");
}

const char* claim_verdict_text(ClaimVerdict verdict) {
    switch (verdict) {
        case ClaimVerdict::confirmed:
            return "confirmed";
        case ClaimVerdict::consistent:
            return "consistent";
        case ClaimVerdict::one_parent_consistent:
            return "one parent consistent";
        case ClaimVerdict::excluded:
            return "excluded";
        case ClaimVerdict::untestable:
            return "untestable";
        // Leaves the switch for the final return, which also gives a result for a value outside
        // the enumeration.
        case ClaimVerdict::not_in_data:
            break;
    }
    return "not in the data";
}

ConfidenceDeltas confidence_deltas(const SimulationResult& result) {
    ConfidenceDeltas deltas;
    // Levels are floating-point numbers that may have been computed, so they are matched within a
    // tiny tolerance and not by equality.
    const auto at_level = [](double level, double wanted) { return std::fabs(level - wanted) < 1e-9; };
    for (const CriticalDelta& row : result.rows) {
        // Must precede the next line, because a string_view cannot be built from a null pointer.
        if (row.kind == nullptr) continue;
        const std::string_view kind = row.kind;
        double* slot = nullptr;
        if (kind == "pair")
            slot = at_level(row.level, 0.95)   ? &deltas.pair_strict
                   : at_level(row.level, 0.80) ? &deltas.pair_relaxed
                                               : nullptr;
        else if (kind == "single")
            slot = at_level(row.level, 0.95)   ? &deltas.single_strict
                   : at_level(row.level, 0.80) ? &deltas.single_relaxed
                                               : nullptr;
        // Rows of another kind or level are ignored, a later row for the same slot replaces an
        // earlier one, and a slot without a row keeps its default.
        if (slot != nullptr) *slot = row.critical_delta;
    }
    return deltas;
}

// Rows come out in the order of the claims, one for each. The expected numbers wait until the last
// row is done, as their range is set by the highest failing count among claims on the same
// offspring.
PedigreeCheck check_claims(const std::vector<PedigreeClaim>& claims, const ClaimInputs& inputs) {
    const ClaimContext context = make_context(inputs);
    PedigreeCheck check;
    for (const PedigreeClaim& claim : claims) check.rows.push_back(check_claim(context, claim, check.findings));
    add_expected_unrelated(context, check.rows);
    return check;
}

}  // namespace morvanti
