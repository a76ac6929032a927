/*
 * Writes the Loci section of the HTML report: a table with one row per locus, a note on
 * heterozygote deficits, and one SVG chart per locus. put_loci_section drives it, and the helpers
 * append to one text buffer through the Page, so the order of the calls is the order of the
 * markup. The helpers close the tags they open, also on an early return. Some figures are results
 * of the run held in the contents, others are computed from the genotype data while the row is
 * written; a result that is absent shows as NA or, for the two identity chances, is computed on
 * the spot.
 */
#include "report/page_loci.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "format/number_format.h"
#include "format/table_number.h"
#include "report/page_writer.h"
#include "stats/allele_frequencies.h"
#include "stats/diversity_indices.h"
#include "stats/hardy_weinberg.h"

namespace morvanti {
namespace {

// Chances go out in exponent form because they can be tiny: with the six decimals of share,
// 0.00000002 would read as zero.
std::string chance(double value) { return table_exponent(value); }
std::string share(double value) { return table_fixed(value, 6); }
std::string frequency(double value) { return table_fixed(value, 6); }
std::string coordinate(double value) { return format_fixed(value, 1, 0); }

// A bar per allele, in size order: the observed frequency, and a whisker up to
// its one-sided 95% upper limit.
void put_locus_chart(Page& page, int locus_index) {
    const LocusTable& locus = page.data.loci[static_cast<std::size_t>(locus_index)];
    page.out.put("<figure class=\"locus\"><figcaption><strong>");
    put_text(page, locus.name);
    page.out.put("</strong>: ");
    page.out.put_int(locus.allele_count);
    page.out.put(locus.allele_count == 1 ? " allele, " : " alleles, ");
    page.out.put_int(locus.gene_count);
    page.out.put(" allele copies</figcaption>\n");
    // Both counts matter: without alleles there is nothing to draw, and gene_count is the sample
    // size n handed to upper_confidence_limit below. The figure is already open with its caption,
    // so this path closes it before returning.
    if (locus.allele_count == 0 || locus.gene_count == 0) {
        page.out.put("<p class=\"none\">No allele typed.</p></figure>\n");
        return;
    }
    const double n = static_cast<double>(locus.gene_count);
    // The scale follows the highest upper limit, not the highest frequency, so that the whiskers
    // fit as well as the bars.
    double top = 0;
    for (int a = 0; a < locus.allele_count; ++a)
        top = std::max(top,
                       upper_confidence_limit(static_cast<double>(locus.copy_counts[static_cast<std::size_t>(a)]), n));
    // Rounds the top of the scale up to a whole tenth, within 0.1 to 1. A highest limit of 0.42
    // gives 4.2, then 5, then 0.5. The 1e-9 keeps a limit that floating-point error leaves a hair
    // above 0.3 from jumping to 0.4. The lower bound also keeps y_of from dividing by zero.
    top = std::min(1.0, std::max(0.1, std::ceil(top * 10 - 1e-9) / 10));

    // Sizes in SVG units: margins left, above and below the plot, the plot height, the width given
    // to an allele and the width of its bar. Five alleles make a drawing 30 + 16 * 5 + 8 = 118
    // wide; the height is 152 whatever their number. BOTTOM has to hold the upright size labels.
    constexpr double LEFT = 30, TOP = 8, PLOT = 110, BOTTOM = 34, SLOT = 16, BAR = 10;
    const double width = LEFT + SLOT * locus.allele_count + 8;
    const double height = TOP + PLOT + BOTTOM;
    // SVG counts y downwards, so the value is turned over: 0 lands on the base line at 118 and top
    // at 8. With top 0.5, a value of 0.25 lands at 8 + 110 * 0.5 = 63. A value above top is held
    // at the upper edge.
    const auto y_of = [&](double value) { return TOP + PLOT * (1 - std::min(value, top) / top); };

    page.out.put("<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"");
    page.out.put(coordinate(width));
    page.out.put("\" height=\"");
    page.out.put(coordinate(height));
    page.out.put("\" viewBox=\"0 0 ");
    page.out.put(coordinate(width));
    page.out.put(" ");
    page.out.put(coordinate(height));
    page.out.put("\"><title>Allele frequencies of ");
    put_text(page, locus.name);
    page.out.put(" with 95% upper limits</title>\n");
    // Three ticks are enough, and two decimals write them exactly: top is a multiple of 0.1, so
    // its half is a multiple of 0.05. The label is set 3 units below its tick because SVG places
    // text by its baseline, which brings the digits level with the mark.
    for (double tick : {0.0, top / 2, top}) {
        const std::string y = coordinate(y_of(tick));
        page.out.put("<line class=\"axis\" x1=\"");
        page.out.put(coordinate(LEFT - 3));
        page.out.put("\" x2=\"");
        page.out.put(coordinate(LEFT));
        page.out.put("\" y1=\"" + y + "\" y2=\"" + y + "\"/><text x=\"");
        page.out.put(coordinate(LEFT - 5));
        page.out.put("\" y=\"");
        page.out.put(coordinate(y_of(tick) + 3));
        page.out.put("\" text-anchor=\"end\">");
        page.out.put(table_fixed(tick, 2));
        page.out.put("</text>\n");
    }
    // The two axes meet at the lower left corner of the plot. They are drawn before the bars, and
    // SVG paints later elements on top.
    page.out.put("<line class=\"axis\" x1=\"");
    page.out.put(coordinate(LEFT));
    page.out.put("\" x2=\"");
    page.out.put(coordinate(LEFT));
    page.out.put("\" y1=\"");
    page.out.put(coordinate(TOP));
    page.out.put("\" y2=\"");
    page.out.put(coordinate(TOP + PLOT));
    page.out.put("\"/><line class=\"axis\" x1=\"");
    page.out.put(coordinate(LEFT));
    page.out.put("\" x2=\"");
    page.out.put(coordinate(width - 4));
    page.out.put("\" y1=\"");
    page.out.put(coordinate(TOP + PLOT));
    page.out.put("\" y2=\"");
    page.out.put(coordinate(TOP + PLOT));
    page.out.put("\"/>\n");
    // One group per allele, read from the parallel arrays copy_counts, frequencies and
    // allele_sizes, which share the index a. Browsers show the title inside the group as a
    // tooltip, so the exact figures can be read from the drawing.
    for (int a = 0; a < locus.allele_count; ++a) {
        const std::size_t at = static_cast<std::size_t>(a);
        const double p = locus.frequencies[at];
        const double upper = upper_confidence_limit(static_cast<double>(locus.copy_counts[at]), n);
        // The bar is centred in its slot with 3 units free on each side. The third allele (a = 2)
        // starts at 30 + 32 + 3 = 65 and has its middle at 70.
        const double x = LEFT + SLOT * a + (SLOT - BAR) / 2;
        const double middle = x + BAR / 2;
        page.out.put("<g class=\"allele\"><title>");
        page.out.put_int(locus.allele_sizes[at]);
        page.out.put(": frequency ");
        page.out.put(frequency(p));
        page.out.put(", 95% upper limit ");
        page.out.put(frequency(upper));
        page.out.put("</title><rect class=\"bar\" x=\"");
        page.out.put(coordinate(x));
        page.out.put("\" y=\"");
        page.out.put(coordinate(y_of(p)));
        page.out.put("\" width=\"");
        page.out.put(coordinate(BAR));
        page.out.put("\" height=\"");
        // A rect grows downwards from its y, so the height is the distance from the top of the bar
        // to the base line at 118.
        page.out.put(coordinate(TOP + PLOT - y_of(p)));
        // The path is two strokes: a vertical line from the top of the bar to the upper limit,
        // then a cap 6 units wide, started 3 to the left of the middle so that it is centred.
        page.out.put("\"/><path class=\"whisker\" d=\"M");
        page.out.put(coordinate(middle));
        page.out.put(" ");
        page.out.put(coordinate(y_of(p)));
        page.out.put("V");
        page.out.put(coordinate(y_of(upper)));
        page.out.put("M");
        page.out.put(coordinate(middle - 3));
        page.out.put(" ");
        page.out.put(coordinate(y_of(upper)));
        // The size label is turned to read upwards, and its end is anchored 5 units under the base
        // line, so longer numbers extend down into the bottom margin and not into the plot. The
        // shift of 3 to the right makes up for the baseline being at the right edge of the turned
        // text.
        page.out.put("h6\"/><text transform=\"translate(");
        page.out.put(coordinate(middle + 3));
        page.out.put(" ");
        page.out.put(coordinate(TOP + PLOT + 5));
        page.out.put(") rotate(-90)\" text-anchor=\"end\">");
        page.out.put_int(locus.allele_sizes[at]);
        page.out.put("</text></g>\n");
    }
    // The same figures as text, folded away until opened. The upper limit is computed again from
    // the same copy count and n, so it agrees with the whisker.
    page.out.put("</svg>\n<details><summary>Numbers</summary><div class=\"scroll\"><table class=\"alleles\">");
    page.out.put(
        "<thead><tr><th class=\"n\">Size</th><th class=\"n\">Copies</th><th class=\"n\">Frequency</th>"
        "<th class=\"n\">95% upper limit</th></tr></thead><tbody>\n");
    for (int a = 0; a < locus.allele_count; ++a) {
        const std::size_t at = static_cast<std::size_t>(a);
        page.out.put("<tr>");
        put_number_cell(page, std::to_string(locus.allele_sizes[at]));
        put_number_cell(page, std::to_string(locus.copy_counts[at]));
        put_number_cell(page, frequency(locus.frequencies[at]));
        put_number_cell(page, frequency(upper_confidence_limit(static_cast<double>(locus.copy_counts[at]), n)));
        page.out.put("</tr>\n");
    }
    page.out.put("</tbody></table></div></details></figure>\n");
}

// Returns null when the run has no test for the locus, for example an empty vector when no tests
// are stored, so callers must check before use. The pointer refers into the vector of the
// contents; the caller does not own it.
const HardyWeinbergTest* hardy_weinberg_of(const Page& page, int locus) {
    const std::vector<HardyWeinbergTest>& tests = page.contents.hardy_weinberg;
    return static_cast<std::size_t>(locus) < tests.size() ? &tests[static_cast<std::size_t>(locus)] : nullptr;
}

// The p-value of the Hardy-Weinberg test, marked where it shows a
// heterozygote deficit.
void put_hardy_weinberg_cell(Page& page, int locus) {
    const HardyWeinbergTest* test = hardy_weinberg_of(page, locus);
    // A test that is absent and one recorded as untested look the same to the reader. The p-value
    // is not read in either case.
    if (test == nullptr || test->method == HardyWeinbergMethod::untested) {
        put_number_cell(page, "NA");
        return;
    }
    page.out.put(test->deficit ? "<td class=\"n deficit\" title=\"heterozygote deficit\">" : "<td class=\"n\">");
    page.out.put(chance(test->p_value));
    // The mark must stay the one that put_deficit_note explains in its text.
    if (test->deficit) page.out.put(" !");
    page.out.put("</td>");
}

// Names the loci whose heterozygote deficit the test shows, and what it
// points to.
void put_deficit_note(Page& page) {
    // Indices are gathered first because the sentence depends on how many there are: none, a few,
    // or most of the loci.
    std::vector<int> flagged;
    for (int locus = 0; locus < page.data.locus_count; ++locus)
        if (const HardyWeinbergTest* test = hardy_weinberg_of(page, locus); test != nullptr && test->deficit)
            flagged.push_back(locus);
    page.out.put("<p class=\"note\">HW p: the exact Hardy-Weinberg test of the locus on one genotype per synonym "
                 "group. ");
    // The limit of 0.01 is only wording here; the decision is the deficit flag of the test.
    // Whoever changes the threshold behind the flag has to change both sentences.
    if (flagged.empty()) {
        page.out.put("No locus shows a heterozygote deficit (p below 0.01 with fewer heterozygotes than "
                     "expected).</p>\n");
        return;
    }
    page.out.put("<strong>Heterozygote deficit</strong> (p below 0.01 with fewer heterozygotes than expected, "
                 "marked !) at ");
    for (std::size_t i = 0; i < flagged.size(); ++i) {
        // Joins the names as a sentence does: three loci read "A, B and C", two read "A and B",
        // and one has no separator.
        if (i > 0) page.out.put(i + 1 == flagged.size() ? " and " : ", ");
        put_locus_name(page, flagged[i]);
    }
    // More than half of the loci counts as most. Doubling the count avoids a division that would
    // round: of 9 loci, 5 flagged give 10 > 9 and point to the collection, while 4 give 8 and
    // point to null alleles.
    page.out.put(flagged.size() * 2 > static_cast<std::size_t>(page.data.locus_count)
                     ? ": at most of the loci, which points to a collection that mixes populations (or to "
                       "inbreeding) rather than to null alleles.</p>\n"
                     : ": at a few loci, which points to null alleles there (see Null alleles).</p>\n");
}

}  // namespace

void put_loci_section(const ReportContents& contents, TextBuffer& out) {
    Page page = page_of(contents, out);
    const ReportContents& c = page.contents;
    const GenotypeData& data = page.data;
    page.out.put("<section id=\"loci\">\n<h2>Loci</h2>\n");
    if (data.locus_count == 0) {
        page.out.put("<p class=\"none\">The data file names no locus.</p>\n</section>\n");
        return;
    }
    page.out.put(
        "<p>How much each locus tells: its alleles, heterozygosity, the estimated frequency of null "
        "alleles, the share of missing alleles, the repeat step (the most common difference between "
        "neighbouring sizes), the chance that it excludes a wrong parent, that unrelated clones or sibs look "
        "identical at it, and that a random pair (a random clone) passes as parents (as a parent). "
        "All of it is in <a href=\"loci.tsv\">loci.tsv</a> and <a href=\"alleles.tsv\">alleles.tsv</a>.</p>\n");
    open_table(page, "sortable loci");
    // The second list repeats the headings whose cells hold numbers, here all but the locus name.
    // The cells below must be written in the order of the first list.
    put_table_head(page,
                   {"Locus", "Alleles", "Copies", "Missing", "Repeat step", "He", "Ho", "Null alleles", "Exclusion",
                    "PI", "PI sib", "NE pair", "NE single", "HW p"},
                   {"Alleles", "Copies", "Missing", "Repeat step", "He", "Ho", "Null alleles", "Exclusion", "PI",
                    "PI sib", "NE pair", "NE single", "HW p"});
    for (int locus = 0; locus < data.locus_count; ++locus) {
        const LocusTable& table = data.loci[static_cast<std::size_t>(locus)];
        page.out.put("<tr class=\"locus\"><td>");
        put_text(page, table.name);
        page.out.put("</td>");
        put_number_cell(page, std::to_string(table.allele_count));
        put_number_cell(page, std::to_string(table.gene_count));
        put_number_cell(page, table_fixed(locus_missing_share(data, locus), 4));
        put_number_cell(page, std::to_string(repeat_step(table)));
        put_number_cell(page, share(expected_heterozygosity(data, locus)));
        put_number_cell(page, share(observed_heterozygosity(data, locus)));
        put_number_cell(page, share(null_allele_frequency(data, locus)));
        put_number_cell(page, share(exclusion_probability(data, locus)));
        // The chances as in loci.tsv; the tables' own when the run made them.
        const bool known = static_cast<std::size_t>(locus) < c.chances.size();
        // The empty LocusChances only fills the variable; its fields are not read when known is
        // false. The identity chances then come from the genotype data, while the two
        // non-exclusion chances have no such fallback here and show NA.
        const LocusChances chances = known ? c.chances[static_cast<std::size_t>(locus)] : LocusChances{};
        put_number_cell(page, chance(known ? chances.identity_unrelated : pi_unrelated(data, locus)));
        put_number_cell(page, chance(known ? chances.identity_sibs : pi_sib(data, locus)));
        put_number_cell(page, known ? chance(chances.non_exclusion_pair) : "NA");
        put_number_cell(page, known ? chance(chances.non_exclusion_single) : "NA");
        put_hardy_weinberg_cell(page, locus);
        page.out.put("</tr>\n");
    }
    close_table(page);
    put_deficit_note(page);
    page.out.put(
        "<h3>Allele frequencies</h3>\n<p>Per locus, the observed frequency of each allele by size, with a "
        "whisker up to its one-sided 95% upper confidence limit: rare alleles are poorly known.</p>\n"
        "<div class=\"charts\">\n");
    // The charts follow the order of the table rows. A locus without typed alleles still gets its
    // figure, with a line saying so.
    for (int locus = 0; locus < data.locus_count; ++locus) put_locus_chart(page, locus);
    page.out.put("</div>\n</section>\n");
}

}  // namespace morvanti
