/*
 * Writes each recorded pedigree beside its verdict and the best pair found, when a pedigree file
 * was given. The claims are not moved: a list of indices puts those that need attention first, and
 * the table is cut only after that, so they are the last to be dropped from the page.
 */
#include "report/page_claims.h"

#include <cstddef>
#include <vector>

#include "format/table_number.h"
#include "report/assignment_confidence.h"
#include "report/page_writer.h"

namespace morvanti {

// The excluded claims and those with a strict better pair first, then the
// others, each in file order.
void put_claims_section(const ReportContents& contents, TextBuffer& out) {
    Page page = page_of(contents, out);
    const ReportContents& c = page.contents;
    // Without a pedigree file not even the heading is written, whereas a file without claims gets
    // a section that says so.
    if (!c.pedigree_given) return;
    page.out.put("<section id=\"claims\">\n<h2>Recorded pedigrees</h2>\n");
    if (c.pedigree.rows.empty()) {
        page.out.put("<p class=\"none\">The pedigree file holds no claim.</p>\n</section>\n");
        return;
    }
    page.out.put(
        "<p>Each recorded pedigree held against the genotypes: its verdict, the loci at which the "
        "offspring does not fit the recorded parents, and the best pair the assignment found instead. "
        "All claims are in <a href=\"claims.tsv\">claims.tsv</a>.</p>\n");
    std::vector<std::size_t> order;
    // The first pass takes the claims that need attention, the second the others. If only claims 1
    // and 2 of 0 to 3 qualify, the order is 1, 2, 0, 3. Each index enters in exactly one pass, so
    // `order` is as long as the claims.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < c.pedigree.rows.size(); ++i) {
            const ClaimResult& claim = c.pedigree.rows[i];
            const bool first = claim.verdict == ClaimVerdict::excluded || claim.better_found;
            if (first == (pass == 0)) order.push_back(i);
        }
    open_table(page, "sortable claims");
    put_table_head(
        page,
        {"Line", "Offspring", "Recorded parents", "Verdict", "Failing loci", "lod", "Best pair found", "Confidence"},
        {"Line", "lod"});
    const std::size_t shown = shown_rows(order.size());
    // A recorded clone has three forms: found in the collection, left blank in the record, or
    // named but not found. The last shows the recorded value, so that a misspelt name can be
    // recognised.
    const auto claimed = [&](const ClaimedClone& clone) {
        if (clone.position >= 0) {
            put_clone(page, clone.position);
        } else if (clone.value.empty()) {
            page.out.put("<span class=\"none\">unknown</span>");
        } else {
            put_text(page, clone.value);
            page.out.put(" <span class=\"nr\">(not found)</span>");
        }
    };
    for (std::size_t i = 0; i < shown; ++i) {
        const ClaimResult& claim = c.pedigree.rows[order[i]];
        page.out.put("<tr class=\"claim\">");
        put_number_cell(page, std::to_string(claim.claim.line));
        page.out.put("<td>");
        claimed(claim.offspring);
        page.out.put("</td><td>");
        claimed(claim.parent1);
        page.out.put(" &#215; ");
        claimed(claim.parent2);
        page.out.put("</td><td>");
        page.out.put(claim_verdict_text(claim.verdict));
        if (claim.reversed) page.out.put(" <span class=\"nr\">(reversed?)</span>");
        if (claim.better_found) page.out.put(" <span class=\"nr\">(better pair found)</span>");
        page.out.put("</td><td>");
        put_text(page, claim.failing_genotypes);
        page.out.put("</td>");
        put_number_cell(page, table_fixed(claim.lod, 4));
        page.out.put("<td>");
        // Only the first parent is tested, so both positions have to be set together.
        if (claim.best_parent1 >= 0) {
            put_clone(page, claim.best_parent1);
            page.out.put(" &#215; ");
            put_clone(page, claim.best_parent2);
        } else {
            page.out.put("<span class=\"none\">&#8212;</span>");
        }
        page.out.put("</td>");
        put_cell(page, confidence_text(claim.best_confidence));
        page.out.put("</tr>\n");
    }
    close_table(page);
    put_rest(page, shown, order.size(), "claims", "claims.tsv");
    page.out.put("</section>\n");
}

}  // namespace morvanti
