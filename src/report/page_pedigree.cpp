#include "report/page_pedigree.h"

#include "report/page_writer.h"

namespace morvanti {

void put_pedigree_section(const ReportContents& contents, const PedigreeGraph& pedigree, TextBuffer& out) {
    Page page = page_of(contents, out);
    page.out.put("<section id=\"pedigree\" class=\"pedigree\">\n<h2>Pedigree</h2>\n");
    if (!pedigree.error.empty()) {
        page.out.put("<p class=\"none\">The pedigree could not be drawn: ");
        put_text(page, pedigree.error);
        page.out.put("</p>\n");
    }
    if (pedigree.groups.empty()) {
        page.out.put("<p class=\"none\">No relation to draw.</p>\n</section>\n");
        return;
    }
    page.out.put(
        "<p>One drawing per kin group (clones joined by relations), the largest first. A box is a "
        "clone; a double box a synonym group with all its names. Solid arrows lead from the parents to "
        "the offspring of a trio, dashed arrows from those of a near-miss trio; a grey line joins a "
        "duo. Clones without a relation are left out. The same drawing is in "
        "<a href=\"pedigree.svg\">pedigree.svg</a>, and as Graphviz input in "
        "<a href=\"pedigree.dot\">pedigree.dot</a>.</p>\n");
    page.out.put("<p class=\"note\">Drawn: ");
    page.out.put_int(pedigree.trios_drawn);
    page.out.put(" trios, ");
    page.out.put_int(pedigree.near_trios_drawn);
    page.out.put(" near-miss trios and ");
    page.out.put_int(pedigree.duos_drawn);
    page.out.put(pedigree.duos_drawn == 1 ? " duo" : " duos");
    page.out.put(" (the strongest of those with no failing locus that no trio joins)");
    page.out.put(".");
    if (pedigree.trios_drawn < pedigree.trios_listed || pedigree.near_trios_drawn < pedigree.near_trios_listed)
        page.out.put(
            " Not every listed trio is drawn: trios among synonyms are not, nor those beyond the strongest "
            "that would crowd a drawing past reading; the lists above and trios.tsv hold them all.");
    page.out.put("</p>\n");
    page.out.put("<div class=\"kin-groups\">\n");
    int number = 0;
    for (const KinGroup& group : pedigree.groups) {
        ++number;
        page.out.put("<figure class=\"kin-group\"><figcaption>Kin group ");
        page.out.put_int(number);
        page.out.put(": ");
        page.out.put_int(static_cast<long long>(group.nodes.size()));
        page.out.put(group.nodes.size() == 1 ? " node, " : " nodes, ");
        page.out.put_int(group.trios);
        page.out.put(group.trios == 1 ? " trio" : " trios");
        if (group.near_trios > 0) {
            page.out.put(", ");
            page.out.put_int(group.near_trios);
            page.out.put(" near-miss");
        }
        if (group.duos > 0) {
            page.out.put(", ");
            page.out.put_int(group.duos);
            page.out.put(group.duos == 1 ? " duo" : " duos");
        }
        page.out.put("</figcaption>\n");
        // At its natural size, so that no label shrinks; the box scrolls instead.
        page.out.put("<div class=\"drawing\">");
        page.out.put(group.svg);
        page.out.put("</div></figure>\n");
    }
    page.out.put("</div>\n</section>\n");
}

}  // namespace morvanti
