/*
 * Appends a plain-text account of one run to a buffer, section by section, in the order the lines
 * are read. The counts come from list_counts, from the sizes of the lists in the contents and from
 * tallies made here, and the helpers above write_summary format the repeated line shapes. Nothing
 * is returned and the contents are only read, so the order of the calls matters only for the
 * layout of the text.
 */
#include "report/summary.h"

#include <algorithm>
#include <map>

#include "format/table_number.h"
#include "report/list_counts.h"
#include "report/assignment_confidence.h"
#include "report/tables.h"

namespace morvanti {
namespace {

// Input checks shown in full; the rest are counted and left to checks.tsv.
constexpr std::size_t CHECKS_SHOWN = 10;

// The label carries its own punctuation, so calls can be chained into one line; no line end is
// added here.
void put_count(TextBuffer& out, std::string_view label, std::size_t count) {
    out.put(label);
    out.put_int(static_cast<long long>(count));
}

// A list's line: its count, of them exact, and the numbers expected by chance.
void put_list(TextBuffer& out, const ListCount& count) {
    out.put(count.label);
    put_count(out, ": ", count.listed);
    put_count(out, " (exact: ", count.exact);
    out.put("); expected by chance: ");
    out.put(table_exponent(count.expected_exact));
    out.put(" exact, ");
    out.put(table_exponent(count.expected_near));
    out.put(" in all, of ");
    out.put(table_exponent(count.tested));
    out.put(" tested\n");
}

// The assignments by confidence, and the critical deltas they were judged by.
void put_assignments(TextBuffer& out, const ReportContents& contents) {
    // Indexed by the Confidence value cast to int, so strict, relaxed and none must stay within 0
    // to 2; another confidence level needs larger arrays and a further column in put_kind.
    std::size_t pairs[3] = {0, 0, 0};
    std::size_t singles[3] = {0, 0, 0};
    for (std::size_t at = 0; at < contents.assignments.size(); ++at) {
        const Assignment& assignment = contents.assignments[at];
        // Each assignment adds one to both tallies, so the three numbers of either line sum to the
        // number of assignments.
        ++pairs[static_cast<int>(pair_confidence(contents, assignment.pair))];
        // The confidence of a single parent depends on its relationship, so that is worked out
        // first, from the assignment's position in the list.
        const Relationship relationship = single_relationship(contents, static_cast<int>(at), assignment.single);
        ++singles[static_cast<int>(single_confidence(contents, assignment.single, relationship))];
    }
    // The label is what the reader sees, while kind is the key that looks up the critical delta in
    // the simulation; the two are not interchangeable.
    const auto put_kind = [&](std::string_view label, const std::size_t (&by)[3], std::string_view kind) {
        out.put(label);
        put_count(out, ": strict ", by[static_cast<int>(Confidence::strict)]);
        put_count(out, ", relaxed ", by[static_cast<int>(Confidence::relaxed)]);
        put_count(out, ", none ", by[static_cast<int>(Confidence::none)]);
        out.put(" (critical delta ");
        out.put(table_fixed(critical_delta_of(contents.simulation, kind, STRICT_LEVEL), 4));
        out.put(" strict, ");
        out.put(table_fixed(critical_delta_of(contents.simulation, kind, RELAXED_LEVEL), 4));
        out.put(" relaxed, from ");
        out.put_int(contents.simulation.simulations);
        out.put(" simulated offspring)\n");
    };
    put_kind("Assigned parent pairs", pairs, "pair");
    put_kind("Assigned single parents", singles, "single");
}

}  // namespace

void write_summary(const ReportContents& contents, const std::string& folder, TextBuffer& out) {
    // The data pointer is dereferenced unchecked, so it must be set before this call.
    const GenotypeData& data = *contents.data;
    const RelationOptions& options = contents.options;
    out.put("Read ");
    out.put_int(data.clone_count);
    out.put(" clones with ");
    out.put_int(data.locus_count);
    out.put(" loci from ");
    out.put(contents.data_path);
    out.put("\nNear tests: at most ");
    out.put_int(options.mismatches);
    out.put(options.mismatches == 1 ? " failing locus, at least " : " failing loci, at least ");
    out.put_int(options.min_loci);
    out.put(options.min_loci == 1 ? " locus compared\n" : " loci compared\n");

    const ListCounts counts = list_counts(contents);
    put_list(out, counts.pairs);
    put_count(out, "Synonym groups: ", contents.groups.size());
    out.put('\n');
    put_list(out, counts.duos);
    put_count(out, "  of them more likely sibs than parent and offspring: ", counts.duos_likelier_sibs);
    put_count(out, ", more likely the same clone: ", counts.duos_likelier_same);
    out.put('\n');
    put_list(out, counts.trios);
    put_assignments(out, contents);
    if (contents.pedigree_given) {
        // Keyed by the verdict's text, so verdicts print in sorted order and one that no claim
        // received is left out.
        std::map<std::string, std::size_t> by_verdict;
        std::size_t better = 0;
        for (const ClaimResult& claim : contents.pedigree.rows) {
            ++by_verdict[claim_verdict_text(claim.verdict)];
            better += claim.better_found ? 1 : 0;
        }
        put_count(out, "Recorded pedigrees: ", contents.pedigree.rows.size());
        out.put(" claims");
        bool first = true;
        for (const auto& [verdict, count] : by_verdict) {
            // The first entry opens the bracket and later ones add a comma: counts of 3 and 1 give
            // " (a 3, b 1)".
            out.put(first ? " (" : ", ");
            first = false;
            out.put(verdict);
            out.put(' ');
            out.put_int(static_cast<long long>(count));
        }
        // If first is still true there were no claims and no bracket was opened, so none is
        // closed.
        out.put(first ? "" : ")");
        put_count(out, "; a strict better pair found for ", better);
        out.put('\n');
    }

    // Tallied by check name over the whole list, including the checks that are not printed in full
    // below.
    std::map<std::string, std::size_t> per_check;
    for (const InputCheck& check : contents.checks) ++per_check[check.check];
    put_count(out, "Input checks: ", contents.checks.size());
    bool first = true;
    for (const auto& [name, count] : per_check) {
        out.put(first ? " (" : ", ");
        first = false;
        out.put(name);
        out.put(' ');
        out.put_int(static_cast<long long>(count));
    }
    out.put(first ? "\n" : ")\n");
    for (std::size_t i = 0; i < contents.checks.size() && i < CHECKS_SHOWN; ++i) {
        const InputCheck& check = contents.checks[i];
        out.put("  ");
        if (check.line > 0) {
            out.put("line ");
            out.put_int(check.line);
            out.put(check.locus >= 0 ? ", " : ": ");
        }
        // Zero is a valid locus index, so only a negative value means that no locus is involved.
        if (check.locus >= 0) {
            out.put("locus ");
            out.put(cell_text(data.loci[static_cast<std::size_t>(check.locus)].name));
            out.put(": ");
        }
        out.put(check.check);
        out.put(": ");
        out.put(cell_text(check.detail));
        out.put('\n');
    }
    // This test also keeps the unsigned subtraction from wrapping. With 12 checks, 10 are printed
    // and the line says 2 more; with exactly 10 it is left out.
    if (contents.checks.size() > CHECKS_SHOWN) {
        put_count(out, "  ... and ", contents.checks.size() - CHECKS_SHOWN);
        out.put(" more in checks.tsv\n");
    }
    out.put("Tables written to ");
    out.put(folder);
    out.put('\n');
}

}  // namespace morvanti
