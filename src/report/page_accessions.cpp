/*
 * Writes the accessions table, one table row for each entry that `accession_rows` gives. The
 * section function builds the rows and writes the frame, `put_row` fills the eight cells, and its
 * two helpers put a dash where there is nothing to show. Text goes out both directly and through
 * the page, so the order of the calls is the order of the document.
 */
#include "report/page_accessions.h"

#include <string>
#include <string_view>

#include "report/accession_rows.h"
#include "report/page_writer.h"

namespace morvanti {
namespace {

constexpr std::string_view NONE = "<span class=\"none\">&#8212;</span>";

// A clone by the page's label (name as read, incomplete mark, number); a
// dash for none.
void put_named(Page& page, const AccessionClone& clone) {
    if (clone.named()) {
        put_clone(page, clone.position);
    } else {
        page.out.put(NONE);
    }
}

// `given` tells whether there is an assignment at all: without one the dash is shown whatever the
// text holds, and "NA" counts as no confidence.
void put_confidence(Page& page, const std::string& confidence, bool given) {
    put_cell(page, given && confidence != "NA" ? std::string_view(confidence) : NONE);
}

void put_row(Page& page, const AccessionRow& row) {
    page.out.put("<tr class=\"accession\" data-clones=\"");
    // Positions count from 0 and the numbers on the page from 1, so position 0 is written as 1.
    page.out.put_int(row.clone.position + 1);
    page.out.put("\"><td>");
    put_named(page, row.clone);
    page.out.put("</td><td>");
    if (row.group >= 0) {
        page.out.put_int(row.group + 1);
        // A member that stands for its own group shows the group number alone; the others read
        // like "3, as" and the representative.
        if (row.representative.named() && row.representative.position != row.clone.position) {
            page.out.put(", as ");
            put_named(page, row.representative);
        }
    } else {
        page.out.put(NONE);
    }
    page.out.put("</td><td>");
    // The first parent alone decides whether there is a pair. The same flag later governs the
    // confidence cell, so a row without parents cannot show a pair confidence.
    const bool pair = row.pair_parent1.named();
    if (pair) {
        put_named(page, row.pair_parent1);
        page.out.put(" &#215; ");
        put_named(page, row.pair_parent2);
    } else {
        page.out.put(NONE);
    }
    page.out.put("</td>");
    put_confidence(page, row.pair_confidence, pair);
    page.out.put("<td>");
    put_named(page, row.single_parent);
    page.out.put("</td>");
    put_confidence(page, row.single_confidence, row.single_parent.named());
    page.out.put("<td>");
    for (std::size_t i = 0; i < row.offspring.size(); ++i) {
        if (i > 0) page.out.put(", ");
        put_named(page, row.offspring[i]);
    }
    if (row.offspring.empty()) page.out.put(NONE);
    page.out.put("</td><td>");
    for (std::size_t i = 0; i < row.claim_verdicts.size(); ++i) {
        if (i > 0) page.out.put(", ");
        put_text(page, row.claim_verdicts[i]);
        // Lines belong to verdicts by index. With three verdicts and two lines, the third verdict
        // is written without a line.
        if (i < row.claim_lines.size()) {
            page.out.put(" <span class=\"nr\">(line ");
            page.out.put_int(row.claim_lines[i]);
            page.out.put(")</span>");
        }
    }
    if (row.claim_verdicts.empty()) page.out.put(NONE);
    page.out.put("</td></tr>\n");
}

}  // namespace

void put_accessions_section(const ReportContents& contents, TextBuffer& out) {
    Page page = page_of(contents, out);
    out.put("<section id=\"accessions\">\n<h2>Accessions</h2>\n");
    const std::vector<AccessionRow> rows = accession_rows(contents);
    if (rows.empty()) {
        // This path ends the section itself, because the closing tag at the end of the function is
        // not reached.
        out.put("<p class=\"none\">The data file holds no clone.</p>\n</section>\n");
        return;
    }
    out.put(
        "<p>Every clone of the collection in file order, synonyms included: its synonym group (and the member "
        "that stands for it in the searches), the parent pair assigned to it or, where no pair is assigned, its "
        "single parent, each with its confidence, the clones it is the assigned parent of, and the verdicts of "
        "the recorded pedigrees that name it as the offspring. The same rows, with every column, are in "
        "<a href=\"accessions.tsv\">accessions.tsv</a>.</p>\n");
    open_table(page, "sortable accessions");
    put_table_head(page, {"Clone", "Synonym group", "Parents", "Confidence", "Single parent", "Confidence",
                          "Parent of", "Recorded pedigree"});
    for (const AccessionRow& row : rows) put_row(page, row);
    close_table(page);
    out.put("</section>\n");
}

}  // namespace morvanti
