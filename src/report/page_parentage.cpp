/*
 * Writes the Parentage section of the HTML report: the trios, the near-miss trios and the duos, in
 * that order. Both kinds of trio sit in one list, c.trios, and a flag called near picks the kind
 * all the way down: for the count, for the choice of rows and for the columns of the shared table.
 * A list that has entries gets an explanation, its comparison with chance, a table of the
 * strongest rows and a closing line with shown and total counts; an empty list gets one sentence
 * instead. The permutation null decides whether the fdr columns hold rates or NA.
 */
#include "report/page_parentage.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "format/table_number.h"
#include "relations/listed_trios.h"
#include "relations/near_trios.h"
#include "report/list_counts.h"
#include "report/page_list_chance.h"
#include "report/page_writer.h"
#include "report/strength_order.h"

namespace morvanti {
namespace {

// The order is a contract: the table writes these headings and then reads observed.values and
// upper.values by the same index, 0 to 4. Reordering the names alone would put the ratios under
// wrong headings.
constexpr const char* RATIO_NAMES[5] = {"XxY", "(1)xX", "rel(2)x(1)", "(2)xX", "rel(1)x(2)"};

// What tells the rows of a list apart where chance explains most of it.
constexpr std::string_view FDR_TELLS = "a row with a small fdr stands out from what shuffled collections give";

std::string ratio(double value) { return table_exponent(value); }
std::string chance(double value) { return table_exponent(value); }

// A row's false-discovery rate as the tables write it, with "<" before a
// bound; NA without a permutation null.
std::string rate_text(const DiscoveryRate& rate, bool rated) {
    // Without permutations the rate has no meaning, so its fields are not looked at. The result is
    // HTML, not plain text: the less-than sign is already written as an entity, so escaping it
    // again would show the entity itself.
    if (!rated) return "NA";
    return (rate.fdr_bound ? "&lt;" : "") + table_exponent(rate.fdr);
}

// The listed trios that fail somewhere (near) or nowhere.
std::size_t trios_of_kind(const ListedTrios& list, bool near) {
    // The list stores only its exact count, and the near misses are the remainder: 12 trios with 5
    // exact leave 7. The counts are unsigned, so exact must not exceed the total.
    return near ? trio_count(list) - list.exact : list.exact;
}

// The strongest trios of the list of the kind, as many as the page shows.
std::vector<NearTrio> shown_trios(const ListedTrios& list, bool near) {
    // Takes the first matches in list order, so "strongest" rests on the list being sorted that
    // way already. Positions are picked first and trios_at is asked only for those, which spares
    // building rows that the page will not show. The walk ends as soon as enough are found.
    const std::size_t wanted = shown_rows(trios_of_kind(list, near));
    std::vector<std::size_t> positions;
    positions.reserve(wanted);
    // The comparison keeps a trio when its exactness is the opposite of near. For a list that runs
    // exact, near, exact, near, with one row wanted, near = true picks position 1 and near = false
    // picks position 0.
    for (std::size_t at = 0; at < trio_count(list) && positions.size() < wanted; ++at)
        if (trio_exact(list, at) != near) positions.push_back(at);
    return trios_at(list, positions);
}

// One table serves both kinds. Near misses have the column of failing loci and lack "In parents
// file"; exact trios have it the other way round. Each condition on near in the head has its twin
// in the row, and the two must change together, or the cells shift against their headings.
void put_trio_table(Page& page, bool near) {
    const ReportContents& c = page.contents;
    const std::vector<NearTrio> rows = shown_trios(c.trios, near);
    open_table(page, near ? "sortable near-trios" : "sortable trios");
    page.out.put(
        "<thead><tr><th>Offspring</th><th>Parent (1)</th><th>Parent (2)</th>"
        "<th class=\"n\">Loci compared</th>");
    if (near) page.out.put("<th>Failing loci</th>");
    page.out.put("<th class=\"n\">lod</th><th class=\"n\">fdr</th>");
    for (const char* name : RATIO_NAMES) {
        page.out.put("<th class=\"n\">");
        page.out.put(name);
        page.out.put("</th>");
    }
    page.out.put("<th class=\"n\">Expected pairs</th>");
    if (!near) page.out.put("<th>In parents file</th>");
    page.out.put("<th>Direction</th><th>Reciprocal</th>");
    page.out.put("</tr></thead>\n<tbody>\n");
    for (const NearTrio& trio : rows) {
        page.out.put(near ? "<tr class=\"near-trio\"" : "<tr class=\"trio\"");
        page.out.put(" data-clones=\"");
        // Clone indices count from 0 in the program and from 1 in this attribute: offspring 4 with
        // parents 0 and 7 gives "5 1 8". The offspring comes first.
        page.out.put_int(trio.offspring + 1);
        page.out.put(" ");
        page.out.put_int(trio.parent1 + 1);
        page.out.put(" ");
        page.out.put_int(trio.parent2 + 1);
        page.out.put("\"><td>");
        put_clone(page, trio.offspring);
        put_group_names(page, trio.offspring, trio.offspring_group);
        page.out.put("</td><td>");
        put_clone(page, trio.parent1);
        put_group_names(page, trio.parent1, trio.parent1_group);
        page.out.put("</td><td>");
        put_clone(page, trio.parent2);
        put_group_names(page, trio.parent2, trio.parent2_group);
        page.out.put("</td>");
        // The compared loci are a bit mask with one bit per locus, so the number of set bits is
        // the number of loci: 1011 in binary counts 3.
        put_number_cell(page, std::to_string(std::popcount(trio.compared)));
        if (near) {
            page.out.put("<td>");
            bool first = true;
            // A comma goes before each locus except the first, and each name carries the likely
            // cause of its own failure.
            for (const FailingLocus& failing : trio.failing) {
                if (!first) page.out.put(", ");
                first = false;
                put_locus_name(page, failing.locus);
                page.out.put(" <span class=\"nr\">(");
                page.out.put(failure_cause_text(failing.cause));
                page.out.put(")</span>");
            }
            page.out.put("</td>");
        }
        put_number_cell(page, table_fixed(trio.lod, 4));
        put_number_cell(page, rate_text(trio.rate, c.null.permutations > 0));
        // Each cell holds two ratios, the one with the observed frequencies and, in the span, the
        // one with the upper limits. The bound of 5 is the length of RATIO_NAMES and has to follow
        // it.
        for (std::size_t r = 0; r < 5; ++r) {
            page.out.put("<td class=\"n\">");
            page.out.put(ratio(trio.observed.values[r]));
            page.out.put("<span class=\"upper\" title=\"with the 95% upper limits of the frequencies\">");
            page.out.put(ratio(trio.upper.values[r]));
            page.out.put("</span></td>");
        }
        put_number_cell(page, chance(trio.expected_pairs));
        if (!near) put_cell(page, trio.in_parents_file ? "yes" : "no");
        put_cell(page, trio.direction_open ? "open" : "certain");
        put_cell(page, trio.reciprocal ? "yes" : "no");
        page.out.put("</tr>\n");
    }
    close_table(page);
    // The total is counted for the same kind as the rows; the size of the whole list would mix
    // exact trios and near misses.
    put_rest(page, rows.size(), trios_of_kind(c.trios, near), near ? "near-miss trios" : "trios", "trios.tsv");
}

}  // namespace

void put_parentage_section(const ReportContents& contents, TextBuffer& out) {
    Page page = page_of(contents, out);
    const ReportContents& c = page.contents;
    // These two counts choose between table and sentence below. They come from the same function
    // that shown_trios uses, so a list with a nonzero count is the one whose rows are looked up.
    const std::size_t exact = trios_of_kind(c.trios, false);
    const std::size_t near = trios_of_kind(c.trios, true);

    page.out.put("<section id=\"parentage\">\n<h2>Parentage</h2>\n<h3>Trios</h3>\n");
    if (exact == 0) {
        page.out.put(
            "<p class=\"none\">No clone carries one allele of each of two others at every locus compared.</p>\n");
    } else {
        page.out.put(
            "<p>An offspring and two parents that pass the exclusion test at every locus compared, the "
            "strongest first by lod, the natural log of the likelihood ratio against two unrelated "
            "parents under the error model (every compared locus counts). Direction: open when another of "
            "the three clones also passes as the offspring of the other two; reciprocal: the offspring is "
            "listed as a parent of one of its parents. fdr: the false-discovery rate among unrelated "
            "clones, from the collections shuffled by the permutation null (&lt; where no shuffled "
            "collection reached the row). The ratios are combined over the loci, with the observed frequencies and, "
            "below in grey, with their 95% upper limits: XxY against two unknown parents, (1)xX and "
            "(2)xX against one of the parents with an unknown partner, rel(2)x(1) and rel(1)x(2) against "
            "a relative of a parent in its place. Expected pairs: how many unrelated pairs of this "
            "collection would fit the offspring as well by chance. All trios are in "
            "<a href=\"trios.tsv\">trios.tsv</a>.</p>\n");
        put_list_chance(page, trios_chance(c), "trios", FDR_TELLS);
        put_trio_table(page, false);
    }

    page.out.put("<h3>Near-miss trios</h3>\n");
    if (near == 0) {
        // Why the list is empty depends on K. With K = 0 no near miss can exist, so the text says
        // that rather than reporting a search without result. K = 1 has its own sentence because
        // the general one would read "1 to 1".
        if (c.options.mismatches == 0) {
            page.out.put("<p class=\"none\">No failing locus is allowed (K is 0), so no trio is a near miss.</p>\n");
        } else if (c.options.mismatches == 1) {
            page.out.put("<p class=\"none\">No trio fails at exactly 1 locus.</p>\n");
        } else {
            page.out.put("<p class=\"none\">No trio fails at 1 to ");
            put_loci(page, c.options.mismatches);
            page.out.put(".</p>\n");
        }
    } else {
        page.out.put("<p>Trios that fail at no more than ");
        put_loci(page, c.options.mismatches);
        page.out.put(
            ", with the failing loci and their likely cause: a null allele (a parent and the offspring "
            "homozygous for different alleles), one repeat step (a sizing error), or a mismatch. The lod "
            "counts the failing loci as typing errors; the ratios are over the passing loci.</p>\n");
        put_list_chance(page, near_trios_chance(c), "near-miss trios", FDR_TELLS);
        put_trio_table(page, true);
    }

    page.out.put("<h3>Duos</h3>\n");
    // The duos are the last part, so this branch also closes the section before it returns. A part
    // added after them would be skipped here.
    if (c.duos.empty()) {
        page.out.put(
            "<p class=\"none\">No pair of clones shares an allele at enough loci to be parent and "
            "offspring.</p>\n</section>\n");
        return;
    }
    page.out.put("<p>Pairs of clones that share an allele at every compared locus but at most ");
    page.out.put_int(c.options.mismatches);
    page.out.put(
        ": one may be a parent of the other (genotypes cannot tell which). The lod weighs "
        "parent and offspring against unrelated clones under the error model; the relationship is the "
        "likeliest of same clone, parent-offspring, full sibs, half sibs and unrelated; fdr as for the trios; "
        "expected parents: "
        "how many unrelated clones of the collection would fit as a parent of each as well. All duos are in "
        "<a href=\"duos.tsv\">duos.tsv</a>.</p>\n");
    {
        // The duos listed passed the exclusion test, which does not make parent and offspring the
        // likeliest relation. These two counts tell how many fit sibs or the same clone better,
        // and the Relationship column shows it per row.
        const ListCounts counts = list_counts(c);
        page.out.put("<p class=\"note\">Of the ");
        page.out.put_int(static_cast<long long>(c.duos.size()));
        page.out.put(" duos, ");
        page.out.put_int(static_cast<long long>(counts.duos_likelier_sibs));
        page.out.put(" are more likely sibs and ");
        page.out.put_int(static_cast<long long>(counts.duos_likelier_same));
        page.out.put(" more likely the same clone than parent and offspring.</p>\n");
    }
    put_list_chance(page, duos_chance(c), "duos", FDR_TELLS);
    open_table(page, "sortable duos");
    // Ten headings. The second list leaves out those whose cells are not plain numbers: the two
    // clones, the failing loci and the relationship.
    put_table_head(page,
                   {"Clone", "Clone", "Loci compared", "Failing loci", "lod", "fdr", "Relationship", "Ratio",
                    "Expected parents of first", "Expected parents of second"},
                   {"Loci compared", "lod", "fdr", "Ratio", "Expected parents of first", "Expected parents of second"});
    // The order is a list of indices into c.duos, which itself stays as it was. If it starts with
    // 3, 0, the first row shown is c.duos[3].
    const std::vector<int> order = duos_by_strength(c.duos);
    const std::size_t shown = shown_rows(order.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const Duo& duo = c.duos[static_cast<std::size_t>(order[i])];
        // This call starts the row and fills the first four columns; the six cells after it fill
        // the others, from lod to the expected parents of the second clone. The row is closed here
        // in the loop.
        put_two_clone_cells(page, "duo", duo.first, duo.second, duo.compared, duo.failing, duo.first_group,
                            duo.second_group);
        put_number_cell(page, table_fixed(duo.score.lod_parent_offspring, 4));
        put_number_cell(page, rate_text(duo.rate, c.null.permutations > 0));
        put_cell(page, relationship_text(duo.score.most_likely));
        put_number_cell(page, ratio(duo.ratio));
        put_number_cell(page, chance(duo.expected_parents_of_first));
        put_number_cell(page, chance(duo.expected_parents_of_second));
        page.out.put("</tr>\n");
    }
    close_table(page);
    put_rest(page, shown, c.duos.size(), "duos", "duos.tsv");
    page.out.put("</section>\n");
}

}  // namespace morvanti
