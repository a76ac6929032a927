/*
 * Writes the Summary section of the HTML report: a table of facts about the data and the run, then
 * a table that sets the number of items found beside the number expected by chance. The counts of
 * pairs, duos and trios come from list_counts, and the other two rows are plain sizes of lists in
 * the contents. Both forms of summary_row end in the same five cells, which match the two-line
 * table head.
 */
#include "report/page_summary.h"

#include <string>
#include <string_view>

#include "data/clone_name.h"
#include "format/table_number.h"
#include "report/list_counts.h"
#include "report/page_writer.h"

namespace morvanti {
namespace {

// Counts clones, not gaps: a clone is counted once when its incomplete field is not zero. Values
// of 0, 3, 0 and 1 give 2.
int incomplete_clones(const GenotypeData& data) {
    int count = 0;
    for (int i = 0; i < data.clone_count; ++i)
        if (data.clones[static_cast<std::size_t>(i)].incomplete != 0) ++count;
    return count;
}

// A row of the counts: listed, of them exact, and the numbers of unrelated
// items expected to pass exactly and with up to K failing loci.
void summary_row(Page& page, std::string_view what, std::size_t listed, const std::string& exact,
                 const std::string& expected_exact, const std::string& expected_near) {
    // The label and the cells are written as markup, so callers pass either formatted numbers or
    // ready HTML such as the dash below. Text from the data file would have to go through put_text
    // instead.
    page.out.put("<tr><th scope=\"row\">");
    page.out.put(what);
    page.out.put("</th>");
    put_number_cell(page, std::to_string(listed));
    put_number_cell(page, exact);
    put_number_cell(page, expected_exact);
    put_number_cell(page, expected_near);
    page.out.put("</tr>\n");
}

// The row for a list that has expectations: it turns the numbers into text and leaves the layout
// to the overload above. The expected counts are in exponent form, since they can lie far below 1.
void summary_row(Page& page, const ListCount& count) {
    summary_row(page, count.label, count.listed, std::to_string(count.exact), table_exponent(count.expected_exact),
                table_exponent(count.expected_near));
}

}  // namespace

void put_summary_section(const ReportContents& contents, TextBuffer& out) {
    Page page = page_of(contents, out);
    const ReportContents& c = page.contents;
    const GenotypeData& data = page.data;
    const ListCounts counts = list_counts(c);

    page.out.put("<section id=\"summary\">\n<h2>Summary</h2>\n<table class=\"facts\"><tbody>\n");
    page.out.put("<tr><th scope=\"row\">Data file</th><td>");
    // The path and the date are free text, so they go through put_text, while the numbers below go
    // straight to the buffer.
    put_text(page, c.data_path);
    page.out.put("</td></tr>\n<tr><th scope=\"row\">Date of the run</th><td>");
    put_text(page, c.run_date);
    page.out.put("</td></tr>\n<tr><th scope=\"row\">Clones</th><td class=\"n\">");
    page.out.put_int(data.clone_count);
    page.out.put("</td></tr>\n<tr><th scope=\"row\">Loci</th><td class=\"n\">");
    page.out.put_int(data.locus_count);
    page.out.put("</td></tr>\n<tr><th scope=\"row\">Incomplete clones</th><td class=\"n\">");
    page.out.put_int(incomplete_clones(data));
    page.out.put("</td></tr>\n<tr><th scope=\"row\">Loci allowed to fail (K)</th><td class=\"n\">");
    page.out.put_int(c.options.mismatches);
    page.out.put("</td></tr>\n<tr><th scope=\"row\">Fewest loci compared (M)</th><td class=\"n\">");
    page.out.put_int(c.options.min_loci);
    page.out.put("</td></tr>\n</tbody></table>\n<p class=\"note\"><span class=\"incomplete\">");
    page.out.put(INCOMPLETE_MARK);
    page.out.put(
        "</span> after a name marks an incomplete clone: one with no result at one locus or more. "
        "Names are shown as the data file gives them.</p>\n");

    // Three headings span both lines of the head, and "Expected by chance" spans the two columns
    // named in the second line, which makes five columns. The wrapper, the table and its body are
    // opened by hand here but closed by close_table, so the nesting must stay the one that call
    // expects.
    page.out.put(
        "<div class=\"scroll\"><table class=\"counts\">\n<thead><tr><th rowspan=\"2\">Found</th><th class=\"n\" "
        "rowspan=\"2\">Listed</th>"
        "<th class=\"n\" rowspan=\"2\">Of them exact</th><th colspan=\"2\">Expected by chance</th></tr>\n"
        "<tr><th class=\"n\">exact</th><th class=\"n\">in all</th></tr></thead>\n<tbody>\n");
    // A dash, not a zero, for rows where exactness and chance do not apply: a 0 would claim that
    // nothing was exact or expected.
    const std::string none = "<span class=\"none\">&#8212;</span>";
    summary_row(page, counts.pairs);
    summary_row(page, "Synonym groups", c.groups.size(), none, none, none);
    summary_row(page, counts.duos);
    summary_row(page, counts.trios);
    summary_row(page, "Input checks", c.checks.size(), none, none, none);
    close_table(page);
    page.out.put(
        "<p class=\"note\">Exact: no locus differs or fails. Expected by chance: how many pairs of unrelated "
        "clones would agree, and how many unrelated duos and trios would pass the exclusion test, at every "
        "locus (exact) and at all but at most K loci (in all), among the ");
    // The numbers tested give the expectations their scale. They are written without decimals
    // because they count items, although table_fixed takes them as numbers with a fraction.
    page.out.put(table_fixed(c.run_chances.tested_pairs, 0));
    page.out.put(" pairs, ");
    page.out.put(table_fixed(c.run_chances.tested_trios, 0));
    page.out.put(" trios and ");
    page.out.put(table_fixed(c.run_chances.tested_duos, 0));
    page.out.put(
        " duos tested. A count near its expectation says that most of the listed items may be chance; each "
        "list below says so where chance alone gives at least half of it.</p>\n"
        "</section>\n");
}

}  // namespace morvanti
