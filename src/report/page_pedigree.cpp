/*
 * Writes the Pedigree section of the HTML report from a PedigreeGraph that already holds the
 * finished drawings, so nothing is laid out here. After the legend come a possible error, the
 * totals over the whole graph and then one figure per kin group, in the order the graph gives
 * them. A graph without groups ends the section early.
 */
#include "report/page_pedigree.h"

#include "report/page_writer.h"

namespace morvanti {

void put_pedigree_section(const ReportContents& contents, const PedigreeGraph& pedigree, TextBuffer& out) {
    Page page = page_of(contents, out);
    page.out.put("<section id=\"pedigree\" class=\"pedigree\">\n<h2>Pedigree</h2>\n");
    if (pedigree.groups.empty()) {
        page.out.put("<p class=\"none\">No relation to draw. No clone has a parent pair or a single parent "
                     "assigned with strict or relaxed confidence.</p>\n</section>\n");
        return;
    }
    page.out.put(
        "<p>The assignments with strict or relaxed confidence, one drawing per kin group (clones joined by "
        "them), the largest first. A box is a clone, named as in the tables; a double box a synonym group with "
        "all its names. Arrows lead from the assigned parents to the offspring, solid for strict confidence and "
        "dashed for relaxed; a double-headed orange arrow joins two clones each assigned as a parent of the other "
        "(the genotypes cannot tell which way round); a grey line joins a clone to its single parent where no "
        "arrow does (either may be the parent). Clones without an assignment are left out. A kin group too large "
        "to read as one drawing is drawn as its families, each offspring with its assigned parents. The same "
        "drawing is in <a href=\"pedigree.svg\">pedigree.svg</a>, and as Graphviz input, each kin group whole, in "
        "<a href=\"pedigree.dot\">pedigree.dot</a>.</p>\n");
    // An error does not end the section: the totals and the groups follow, since part of the
    // pedigree may have been drawn. The message is text and goes through put_text, unlike the
    // drawings below, which are markup.
    if (!pedigree.error.empty()) {
        page.out.put("<p class=\"none\">Not all of the pedigree could be drawn: ");
        put_text(page, pedigree.error);
        page.out.put(".</p>\n");
    }
    page.out.put("<p class=\"note\">Drawn: ");
    // Strict and relaxed are separate counts, so the total is their sum and the strict part is
    // given beside it: 12 strict and 5 relaxed read "17 parent pairs (12 strict)".
    page.out.put_int(pedigree.strict_pairs + pedigree.relaxed_pairs);
    page.out.put(" parent pairs (");
    page.out.put_int(pedigree.strict_pairs);
    page.out.put(" strict), ");
    page.out.put_int(pedigree.strict_singles + pedigree.relaxed_singles);
    page.out.put(" lines to a single parent (");
    page.out.put_int(pedigree.strict_singles);
    page.out.put(" strict), ");
    page.out.put_int(pedigree.reciprocal);
    page.out.put(" reciprocal arrows.</p>\n");
    page.out.put("<div class=\"kin-groups\">\n");
    // Groups have no number of their own; it is their place in the list, from 1, so another order
    // of the groups renumbers them.
    int number = 0;
    for (const KinGroup& group : pedigree.groups) {
        ++number;
        page.out.put("<figure class=\"kin-group\"><figcaption>Kin group ");
        page.out.put_int(number);
        page.out.put(": ");
        page.out.put_int(static_cast<long long>(group.nodes.size()));
        page.out.put(group.nodes.size() == 1 ? " node, " : " nodes, ");
        page.out.put_int(group.pairs);
        page.out.put(group.pairs == 1 ? " parent pair" : " parent pairs");
        // Single parents are mentioned only where there are some, while the count of parent pairs
        // is given even when it is 0.
        if (group.singles > 0) {
            page.out.put(", ");
            page.out.put_int(group.singles);
            page.out.put(group.singles == 1 ? " single parent" : " single parents");
        }
        // A count above 0 means that the group was split into one drawing per family; 0 means one
        // drawing of the whole group.
        if (group.families > 0) {
            page.out.put("; drawn as its ");
            page.out.put_int(group.families);
            page.out.put(group.families == 1 ? " family" : " families");
        }
        page.out.put("</figcaption>\n");
        // A group without a drawing keeps its caption and number, so the numbering has no gaps and
        // the reader sees which group is affected.
        if (group.svg.empty()) {
            page.out.put("<p class=\"none\">Not drawn.</p>\n");
        } else {
            // At its natural size, so that no label shrinks; the box scrolls instead.
            page.out.put("<div class=\"drawing\">");
            // The SVG is put in as it is, because it has to become part of the page; put_text is
            // for plain text.
            page.out.put(group.svg);
            page.out.put("</div>\n");
        }
        page.out.put("</figure>\n");
    }
    page.out.put("</div>\n</section>\n");
}

}  // namespace morvanti
