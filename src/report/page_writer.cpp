/*
 * Writes the HTML fragments the report page is built from, such as clone and locus names, table
 * parts and the sentence after a shortened list, by appending to the text buffer held in the Page.
 * Text that comes from the data file is escaped through put_text, while headings, class names and
 * cell contents go out as given, so callers pass those as finished HTML. Several functions leave
 * an element open for the next call: a table is open_table, put_table_head, the rows, then
 * close_table. Positions, groups and loci count from 0 in the code and clones and groups from 1 in
 * the markup.
 */
#include "report/page_writer.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "data/clone_name.h"
#include "report/html_escape.h"
#include "report/report_page.h"

namespace morvanti {
namespace {

bool valid_clone(const Page& page, int position) { return position >= 0 && position < page.data.clone_count; }

}  // namespace

Page page_of(const ReportContents& contents, TextBuffer& out) {
    static const std::unique_ptr<const GenotypeData> no_data = std::make_unique<const GenotypeData>();
    return Page{contents, contents.data != nullptr ? *contents.data : *no_data, out};
}

std::size_t shown_rows(std::size_t all) { return std::min(all, static_cast<std::size_t>(PAGE_LIST_ROWS)); }

void put_text(Page& page, std::string_view raw) { page.out.put(html_escape(raw)); }

void put_clone_label(Page& page, int position) {
    if (!valid_clone(page, position)) {
        page.out.put("<span class=\"none\">?</span>");
        return;
    }
    const CloneRecord& record = page.data.clones[static_cast<std::size_t>(position)];
    put_text(page, name_as_read(record));
    if (record.incomplete != 0) {
        page.out.put("<span class=\"incomplete\" title=\"incomplete clone\">");
        page.out.put(INCOMPLETE_MARK);
        page.out.put("</span>");
    }
}

void put_clone(Page& page, int position) {
    // Checked here as well as in put_clone_label, because the number below is read from the
    // clone's record directly.
    if (!valid_clone(page, position)) {
        page.out.put("<span class=\"none\">?</span>");
        return;
    }
    page.out.put("<span class=\"name\" title=\"clone ");
    page.out.put_int(position + 1);
    page.out.put(" in the file\">");
    put_clone_label(page, position);
    // The non-breaking space keeps the number on the same line as the end of the name.
    page.out.put("&#160;<span class=\"nr\">");
    page.out.put_int(page.data.clones[static_cast<std::size_t>(position)].number);
    page.out.put("</span></span>");
}

void put_group_names(Page& page, int position, int group) {
    const std::vector<SynonymGroup>& groups = page.contents.groups;
    // Covers the -1 of a clone without a group as well as an index past the list.
    if (group < 0 || static_cast<std::size_t>(group) >= groups.size()) return;
    page.out.put("<span class=\"nr\" title=\"synonym group ");
    page.out.put_int(group + 1);
    page.out.put("\">");
    for (const int member : groups[static_cast<std::size_t>(group)].clones) {
        // The clone itself is already written by the caller: for a group of positions 4 and 9 and
        // position 4, only the name of 9 follows.
        if (member == position || !valid_clone(page, member)) continue;
        page.out.put(" = <span class=\"name\">");
        put_clone_label(page, member);
        page.out.put("</span>");
    }
    page.out.put("</span>");
}

void put_locus_name(Page& page, int locus) {
    if (locus >= 0 && locus < page.data.locus_count) {
        page.out.put("<span class=\"name\">");
        put_text(page, page.data.loci[static_cast<std::size_t>(locus)].name);
        page.out.put("</span>");
    } else {
        page.out.put("?");
    }
}

void put_locus_list(Page& page, LocusMask mask) {
    bool first = true;
    // Stopping at 64 keeps the shift within a 64-bit mask. Bits at or above locus_count are not
    // read, so a mask with only such bits gives "none".
    for (int locus = 0; locus < page.data.locus_count && locus < 64; ++locus) {
        // Bit i stands for locus i: mask 5 (binary 101) lists loci 0 and 2.
        if ((mask >> locus & 1) == 0) continue;
        if (!first) page.out.put(", ");
        first = false;
        put_locus_name(page, locus);
    }
    if (first) page.out.put("<span class=\"none\">none</span>");
}

void put_loci(Page& page, int count) {
    page.out.put_int(count);
    page.out.put(count == 1 ? " locus" : " loci");
}

void open_table(Page& page, std::string_view classes) {
    page.out.put("<div class=\"scroll\"><table class=\"");
    page.out.put(classes);
    page.out.put("\">\n");
}

void close_table(Page& page) { page.out.put("</tbody></table></div>\n"); }

// Columns are matched to `numeric` by their heading text, so the spelling must agree exactly, and
// an unmatched entry has no effect. The body opened here is the one close_table ends.
void put_table_head(Page& page, std::initializer_list<std::string_view> names,
                    std::initializer_list<std::string_view> numeric) {
    page.out.put("<thead><tr>");
    for (std::string_view name : names) {
        const bool n = std::find(numeric.begin(), numeric.end(), name) != numeric.end();
        page.out.put(n ? "<th class=\"n\">" : "<th>");
        page.out.put(name);
        page.out.put("</th>");
    }
    page.out.put("</tr></thead>\n<tbody>\n");
}

void put_cell(Page& page, std::string_view content, bool numeric) {
    page.out.put(numeric ? "<td class=\"n\">" : "<td>");
    page.out.put(content);
    page.out.put("</td>");
}

void put_number_cell(Page& page, const std::string& content) { put_cell(page, content, true); }

// Leaves the row open, so the caller adds its further cells and ends the row.
void put_two_clone_cells(Page& page, std::string_view row_class, int first, int second, LocusMask compared,
                         LocusMask listed, int first_group, int second_group) {
    page.out.put("<tr class=\"");
    page.out.put(row_class);
    // Both clones as 1-based positions: 0 and 4 give "1 5".
    page.out.put("\" data-clones=\"");
    page.out.put_int(first + 1);
    page.out.put(" ");
    page.out.put_int(second + 1);
    page.out.put("\"><td>");
    put_clone(page, first);
    put_group_names(page, first, first_group);
    page.out.put("</td><td>");
    put_clone(page, second);
    put_group_names(page, second, second_group);
    page.out.put("</td>");
    put_number_cell(page, std::to_string(std::popcount(compared)));
    page.out.put("<td>");
    put_locus_list(page, listed);
    page.out.put("</td>");
}

void put_rest(Page& page, std::size_t shown, std::size_t all, std::string_view items, std::string_view table) {
    // Nothing was cut off. Returning here also keeps the unsigned all - shown below from wrapping;
    // with 20 shown of 50 it gives 30.
    if (shown >= all) return;
    // The wording holds only for a list sorted with the strongest first.
    page.out.put("<p class=\"more\">Shown are the strongest ");
    page.out.put_int(static_cast<long long>(shown));
    page.out.put(" of ");
    page.out.put_int(static_cast<long long>(all));
    page.out.put(" ");
    page.out.put(items);
    page.out.put("; the other ");
    page.out.put_int(static_cast<long long>(all - shown));
    page.out.put(" are in <a href=\"");
    page.out.put(table);
    page.out.put("\">");
    page.out.put(table);
    page.out.put("</a>, with all the columns.</p>\n");
}

}  // namespace morvanti
