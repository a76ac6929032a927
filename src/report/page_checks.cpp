/*
 * Writes the findings of the input checks as a table in the order they are stored, or one sentence
 * when there are none. Line, clone and locus are optional in a finding, and their cells stay empty
 * when unset.
 */
#include "report/page_checks.h"

#include <cstddef>

#include "report/page_writer.h"

namespace morvanti {

void put_checks_section(const ReportContents& contents, TextBuffer& out) {
    Page page = page_of(contents, out);
    const ReportContents& c = page.contents;
    page.out.put("<section id=\"checks\">\n<h2>Input checks</h2>\n");
    if (c.checks.empty()) {
        page.out.put("<p class=\"none\">The input checks found nothing to report.</p>\n</section>\n");
        return;
    }
    page.out.put(
        "<p>What the data file holds that may not be what was meant. None of it stops the run; "
        "all of it is in <a href=\"checks.tsv\">checks.tsv</a>.</p>\n");
    open_table(page, "sortable checks");
    put_table_head(page, {"Check", "Line", "Clone", "Locus", "What was found", "What to do"}, {"Line"});
    // Cuts the table only; `put_rest` below gets the full count as well.
    const std::size_t shown = shown_rows(c.checks.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const InputCheck& check = c.checks[i];
        page.out.put("<tr class=\"check\"><td>");
        put_text(page, check.check);
        page.out.put("</td><td class=\"n\">");
        // Lines count from 1, so 0 means no line. Clones and loci count from 0, which is why their
        // tests below accept 0 and reject negative values.
        if (check.line > 0) page.out.put_int(check.line);
        page.out.put("</td><td>");
        if (check.clone >= 0) put_clone(page, check.clone);
        page.out.put("</td><td>");
        if (check.locus >= 0) put_locus_name(page, check.locus);
        page.out.put("</td><td>");
        page.out.put("<span class=\"text\">");
        put_text(page, check.detail);
        page.out.put("</span></td><td><span class=\"text\">");
        put_text(page, check.advice);
        page.out.put("</span></td></tr>\n");
    }
    close_table(page);
    put_rest(page, shown, c.checks.size(), "findings", "checks.tsv");
    page.out.put("</section>\n");
}

}  // namespace morvanti
