/*
 * Writes the clones whose parent pair or single parent reaches strict or relaxed confidence, under
 * a text that gives the critical deltas. The confidences are computed first and kept beside each
 * clone's index, so that filtering, sorting and writing all use the same values. Sorting comes
 * before the cut to the rows shown, so the page keeps the head of the order and `put_rest`
 * accounts for the remainder.
 */
#include "report/page_assignments.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "format/table_number.h"
#include "report/assignment_confidence.h"
#include "report/page_writer.h"

namespace morvanti {
namespace {

// A folded clone of an assignment by its name, with its group's other names.
void put_folded_clone(Page& page, int folded_clone) {
    const ReportContents& c = page.contents;
    // A negative index or one past the folded clones gives the dash, so the lookups below stay in
    // range.
    if (folded_clone < 0 || static_cast<std::size_t>(folded_clone) >= c.folded.original.size()) {
        page.out.put("<span class=\"none\">&#8212;</span>");
        return;
    }
    // Two numberings meet here: `original` is indexed by folded clone, `group_of` by position in
    // the collection. If `original[3]` is 5, the group is `group_of[5]`, not `group_of[3]`.
    const int position = c.folded.original[static_cast<std::size_t>(folded_clone)];
    put_clone(page, position);
    put_group_names(page, position, c.folded.group_of[static_cast<std::size_t>(position)]);
}

}  // namespace

void put_assignments_section(const ReportContents& contents, TextBuffer& out) {
    Page page = page_of(contents, out);
    const ReportContents& c = page.contents;
    page.out.put(
        "<section id=\"assignments\">\n<h2>Assignments</h2>\n<p>For every clone as offspring, the most "
        "likely pair of parents among the clones of the collection (a clone with itself for a selfing) and "
        "the most likely single parent, by their lod; delta is the lead of that lod over the runner-up "
        "(or over 0). The confidence comes from ");
    page.out.put_int(c.simulation.simulations);
    page.out.put(
        " offspring simulated from the collection's own clones, frequencies, missing data and typing "
        "errors and assigned the same way: strict where at least 95% of the simulated assignments with "
        "that delta were right, relaxed where 80% were. Critical deltas: pairs ");
    // The kind and the level select each critical delta. It is printed with the same four decimals
    // as the delta columns, so readers can compare the two.
    page.out.put(table_fixed(critical_delta_of(c.simulation, "pair", STRICT_LEVEL), 4));
    page.out.put(" strict, ");
    page.out.put(table_fixed(critical_delta_of(c.simulation, "pair", RELAXED_LEVEL), 4));
    page.out.put(" relaxed; single parents ");
    page.out.put(table_fixed(critical_delta_of(c.simulation, "single", STRICT_LEVEL), 4));
    page.out.put(" strict, ");
    page.out.put(table_fixed(critical_delta_of(c.simulation, "single", RELAXED_LEVEL), 4));
    page.out.put(
        " relaxed. A single parent may as well be an offspring: genotypes cannot tell which way round. "
        "Every clone is in <a href=\"assignments.tsv\">assignments.tsv</a>.</p>\n");
    // The confidences of each clone, worked out once.
    struct Shown {
        // Index into `assignments`, which is also the folded number of the offspring; sorting
        // moves it along with its confidences.
        std::size_t at;
        Confidence pair;
        Confidence single;
    };
    std::vector<Shown> rows;
    for (std::size_t at = 0; at < c.assignments.size(); ++at) {
        const Assignment& a = c.assignments[at];
        const Shown row{at, pair_confidence(c, a.pair),
                        single_confidence(c, a.single, single_relationship(c, static_cast<int>(at), a.single))};
        // One confident kind is enough to keep a clone; the other kind then shows as a dash in its
        // row.
        if (row.pair != Confidence::none || row.single != Confidence::none) rows.push_back(row);
    }
    // Strict before relaxed (by the better of the two kinds), then the larger
    // lead of the pair over its runner-up; ties in file order.
    const auto best_confidence = [](const Shown& row) {
        // Taking the minimum rests on the enumerators running from strict to none: a relaxed pair
        // with a strict single parent counts as strict.
        return std::min(static_cast<int>(row.pair), static_cast<int>(row.single));
    };
    // Rows were added by rising index, and the stable sort keeps that order where the comparison
    // finds no difference.
    std::stable_sort(rows.begin(), rows.end(), [&](const Shown& row_x, const Shown& row_y) {
        const int cx = best_confidence(row_x);
        const int cy = best_confidence(row_y);
        if (cx != cy) return cx < cy;
        const std::size_t x = row_x.at;
        const std::size_t y = row_y.at;
        // A clone without an assigned pair sorts after those with a finite delta of the same
        // confidence. Confidence still comes first: a strict single parent without a pair precedes
        // a relaxed pair with a delta of 3.
        const double dx = c.assignments[x].pair.assigned ? c.assignments[x].pair.delta : -INFINITY;
        const double dy = c.assignments[y].pair.assigned ? c.assignments[y].pair.delta : -INFINITY;
        return dx > dy;
    });
    if (rows.empty()) {
        page.out.put(
            "<p class=\"none\">No clone has parents assigned with strict or relaxed confidence.</p>\n"
            "</section>\n");
        return;
    }
    open_table(page, "sortable assignments");
    put_table_head(
        page, {"Offspring", "Parents", "lod", "delta", "Confidence", "Single parent", "lod", "delta", "Confidence"},
        {"lod", "delta"});
    const std::size_t shown = shown_rows(rows.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const std::size_t at = rows[i].at;
        const Assignment& a = c.assignments[at];
        const Confidence pair = rows[i].pair;
        const Confidence single = rows[i].single;
        page.out.put("<tr class=\"assignment\"><td>");
        put_folded_clone(page, static_cast<int>(at));
        page.out.put("</td><td>");
        // The test is on confidence, not on assignment, so a pair that was assigned but reached no
        // confidence is left out of the row.
        if (pair != Confidence::none) {
            put_folded_clone(page, a.pair.parent1);
            page.out.put(" &#215; ");
            put_folded_clone(page, a.pair.parent2);
            page.out.put("</td>");
            put_number_cell(page, table_fixed(a.pair.lod, 4));
            put_number_cell(page, table_fixed(a.pair.delta, 4));
        } else {
            // The dash takes the parents cell, and two empty cells stand for lod and delta, so the
            // row keeps its nine columns.
            page.out.put("<span class=\"none\">&#8212;</span></td><td></td><td></td>");
        }
        put_cell(page, confidence_text(pair));
        page.out.put("<td>");
        if (single != Confidence::none) {
            put_folded_clone(page, a.single.parent);
            page.out.put("</td>");
            put_number_cell(page, table_fixed(a.single.lod, 4));
            put_number_cell(page, table_fixed(a.single.delta, 4));
        } else {
            page.out.put("<span class=\"none\">&#8212;</span></td><td></td><td></td>");
        }
        put_cell(page, confidence_text(single));
        page.out.put("</tr>\n");
    }
    close_table(page);
    put_rest(page, shown, rows.size(), "assignments", "assignments.tsv");
    page.out.put("</section>\n");
}

}  // namespace morvanti
