#include "report/page_accessions.h"

#include <string>
#include <string_view>

#include "data/clone_name.h"
#include "report/accession_rows.h"
#include "report/html_escape.h"

namespace morvanti {
namespace {

constexpr std::string_view NONE = "<span class=\"none\">&#8212;</span>";

void cell(TextBuffer& out, std::string_view html, bool numeric = false) {
    out.put(numeric ? "<td class=\"n\">" : "<td>");
    out.put(html);
    out.put("</td>");
}

void number_cell(TextBuffer& out, long long value) { cell(out, std::to_string(value), true); }

// A clone by its name as read, the mark of an incomplete clone and its
// number; its position in the file shows on hover. A dash for none.
void put_clone(TextBuffer& out, const AccessionClone& clone) {
    if (!clone.named()) {
        out.put(NONE);
        return;
    }
    out.put("<span title=\"clone ");
    out.put_int(clone.position + 1);
    out.put(" in the file\">");
    out.put(html_escape(clone.name));
    if (clone.incomplete) out.put(INCOMPLETE_MARK);
    out.put("&#160;<span class=\"nr\">");
    out.put_int(clone.number);
    out.put("</span></span>");
}

void clone_cell(TextBuffer& out, const AccessionClone& clone) {
    out.put("<td>");
    put_clone(out, clone);
    out.put("</td>");
}

// A confidence, or a dash where the table writes NA.
void confidence_cell(TextBuffer& out, const std::string& confidence) {
    cell(out, confidence == "NA" ? NONE : std::string_view(confidence));
}

void head(TextBuffer& out) {
    struct Column {
        const char* name;
        bool numeric;
    };
    const Column columns[] = {
        {"Position", true},
        {"Number", true},
        {"Name", false},
        {"Incomplete", false},
        {"Group", true},
        {"Representative", false},
        {"Parent 1", false},
        {"Parent 2", false},
        {"Pair confidence", false},
        {"Single parent", false},
        {"Single confidence", false},
        {"Offspring", true},
        {"Offspring names", false},
        {"Claim lines", false},
        {"Verdicts", false},
    };
    out.put("<thead><tr>");
    for (const Column& column : columns) {
        out.put(column.numeric ? "<th class=\"n\">" : "<th>");
        out.put(column.name);
        out.put("</th>");
    }
    out.put("</tr></thead>\n<tbody>\n");
}

void put_row(TextBuffer& out, const AccessionRow& row) {
    out.put("<tr class=\"accession\" data-clones=\"");
    out.put_int(row.clone.position + 1);
    out.put("\">");
    number_cell(out, row.clone.position + 1);
    number_cell(out, row.clone.number);
    out.put("<td>");
    out.put(html_escape(row.clone.name));
    if (row.clone.incomplete) out.put(INCOMPLETE_MARK);
    out.put("</td>");
    cell(out, row.clone.incomplete ? "TRUE" : "FALSE");
    if (row.group >= 0) {
        number_cell(out, row.group + 1);
    } else {
        cell(out, NONE, true);
    }
    clone_cell(out, row.representative);
    clone_cell(out, row.pair_parent1);
    clone_cell(out, row.pair_parent2);
    confidence_cell(out, row.pair_confidence);
    clone_cell(out, row.single_parent);
    confidence_cell(out, row.single_confidence);
    number_cell(out, static_cast<long long>(row.offspring.size()));
    out.put("<td>");
    for (std::size_t i = 0; i < row.offspring.size(); ++i) {
        if (i > 0) out.put(", ");
        put_clone(out, row.offspring[i]);
    }
    out.put("</td><td>");
    for (std::size_t i = 0; i < row.claim_lines.size(); ++i) {
        if (i > 0) out.put(", ");
        out.put_int(row.claim_lines[i]);
    }
    if (row.claim_lines.empty()) out.put(NONE);
    out.put("</td><td>");
    for (std::size_t i = 0; i < row.claim_verdicts.size(); ++i) {
        if (i > 0) out.put(", ");
        out.put(html_escape(row.claim_verdicts[i]));
    }
    if (row.claim_verdicts.empty()) out.put(NONE);
    out.put("</td></tr>\n");
}

}  // namespace

void put_accessions_section(const ReportContents& contents, TextBuffer& out) {
    out.put("<section id=\"accessions\">\n<h2>Accessions</h2>\n");
    const std::vector<AccessionRow> rows = accession_rows(contents);
    if (rows.empty()) {
        out.put("<p class=\"none\">The data file holds no clone.</p>\n</section>\n");
        return;
    }
    out.put(
        "<p>Every clone of the collection in file order, synonyms included: its synonym group and the member "
        "that stands for it, the parent pair assigned to it (or, where no pair is assigned, its single parent) "
        "with the confidence, the clones it is assigned to as a parent, and the verdicts of the recorded "
        "pedigrees that name it as the offspring. The same rows are in "
        "<a href=\"accessions.tsv\">accessions.tsv</a>.</p>\n");
    out.put("<div class=\"wrap\"><table class=\"sortable accessions\">\n");
    head(out);
    for (const AccessionRow& row : rows) put_row(out, row);
    out.put("</tbody></table></div>\n</section>\n");
}

}  // namespace morvanti
