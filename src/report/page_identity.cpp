/*
 * Writes the synonym groups and then the pairs of clones that differ at few loci. Each half has
 * its own sentence for an empty list, so a collection without groups still gets its pairs. The
 * pairs are preceded by the number chance would give, and they are sorted before the table is cut.
 */
#include "report/page_identity.h"

#include <cstddef>
#include <vector>

#include "format/table_number.h"
#include "report/page_list_chance.h"
#include "report/page_writer.h"
#include "report/strength_order.h"

namespace morvanti {
namespace {

// Exponent form keeps very small chances apart: 1e-12 in four fixed decimals would read 0.0000.
std::string chance(double value) { return table_exponent(value); }

}  // namespace

void put_identity_section(const ReportContents& contents, TextBuffer& out) {
    Page page = page_of(contents, out);
    const ReportContents& c = page.contents;
    page.out.put("<section id=\"identity\">\n<h2>Identity</h2>\n<h3>Synonym groups</h3>\n");
    if (c.groups.empty()) {
        page.out.put("<p class=\"none\">No two clones have the same genotype.</p>\n");
    } else {
        page.out.put(
            "<p>Clones joined by identical genotypes at every locus compared: probably one clone under "
            "several names. All of them are in <a href=\"groups.tsv\">groups.tsv</a>.</p>\n");
        open_table(page, "sortable groups");
        put_table_head(page, {"Group", "Clones", "Names"}, {"Group", "Clones"});
        const std::size_t shown = shown_rows(c.groups.size());
        for (std::size_t g = 0; g < shown; ++g) {
            const SynonymGroup& group = c.groups[g];
            page.out.put("<tr class=\"group\" data-clones=\"");
            // The attribute holds the clone numbers as the page counts them, from 1 and separated
            // by spaces: positions 0 and 4 give "1 5".
            for (std::size_t i = 0; i < group.clones.size(); ++i) {
                if (i > 0) page.out.put(" ");
                page.out.put_int(group.clones[i] + 1);
            }
            page.out.put("\">");
            // A group is numbered by its place in `groups`, counted from 1, so reordering that
            // list would renumber the groups on the page.
            put_number_cell(page, std::to_string(g + 1));
            put_number_cell(page, std::to_string(group.clones.size()));
            page.out.put("<td>");
            for (std::size_t i = 0; i < group.clones.size(); ++i) {
                if (i > 0) page.out.put(" = ");
                put_clone(page, group.clones[i]);
            }
            page.out.put("</td></tr>\n");
        }
        close_table(page);
        put_rest(page, shown, c.groups.size(), "groups", "groups.tsv");
    }

    page.out.put("<h3>Identical and near-identical pairs</h3>\n");
    // The section closes here when there are no pairs, so neither the chance paragraph nor an
    // empty table is written.
    if (c.pairs.empty()) {
        page.out.put("<p class=\"none\">No pair of clones differs at ");
        put_loci(page, c.options.mismatches);
        page.out.put(" or fewer.</p>\n</section>\n");
        return;
    }
    page.out.put("<p>Pairs of clones that differ at no more than ");
    put_loci(page, c.options.mismatches);
    page.out.put(
        ", with the loci that differ: a typing error or a mutation may hide a synonym. The chances are "
        "those that unrelated clones (sibs) agree at the matching loci. All pairs are in "
        "<a href=\"pairs.tsv\">pairs.tsv</a>.</p>\n");
    put_list_chance(page, pairs_chance(c), "pairs",
                    "the smaller the chance that unrelated clones agree, the likelier a pair is one clone");
    open_table(page, "sortable pairs");
    put_table_head(page,
                   {"Clone", "Clone", "Loci compared", "Differing loci", "Synonyms in morvanti", "Chance unrelated",
                    "Chance sibs"},
                   {"Loci compared", "Chance unrelated", "Chance sibs"});
    // The order holds indices into `pairs`, which itself stays as it is. The cut follows the sort,
    // so the page shows the pairs this order puts first.
    const std::vector<int> order = pairs_by_strength(c.pairs);
    const std::size_t shown = shown_rows(order.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const IdentityPair& pair = c.pairs[static_cast<std::size_t>(order[i])];
        // This call opens the table row and fills the first four of its seven columns; the three
        // cells and the closing tag below complete it.
        put_two_clone_cells(page, "pair", pair.first, pair.second, pair.compared, pair.differing);
        put_cell(page, pair.listed_as_synonyms ? "yes" : "no");
        put_number_cell(page, chance(pair.chance_unrelated));
        put_number_cell(page, chance(pair.chance_sibs));
        page.out.put("</tr>\n");
    }
    close_table(page);
    put_rest(page, shown, c.pairs.size(), "pairs", "pairs.tsv");
    page.out.put("</section>\n");
}

}  // namespace morvanti
