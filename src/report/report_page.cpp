/*
 * Builds a self-contained HTML report from the results of a run and writes it next to a DOT and an
 * SVG file of the same pedigree. write_report_page_files draws the pedigree once, renders the
 * three outputs into one reused text buffer and passes each to write_file, which saves it under a
 * temporary name and renames it. write_report_page wraps the results, the genotype data and the
 * buffer in a Page, and the put_ functions then append the sections in page order. They share
 * nothing but that buffer, so a section has to close the tags it opens, also when it returns
 * early. Names and other free text go through Page::text, which escapes them, while Page::put
 * takes its argument as finished markup. Long lists are cut at one common limit and point to the
 * table file that holds the rest.
 */
#include "report/report_page.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "format/number_format.h"
#include "format/output_file.h"
#include "format/table_number.h"
#include "relations/near_trios.h"
#include "report/html_escape.h"
#include "report/list_counts.h"
#include "report/strength_order.h"
#include "report/assignment_confidence.h"
#include "report/temporary_name.h"
#include "stats/allele_frequencies.h"
#include "stats/diversity_indices.h"

namespace morvanti {
namespace {

// The style sheet and the script are fixed texts; the page's
// Content-Security-Policy admits exactly these two by their SHA-256 hashes, so
// nothing else can run or style the page, whatever a name holds. Change a
// text and its hash together (a browser names the hash it expected).
constexpr std::string_view STYLE = R"(
:root{--ink:#1f2a33;--muted:#5b6470;--line:#d5dade;--soft:#f4f6f7;--accent:#2f5f8a}
body{margin:0;color:var(--ink);background:#fff;font:15px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,"Helvetica Neue",Arial,sans-serif}
main{max-width:72rem;margin:0 auto;padding:1.5rem 2rem 4rem}
h1{font-size:1.6rem;font-weight:600;margin:0 0 .2rem}
h2{font-size:1.25rem;font-weight:600;margin:2.5rem 0 .6rem;padding-bottom:.2rem;border-bottom:1px solid var(--line)}
h3{font-size:1.02rem;font-weight:600;margin:1.6rem 0 .4rem}
p{margin:.4rem 0 .8rem;max-width:48rem}
a{color:var(--accent)}
.lead{color:var(--muted);margin-top:0}
nav.toc{background:var(--soft);border:1px solid var(--line);border-radius:6px;padding:.5rem 1rem;display:inline-block}
nav.toc ol{margin:.2rem 0;padding-left:1.2rem}
table{border-collapse:collapse;margin:.4rem 0 1rem;font-size:.9rem;font-variant-numeric:tabular-nums}
th,td{padding:.22rem .6rem;border-bottom:1px solid var(--line);text-align:left;vertical-align:top}
th{font-weight:600;background:var(--soft)}
td.n,th.n{text-align:right;white-space:nowrap}
.wrap{overflow-x:auto}
.nr,.upper,.note{color:var(--muted)}
.upper{display:block;font-size:.8rem}
.more{color:var(--muted);font-style:italic}
.none{color:var(--muted)}
.charts{display:flex;flex-wrap:wrap;gap:1rem}
figure{margin:0;border:1px solid var(--line);border-radius:6px;padding:.5rem .7rem;break-inside:avoid}
figcaption{font-size:.85rem;color:var(--muted)}
figure svg{max-width:100%;height:auto;display:block}
svg .bar{fill:#8fb0cc}
svg .whisker{stroke:#2f4f6a;stroke-width:1}
svg .axis{stroke:#9aa4ae;stroke-width:1}
svg text{font-size:9px;fill:#46525e}
details{margin:.3rem 0}
summary{cursor:pointer;color:var(--accent);font-size:.85rem}
th.sort{cursor:pointer;white-space:nowrap}
th.sort::after{content:" \2195";color:var(--muted);font-weight:400}
input.filter{font:inherit;font-size:.85rem;padding:.2rem .4rem;margin:.2rem 0;border:1px solid var(--line);border-radius:4px;width:16rem}
.pedigree figure{margin-bottom:1rem;display:inline-block;vertical-align:top}
@media print{
body{font-size:9pt}
table{font-size:8pt}
th,td{padding:.1rem .3rem}
main{max-width:none;padding:0}
nav.toc{border:none;padding:0}
h2{break-after:avoid}
tr,figure{break-inside:avoid}
thead{display:table-header-group}
a{color:inherit;text-decoration:none}
input.filter,summary{display:none}
th.sort::after{content:none}
.wrap{overflow:visible}
@page{margin:14mm}
}
)";

// Runs at the end of the page, when the tables exist. In a table of class sortable, a click or
// Enter on a header cell sorts by its column and turns the direction for the next time; more than
// ten rows also get a filter box. A cell text that starts with a number sorts as that number, so
// 2.5e-3 is numeric and NA is text, and numbers stay before text in both directions. Appending a
// row already in the body moves it, so a filtered row stays hidden through a sort. A row needs a
// cell under each header cell, since cells are found by column index.
constexpr std::string_view SCRIPT = R"(
(function(){
function key(cell){var t=cell.textContent.trim();var n=parseFloat(t);return isNaN(n)?t.toLowerCase():n;}
document.querySelectorAll('table.sortable').forEach(function(table){
var body=table.tBodies[0];if(!body||!table.tHead)return;
Array.prototype.forEach.call(table.tHead.rows[0].cells,function(th,col){
var dir=1;th.tabIndex=0;th.classList.add('sort');
function sort(){var rows=Array.prototype.slice.call(body.rows);
rows.sort(function(a,b){var x=key(a.cells[col]),y=key(b.cells[col]);
if(typeof x!==typeof y)return typeof x==='number'?-1:1;return x<y?-dir:x>y?dir:0;});
rows.forEach(function(r){body.appendChild(r);});dir=-dir;}
th.addEventListener('click',sort);
th.addEventListener('keydown',function(e){if(e.key==='Enter')sort();});});
if(body.rows.length>10){var input=document.createElement('input');
input.type='search';input.placeholder='Filter rows';input.className='filter';
input.addEventListener('input',function(){var q=input.value.toLowerCase();
Array.prototype.forEach.call(body.rows,function(r){r.hidden=q!==''&&r.textContent.toLowerCase().indexOf(q)<0;});});
table.parentNode.insertBefore(input,table);}});
})();
)";

// A browser hashes the whole content of the element, so the line breaks at both ends of the raw
// string count too: even a change of white space in the text needs a new hash.
constexpr std::string_view STYLE_HASH = "sha256-CnPdo+K/Efat4LMsmxguOveiDzrHsJx3V6Gh09+j5Us=";
constexpr std::string_view SCRIPT_HASH = "sha256-gAbDxei+i8u22e2y3JRSgScINiZSpX6Ke8JklVbbqrE=";

// The order must match the values arrays of a trio's observed and upper ratios, because
// put_trio_table writes the headers from here and the cells by index. The names go out unescaped,
// so they must stay free of markup characters.
constexpr const char* RATIO_NAMES[5] = {"XxY", "(1)xX", "rel(2)x(1)", "(2)xX", "rel(1)x(2)"};

// How many rows of a long list the page shows: the strongest few hundred.
std::size_t shown_rows(std::size_t all) { return std::min(all, static_cast<std::size_t>(PAGE_LIST_ROWS)); }

// Every number as in the tables.
std::string ratio(double value) { return table_exponent(value); }

// A row's false-discovery rate as the tables write it, with "<" before a
// bound; NA without a permutation null.
std::string rate_text(const DiscoveryRate& rate, bool rated) {
    // The flag comes from the caller, which tests whether any permutations were run; without them
    // the stored rate means nothing and must not be printed as a number.
    if (!rated) return "NA";
    // The sign is written as an entity because the result is put into the cell as markup; a bare
    // one could open a tag. The callers must not escape the text again.
    return (rate.fdr_bound ? "&lt;" : "") + table_exponent(rate.fdr);
}
// These small wrappers tie each kind of value to one number format, so that a change here reaches
// the whole page: chances with an exponent, shares and frequencies with six decimals.
std::string chance(double value) { return table_exponent(value); }
std::string share(double value) { return table_fixed(value, 6); }
std::string frequency(double value) { return table_fixed(value, 6); }
// Drawing coordinates pass through here so that the charts round them alike; a bar and its whisker
// then meet at the same printed position.
std::string coordinate(double value) { return format_fixed(value, 1, 0); }

// The writer that the sections share: it looks up names, escapes text and appends to the buffer.
// It keeps references and owns nothing, so the contents, the data and the buffer must outlive it.
// The genotype data comes in separately because the pointer in the contents may be null; a section
// should therefore read data() and not contents().data.
class Page {
   public:
    Page(const ReportContents& contents, const GenotypeData& data, TextBuffer& out)
        : c_(contents), data_(data), out_(out) {}

    // Appends markup as it stands. Anything that comes from an input file belongs in text() below,
    // or a name with an angle bracket would change the page's structure.
    void put(std::string_view text) { out_.put(text); }
    void text(std::string_view raw) { out_.put(html_escape(raw)); }
    void number(long long value) { out_.put(std::to_string(value)); }

    const GenotypeData& data() const { return data_; }
    const ReportContents& contents() const { return c_; }

    // Does no range check; test a position from the results with valid_clone first, as clone_name
    // does.
    const CloneRecord& clone(int position) const { return data_.clones[static_cast<std::size_t>(position)]; }
    // Positions count from 0 in file order. Negative values, used in the results for no clone,
    // fail here before they are cast to an unsigned index.
    bool valid_clone(int position) const { return position >= 0 && position < data_.clone_count; }
    bool valid_locus(int locus) const { return locus >= 0 && locus < data_.locus_count; }

    // A clone by name and number; its position in the file shows on hover.
    void clone_name(int position) {
        // A position outside the data gives a question mark instead of a read past the end, so one
        // odd row does not stop the page.
        if (!valid_clone(position)) {
            put("<span class=\"none\">?</span>");
            return;
        }
        const CloneRecord& record = clone(position);
        put("<span title=\"clone ");
        // Positions count from 0 inside the program and from 1 for the reader: position 0 shows as
        // clone 1. The number written after the name is the record's own and may differ.
        number(position + 1);
        put(" in the file\">");
        text(record.name);
        put("&#160;<span class=\"nr\">");
        number(record.number);
        put("</span></span>");
    }

    // The other names of a clone that stands for its synonym group (group
    // -1 for none): " = Name 2 = Name 3".
    void group_names(int position, int group) {
        const std::vector<SynonymGroup>& groups = c_.groups;
        // The test for a negative group has to come before the cast, which would turn -1 into a
        // huge unsigned value.
        if (group < 0 || static_cast<std::size_t>(group) >= groups.size()) return;
        put("<span class=\"nr\" title=\"synonym group ");
        number(group + 1);
        put("\">");
        for (const int member : groups[static_cast<std::size_t>(group)].clones) {
            // The clone itself is left out because the caller has just written its name. For a
            // group of positions 3, 7 and 9 and position 7, the names of 3 and 9 follow.
            if (member == position || !valid_clone(member)) continue;
            put(" = ");
            text(clone(member).name);
        }
        put("</span>");
    }

    void locus_name(int locus) {
        if (valid_locus(locus))
            text(data_.loci[static_cast<std::size_t>(locus)].name);
        else
            put("?");
    }

    // The loci of a mask by name, comma-separated; "none" for none.
    void locus_list(LocusMask mask) {
        bool first = true;
        // Shifting a 64-bit mask by 64 or more is undefined, hence the second limit; loci from
        // index 64 on have no bit to test.
        for (int locus = 0; locus < data_.locus_count && locus < 64; ++locus) {
            // The shift binds tighter than the bitwise and, so this tests the bit of this locus.
            // Mask 5, binary 101, lists the loci at index 0 and 2.
            if ((mask >> locus & 1) == 0) continue;
            if (!first) put(", ");
            first = false;
            locus_name(locus);
        }
        // The flag is still set only if no bit was found, so an empty mask gets a visible word in
        // place of an empty cell.
        if (first) put("<span class=\"none\">none</span>");
    }

    // "1 locus", "2 loci".
    void loci(int count) {
        number(count);
        put(count == 1 ? " locus" : " loci");
    }

    // The opening cells of a pair or duo row: both clones, the loci compared
    // and those listed (differing or failing).
    void two_clone_cells(std::string_view row_class, int first, int second, LocusMask compared, LocusMask listed,
                         int first_group = -1, int second_group = -1) {
        // Leaves the table row open: the caller adds its own cells and the closing tag. The
        // data-clones attribute holds the two positions counted from 1, the same numbers as in the
        // hover text. Callers that pass no groups get the default of -1, and group_names then
        // writes nothing.
        put("<tr class=\"");
        put(row_class);
        put("\" data-clones=\"");
        number(first + 1);
        put(" ");
        number(second + 1);
        put("\"><td>");
        clone_name(first);
        group_names(first, first_group);
        put("</td><td>");
        clone_name(second);
        group_names(second, second_group);
        put("</td>");
        // The masks hold one bit per locus, so the number of set bits is the number of loci:
        // binary 1011 gives 3.
        number_cell(std::to_string(std::popcount(compared)));
        put("<td>");
        locus_list(listed);
        put("</td>");
    }

    void cell(std::string_view content, bool numeric = false) {
        // The n class aligns numbers to the right, as the matching header class does. The content
        // is written as markup, which lets callers pass entities and spans; free text has to be
        // escaped beforehand.
        put(numeric ? "<td class=\"n\">" : "<td>");
        put(content);
        put("</td>");
    }
    void number_cell(const std::string& content) { cell(content, true); }

    void head(std::initializer_list<std::string_view> names, std::initializer_list<std::string_view> numeric = {}) {
        put("<thead><tr>");
        for (std::string_view name : names) {
            // Numeric columns are recognised by name and not by place, so a name that occurs
            // twice, such as lod in the assignments table, is marked in both columns. A renamed
            // header must be changed in both lists, or its column loses the right alignment.
            const bool n = std::find(numeric.begin(), numeric.end(), name) != numeric.end();
            put(n ? "<th class=\"n\">" : "<th>");
            put(name);
            put("</th>");
        }
        // The body is left open for the rows; whoever calls head() has to write the closing tags
        // of the body and the table.
        put("</tr></thead>\n<tbody>\n");
    }

    // The sentence after a list cut short.
    void rest(std::size_t shown, std::size_t all, std::string_view items, std::string_view table) {
        // Writes nothing when the list was shown whole. This test also keeps the subtraction below
        // from wrapping round, as both counts are unsigned. With 500 shown of 1200, the sentence
        // names the other 700.
        if (shown >= all) return;
        put("<p class=\"more\">Shown are the strongest ");
        number(static_cast<long long>(shown));
        put(" of ");
        number(static_cast<long long>(all));
        put(" ");
        put(items);
        put("; the other ");
        number(static_cast<long long>(all - shown));
        // The file name serves as link target and as link text. It is a relative link, so it works
        // when the page lies in the same folder as the tables.
        put(" are in <a href=\"");
        put(table);
        put("\">");
        put(table);
        put("</a>, with all the columns.</p>\n");
    }

   private:
    const ReportContents& c_;
    const GenotypeData& data_;
    TextBuffer& out_;
};

int incomplete_clones(const GenotypeData& data) {
    int count = 0;
    for (int i = 0; i < data.clone_count; ++i)
        if (data.clones[static_cast<std::size_t>(i)].incomplete != 0) ++count;
    return count;
}

void put_head(Page& page) {
    page.put("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
    // The policy has to stand before the style and the script, since a policy in a meta element
    // does not govern what precedes it. It blocks inline style attributes as well, so markup added
    // to the page should use classes or SVG presentation attributes.
    page.put("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src '");
    page.put(STYLE_HASH);
    page.put("'; script-src '");
    page.put(SCRIPT_HASH);
    page.put("'; img-src 'none'; base-uri 'none'; form-action 'none'\">\n");
    page.put("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    page.put("<title>MORVANTI report: ");
    // The title takes the file name without its folders and escapes it, because a file name may
    // hold characters that mean something in HTML.
    page.text(std::filesystem::path(page.contents().data_path).filename().string());
    page.put("</title>\n<style>");
    // Nothing may be put between the tag and the text, not even a line break: the hash covers the
    // full content of the element, and a browser would then drop the style.
    page.put(STYLE);
    page.put("</style>\n</head>\n<body>\n<main>\n");
}

void put_contents_list(Page& page) {
    page.put(
        "<nav class=\"toc\" aria-label=\"Contents\"><strong>Contents</strong><ol>\n"
        "<li><a href=\"#summary\">Summary</a></li>\n"
        "<li><a href=\"#assignments\">Assignments</a></li>\n");
    // Uses the same flag as put_claims, so the entry appears exactly when its target does. The
    // other sections write their heading even when they have nothing to list, and their links need
    // no condition.
    if (page.contents().pedigree_given) page.put("<li><a href=\"#claims\">Recorded pedigrees</a></li>\n");
    page.put(
        "<li><a href=\"#checks\">Input checks</a></li>\n"
        "<li><a href=\"#loci\">Loci</a></li>\n"
        "<li><a href=\"#identity\">Identity</a></li>\n"
        "<li><a href=\"#parentage\">Parentage</a></li>\n"
        "<li><a href=\"#pedigree\">Pedigree</a></li>\n"
        "</ol></nav>\n");
}

// A row of the counts: listed, of them exact, and the numbers of unrelated
// items expected to pass exactly and with up to K failing loci.
void summary_row(Page& page, std::string_view what, std::size_t listed, const std::string& exact,
                 const std::string& expected_exact, const std::string& expected_near) {
    // The count is a number, while the other three columns arrive as text, so that a row to which
    // they do not apply can pass a dash. The label is written as markup.
    page.put("<tr><th scope=\"row\">");
    page.put(what);
    page.put("</th>");
    page.number_cell(std::to_string(listed));
    page.number_cell(exact);
    page.number_cell(expected_exact);
    page.number_cell(expected_near);
    page.put("</tr>\n");
}

// Unpacks a ready count for a list that has exact items and chance expectations; the rows for
// groups and checks have neither and call the longer form directly.
void summary_row(Page& page, const ListCount& count) {
    summary_row(page, count.label, count.listed, std::to_string(count.exact), chance(count.expected_exact),
                chance(count.expected_near));
}

void put_summary(Page& page) {
    const ReportContents& c = page.contents();
    const GenotypeData& data = page.data();
    // The counts come from list_counts, which put_parentage asks again for its note on the duos,
    // so the two places agree.
    const ListCounts counts = list_counts(c);

    page.put("<section id=\"summary\">\n<h2>Summary</h2>\n<table class=\"facts\"><tbody>\n");
    page.put("<tr><th scope=\"row\">Data file</th><td>");
    page.text(c.data_path);
    page.put("</td></tr>\n<tr><th scope=\"row\">Date of the run</th><td>");
    page.text(c.run_date);
    page.put("</td></tr>\n<tr><th scope=\"row\">Clones</th><td class=\"n\">");
    page.number(data.clone_count);
    page.put("</td></tr>\n<tr><th scope=\"row\">Loci</th><td class=\"n\">");
    page.number(data.locus_count);
    page.put("</td></tr>\n<tr><th scope=\"row\">Incomplete clones</th><td class=\"n\">");
    page.number(incomplete_clones(data));
    page.put("</td></tr>\n<tr><th scope=\"row\">Loci allowed to fail (K)</th><td class=\"n\">");
    page.number(c.options.mismatches);
    page.put("</td></tr>\n<tr><th scope=\"row\">Fewest loci compared (M)</th><td class=\"n\">");
    page.number(c.options.min_loci);
    page.put("</td></tr>\n</tbody></table>\n");

    page.put(
        "<table class=\"counts\">\n<thead><tr><th rowspan=\"2\">Found</th><th class=\"n\" rowspan=\"2\">Listed</th>"
        "<th class=\"n\" rowspan=\"2\">Of them exact</th><th colspan=\"2\">Expected by chance</th></tr>\n"
        "<tr><th class=\"n\">exact</th><th class=\"n\">in all</th></tr></thead>\n<tbody>\n");
    // Passed through number_cell, which does not escape, so the dash may carry its own markup.
    const std::string none = "<span class=\"none\">&#8212;</span>";
    summary_row(page, counts.pairs);
    summary_row(page, "Synonym groups", c.groups.size(), none, none, none);
    summary_row(page, counts.duos);
    summary_row(page, counts.trios);
    summary_row(page, "Input checks", c.checks.size(), none, none, none);
    page.put("</tbody></table>\n");
    page.put(
        "<p class=\"note\">Exact: no locus differs or fails. Expected by chance: how many pairs of unrelated "
        "clones would agree, and how many unrelated duos and trios would pass the exclusion test, at every "
        "locus (exact) and at all but at most K loci (in all), among the ");
    // Zero decimals, so that the tested numbers read as whole counts.
    page.put(table_fixed(c.run_chances.tested_pairs, 0));
    page.put(" pairs, ");
    page.put(table_fixed(c.run_chances.tested_trios, 0));
    page.put(" trios and ");
    page.put(table_fixed(c.run_chances.tested_duos, 0));
    page.put(
        " duos tested. A count near its expectation says that most of the listed items may be chance.</p>\n"
        "</section>\n");
}

// A folded clone of an assignment by its name, with its group's other names.
void put_folded_clone(Page& page, int folded_clone) {
    const ReportContents& c = page.contents();
    // Stands for no clone as well as for an index out of range. The negative test comes first
    // because the index is cast to unsigned for the comparison.
    if (folded_clone < 0 || static_cast<std::size_t>(folded_clone) >= c.folded.original.size()) {
        page.put("<span class=\"none\">&#8212;</span>");
        return;
    }
    // Assignments count clones in the folded collection, where a synonym group is one entry, while
    // names are stored by position in the file. The folded index must go through this table first;
    // used directly, it would name the wrong clone as soon as an earlier one has been folded away.
    const int position = c.folded.original[static_cast<std::size_t>(folded_clone)];
    page.clone_name(position);
    // The group is looked up by the file position and not by the folded index; mixing the two
    // would attach the synonyms of another clone.
    page.group_names(position, c.folded.group_of[static_cast<std::size_t>(position)]);
}

void put_assignments(Page& page) {
    const ReportContents& c = page.contents();
    page.put("<section id=\"assignments\">\n<h2>Assignments</h2>\n<p>For every clone as offspring, the most "
             "likely pair of parents among the clones of the collection (a clone with itself for a selfing) and "
             "the most likely single parent, by their lod; delta is the lead of that lod over the runner-up "
             "(or over 0). The confidence comes from ");
    page.number(c.simulation.simulations);
    page.put(" offspring simulated from the collection's own clones, frequencies, missing data and typing "
             "errors and assigned the same way: strict where at least 95% of the simulated assignments with "
             "that delta were right, relaxed where 80% were. Critical deltas: pairs ");
    // The thresholds are read from the simulation by kind and level, and pairs and single parents
    // have their own, since their deltas are not measured on the same choice.
    page.put(table_fixed(critical_delta_of(c.simulation, "pair", STRICT_LEVEL), 4));
    page.put(" strict, ");
    page.put(table_fixed(critical_delta_of(c.simulation, "pair", RELAXED_LEVEL), 4));
    page.put(" relaxed; single parents ");
    page.put(table_fixed(critical_delta_of(c.simulation, "single", STRICT_LEVEL), 4));
    page.put(" strict, ");
    page.put(table_fixed(critical_delta_of(c.simulation, "single", RELAXED_LEVEL), 4));
    page.put(" relaxed. A single parent may as well be an offspring: genotypes cannot tell which way round. "
             "Every clone is in <a href=\"assignments.tsv\">assignments.tsv</a>.</p>\n");
    // The confidences of each clone, worked out once.
    struct Shown {
        // Index into the assignments, which is also the folded index of the offspring. It is kept
        // with the confidences so that sorting the rows does not lose the link to the assignment.
        std::size_t at;
        Confidence pair;
        Confidence single;
    };
    std::vector<Shown> rows;
    for (std::size_t at = 0; at < c.assignments.size(); ++at) {
        const Assignment& a = c.assignments[at];
        // The confidence of a single parent depends on the relationship found between the two
        // clones as well as on the assignment itself, so the relationship is worked out first.
        const Shown row{at, pair_confidence(c, a.pair),
                        single_confidence(c, a.single, single_relationship(c, static_cast<int>(at), a.single))};
        // One kind with confidence is enough to keep the clone; the other kind then shows a dash
        // in its cells.
        if (row.pair != Confidence::none || row.single != Confidence::none) rows.push_back(row);
    }
    // Strict before relaxed (by the better of the two kinds), then the larger
    // lead of the pair over its runner-up; ties in file order.
    const auto best_confidence = [](const Shown& row) {
        // The smaller value is the better one, which needs the enumerators to run from strict over
        // relaxed to none. With a relaxed pair and a strict single parent the row counts as
        // strict.
        return std::min(static_cast<int>(row.pair), static_cast<int>(row.single));
    };
    // Sorting comes before the cut below, so that the rows dropped are the weakest. The stable
    // sort keeps file order where neither key decides, and repeated runs give the same page.
    std::stable_sort(rows.begin(), rows.end(), [&](const Shown& row_x, const Shown& row_y) {
        const int cx = best_confidence(row_x);
        const int cy = best_confidence(row_y);
        if (cx != cy) return cx < cy;
        const std::size_t x = row_x.at;
        const std::size_t y = row_y.at;
        // A clone without an assigned pair has no meaningful delta. Minus infinity puts it behind
        // the clones of equal confidence that have a pair, and two such clones compare as equal.
        const double dx = c.assignments[x].pair.assigned ? c.assignments[x].pair.delta : -INFINITY;
        const double dy = c.assignments[y].pair.assigned ? c.assignments[y].pair.delta : -INFINITY;
        return dx > dy;
    });
    // The section is closed here too, since the return skips the closing tag at the end.
    if (rows.empty()) {
        page.put("<p class=\"none\">No clone has parents assigned with strict or relaxed confidence.</p>\n"
                 "</section>\n");
        return;
    }
    page.put("<div class=\"wrap\"><table class=\"sortable assignments\">\n");
    page.head({"Offspring", "Parents", "lod", "delta", "Confidence", "Single parent", "lod", "delta", "Confidence"},
              {"lod", "delta"});
    const std::size_t shown = shown_rows(rows.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const std::size_t at = rows[i].at;
        const Assignment& a = c.assignments[at];
        const Confidence pair = rows[i].pair;
        const Confidence single = rows[i].single;
        page.put("<tr class=\"assignment\"><td>");
        put_folded_clone(page, static_cast<int>(at));
        page.put("</td><td>");
        if (pair != Confidence::none) {
            put_folded_clone(page, a.pair.parent1);
            page.put(" &#215; ");
            put_folded_clone(page, a.pair.parent2);
            page.put("</td>");
            page.number_cell(table_fixed(a.pair.lod, 4));
            page.number_cell(table_fixed(a.pair.delta, 4));
        } else {
            // Closes the cell opened before the branch and adds empty cells for lod and delta, so
            // the row keeps its nine cells. With fewer, the following values would move under the
            // wrong headers and sorting by a late column would fail.
            page.put("<span class=\"none\">&#8212;</span></td><td></td><td></td>");
        }
        page.cell(confidence_text(pair));
        page.put("<td>");
        if (single != Confidence::none) {
            put_folded_clone(page, a.single.parent);
            page.put("</td>");
            page.number_cell(table_fixed(a.single.lod, 4));
            page.number_cell(table_fixed(a.single.delta, 4));
        } else {
            page.put("<span class=\"none\">&#8212;</span></td><td></td><td></td>");
        }
        page.cell(confidence_text(single));
        page.put("</tr>\n");
    }
    page.put("</tbody></table></div>\n");
    // The total is the number of rows with confidence and not of all clones, so the sentence tells
    // of the rows that were cut.
    page.rest(shown, rows.size(), "assignments", "assignments.tsv");
    page.put("</section>\n");
}

// The recorded pedigrees: the excluded claims and those with a strict better
// pair first, then the others in file order.
void put_claims(Page& page) {
    const ReportContents& c = page.contents();
    if (!c.pedigree_given) return;
    page.put("<section id=\"claims\">\n<h2>Recorded pedigrees</h2>\n");
    if (c.pedigree.rows.empty()) {
        page.put("<p class=\"none\">The pedigree file holds no claim.</p>\n</section>\n");
        return;
    }
    page.put("<p>Each recorded pedigree held against the genotypes: its verdict, the loci at which the "
             "offspring does not fit the recorded parents, and the best pair the assignment found instead. "
             "All claims are in <a href=\"claims.tsv\">claims.tsv</a>.</p>\n");
    std::vector<std::size_t> order;
    // Two passes over the claims keep file order inside both parts. If the claims at index 1 and 3
    // out of four need attention, the order becomes 1, 3, 0, 2. The cut to the shown rows comes
    // afterwards and so drops unremarkable claims first.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < c.pedigree.rows.size(); ++i) {
            const ClaimResult& claim = c.pedigree.rows[i];
            const bool first = claim.verdict == ClaimVerdict::excluded || claim.better_found;
            if (first == (pass == 0)) order.push_back(i);
        }
    page.put("<div class=\"wrap\"><table class=\"sortable claims\">\n");
    page.head({"Line", "Offspring", "Recorded parents", "Verdict", "Failing loci", "lod", "Best pair found",
               "Confidence"},
              {"Line", "lod"});
    const std::size_t shown = shown_rows(order.size());
    // Tells three cases apart: a clone found in the data, a parent left blank in the record, and a
    // value that matches no clone. The last is shown as recorded, escaped, so that the reader can
    // look for it. These positions are file positions, not folded ones, so clone_name takes them
    // directly.
    const auto claimed = [&](const ClaimedClone& clone) {
        if (clone.position >= 0) {
            page.clone_name(clone.position);
        } else if (clone.value.empty()) {
            page.put("<span class=\"none\">unknown</span>");
        } else {
            page.text(clone.value);
            page.put(" <span class=\"nr\">(not found)</span>");
        }
    };
    for (std::size_t i = 0; i < shown; ++i) {
        const ClaimResult& claim = c.pedigree.rows[order[i]];
        page.put("<tr class=\"claim\">");
        page.number_cell(std::to_string(claim.claim.line));
        page.put("<td>");
        claimed(claim.offspring);
        page.put("</td><td>");
        claimed(claim.parent1);
        page.put(" &#215; ");
        claimed(claim.parent2);
        page.put("</td><td>");
        page.put(claim_verdict_text(claim.verdict));
        if (claim.reversed) page.put(" <span class=\"nr\">(reversed?)</span>");
        if (claim.better_found) page.put(" <span class=\"nr\">(better pair found)</span>");
        page.put("</td><td>");
        // Arrives as ready text for the whole cell, not as a mask, and is escaped like any other
        // text.
        page.text(claim.failing_genotypes);
        page.put("</td>");
        page.number_cell(table_fixed(claim.lod, 4));
        page.put("<td>");
        // A negative first parent means that no pair was found; the second parent is read only
        // after this test.
        if (claim.best_parent1 >= 0) {
            page.clone_name(claim.best_parent1);
            page.put(" &#215; ");
            page.clone_name(claim.best_parent2);
        } else {
            page.put("<span class=\"none\">&#8212;</span>");
        }
        page.put("</td>");
        page.cell(confidence_text(claim.best_confidence));
        page.put("</tr>\n");
    }
    page.put("</tbody></table></div>\n");
    page.rest(shown, order.size(), "claims", "claims.tsv");
    page.put("</section>\n");
}

void put_checks(Page& page) {
    const ReportContents& c = page.contents();
    page.put("<section id=\"checks\">\n<h2>Input checks</h2>\n");
    if (c.checks.empty()) {
        page.put("<p class=\"none\">The input checks found nothing to report.</p>\n</section>\n");
        return;
    }
    page.put(
        "<p>What the data file holds that may not be what was meant. None of it stops the run; "
        "all of it is in <a href=\"checks.tsv\">checks.tsv</a>.</p>\n");
    page.put("<div class=\"wrap\"><table class=\"sortable checks\">\n");
    page.head({"Check", "Line", "Clone", "Locus", "What was found", "What to do"}, {"Line"});
    const std::size_t shown = shown_rows(c.checks.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const InputCheck& check = c.checks[i];
        page.put("<tr class=\"check\"><td>");
        page.text(check.check);
        page.put("</td><td class=\"n\">");
        // Findings need not belong to a line, a clone or a locus. A line of 0 or a negative index
        // leaves its cell empty; without these tests clone_name and locus_name would print a
        // question mark, as if something were wrong with the finding.
        if (check.line > 0) page.number(check.line);
        page.put("</td><td>");
        if (check.clone >= 0) page.clone_name(check.clone);
        page.put("</td><td>");
        if (check.locus >= 0) page.locus_name(check.locus);
        page.put("</td><td>");
        page.text(check.detail);
        page.put("</td><td>");
        page.text(check.advice);
        page.put("</td></tr>\n");
    }
    page.put("</tbody></table></div>\n");
    page.rest(shown, c.checks.size(), "findings", "checks.tsv");
    page.put("</section>\n");
}

// A bar per allele, in size order: the observed frequency, and a whisker up to
// its one-sided 95% upper limit.
void put_locus_chart(Page& page, int locus_index) {
    const LocusTable& locus = page.data().loci[static_cast<std::size_t>(locus_index)];
    page.put("<figure class=\"locus\"><figcaption><strong>");
    page.text(locus.name);
    page.put("</strong>: ");
    page.number(locus.allele_count);
    page.put(locus.allele_count == 1 ? " allele, " : " alleles, ");
    page.number(locus.gene_count);
    page.put(" allele copies</figcaption>\n");
    // Has to come before the drawing: with no copies the sample size is 0, and neither a limit nor
    // a scale can be worked out. The figure is closed here because the return skips the end.
    if (locus.allele_count == 0 || locus.gene_count == 0) {
        page.put("<p class=\"none\">No allele typed.</p></figure>\n");
        return;
    }
    const double n = static_cast<double>(locus.gene_count);
    // The axis must reach the highest upper limit and not only the highest frequency, or whiskers
    // would run out of the plot. The limits are computed from the copy counts and the sample size.
    double top = 0;
    for (int a = 0; a < locus.allele_count; ++a)
        top = std::max(top,
                       upper_confidence_limit(static_cast<double>(locus.copy_counts[static_cast<std::size_t>(a)]), n));
    // Rounds the top up to a full tenth and keeps it between 0.1 and 1. A highest limit of 0.234
    // gives 2.34, rounded up to 3, so the axis ends at 0.3. The small subtraction keeps rounding
    // noise at an exact tenth from adding a step, and the lower bound keeps y_of from dividing by
    // 0.
    top = std::min(1.0, std::max(0.1, std::ceil(top * 10 - 1e-9) / 10));

    // Sizes in drawing units. LEFT leaves room for the axis numbers and BOTTOM for the allele
    // sizes, which are written upright; a SLOT holds one BAR with a gap of 3 on both sides.
    constexpr double LEFT = 30, TOP = 8, PLOT = 110, BOTTOM = 34, SLOT = 16, BAR = 10;
    // Grows with the number of alleles: five of them need 30 + 80 + 8 = 118 units. The height is
    // fixed at 8 + 110 + 34 = 152, so the charts of a row line up.
    const double width = LEFT + SLOT * locus.allele_count + 8;
    const double height = TOP + PLOT + BOTTOM;
    // SVG counts y downwards, so larger values get smaller coordinates: 0 lies at 118 and the top
    // at 8. With an axis up to 0.3, a frequency of 0.1 lies at about 81.3. Values are held to the
    // top, which the rounding above may leave a hair below the highest limit.
    const auto y_of = [&](double value) { return TOP + PLOT * (1 - std::min(value, top) / top); };

    page.put("<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"");
    page.put(coordinate(width));
    page.put("\" height=\"");
    page.put(coordinate(height));
    page.put("\" viewBox=\"0 0 ");
    page.put(coordinate(width));
    page.put(" ");
    page.put(coordinate(height));
    page.put("\"><title>Allele frequencies of ");
    page.text(locus.name);
    page.put(" with 95% upper limits</title>\n");
    // Three ticks are enough for a chart this small. For an axis up to 0.3 they stand for 0, 0.15
    // and 0.3, at y 118, 63 and 8.
    for (double tick : {0.0, top / 2, top}) {
        const std::string y = coordinate(y_of(tick));
        page.put("<line class=\"axis\" x1=\"");
        page.put(coordinate(LEFT - 3));
        page.put("\" x2=\"");
        page.put(coordinate(LEFT));
        page.put("\" y1=\"" + y + "\" y2=\"" + y + "\"/><text x=\"");
        page.put(coordinate(LEFT - 5));
        page.put("\" y=\"");
        // The text position is its baseline, so the label moves down by about a third of its 9px
        // size to sit level with the tick.
        page.put(coordinate(y_of(tick) + 3));
        page.put("\" text-anchor=\"end\">");
        page.put(table_fixed(tick, 2));
        page.put("</text>\n");
    }
    page.put("<line class=\"axis\" x1=\"");
    page.put(coordinate(LEFT));
    page.put("\" x2=\"");
    page.put(coordinate(LEFT));
    page.put("\" y1=\"");
    page.put(coordinate(TOP));
    page.put("\" y2=\"");
    page.put(coordinate(TOP + PLOT));
    page.put("\"/><line class=\"axis\" x1=\"");
    page.put(coordinate(LEFT));
    page.put("\" x2=\"");
    page.put(coordinate(width - 4));
    page.put("\" y1=\"");
    page.put(coordinate(TOP + PLOT));
    page.put("\" y2=\"");
    page.put(coordinate(TOP + PLOT));
    page.put("\"/>\n");
    for (int a = 0; a < locus.allele_count; ++a) {
        const std::size_t at = static_cast<std::size_t>(a);
        const double p = locus.frequencies[at];
        // Uses the same call as the scan for the top of the axis; a different limit here could
        // leave the plot.
        const double upper = upper_confidence_limit(static_cast<double>(locus.copy_counts[at]), n);
        // Centres the bar in its slot. The first bar starts at 30 + 3 = 33 with its middle at 38,
        // the third at 30 + 32 + 3 = 65 with its middle at 70.
        const double x = LEFT + SLOT * a + (SLOT - BAR) / 2;
        const double middle = x + BAR / 2;
        page.put("<g class=\"allele\"><title>");
        page.number(locus.allele_sizes[at]);
        page.put(": frequency ");
        page.put(frequency(p));
        page.put(", 95% upper limit ");
        page.put(frequency(upper));
        page.put("</title><rect class=\"bar\" x=\"");
        page.put(coordinate(x));
        page.put("\" y=\"");
        page.put(coordinate(y_of(p)));
        page.put("\" width=\"");
        page.put(coordinate(BAR));
        page.put("\" height=\"");
        // A rectangle hangs from its upper edge, so its height is the distance down to the axis at
        // 118. The frequency 0.1 of the example above gives about 36.7.
        page.put(coordinate(TOP + PLOT - y_of(p)));
        // One path draws the whole whisker: up from the top of the bar to the limit, then a jump 3
        // to the left and a stroke 6 wide as the crossbar, centred on the bar.
        page.put("\"/><path class=\"whisker\" d=\"M");
        page.put(coordinate(middle));
        page.put(" ");
        page.put(coordinate(y_of(p)));
        page.put("V");
        page.put(coordinate(y_of(upper)));
        page.put("M");
        page.put(coordinate(middle - 3));
        page.put(" ");
        page.put(coordinate(y_of(upper)));
        // Turned by 90 degrees, the text reads upwards. The end anchor fixes its last character 5
        // units below the axis, so longer sizes grow downwards into the bottom margin and not into
        // the plot. The shift of 3 centres the turned text on the bar.
        page.put("h6\"/><text transform=\"translate(");
        page.put(coordinate(middle + 3));
        page.put(" ");
        page.put(coordinate(TOP + PLOT + 5));
        page.put(") rotate(-90)\" text-anchor=\"end\">");
        page.number(locus.allele_sizes[at]);
        page.put("</text></g>\n");
    }
    page.put("</svg>\n<details><summary>Numbers</summary><table class=\"alleles\">");
    page.put(
        "<thead><tr><th class=\"n\">Size</th><th class=\"n\">Copies</th><th class=\"n\">Frequency</th>"
        "<th class=\"n\">95% upper limit</th></tr></thead><tbody>\n");
    for (int a = 0; a < locus.allele_count; ++a) {
        const std::size_t at = static_cast<std::size_t>(a);
        page.put("<tr>");
        page.number_cell(std::to_string(locus.allele_sizes[at]));
        page.number_cell(std::to_string(locus.copy_counts[at]));
        page.number_cell(frequency(locus.frequencies[at]));
        // The table repeats the limits behind the whiskers as numbers, for readers who cannot
        // hover and for exact values.
        page.number_cell(frequency(upper_confidence_limit(static_cast<double>(locus.copy_counts[at]), n)));
        page.put("</tr>\n");
    }
    page.put("</tbody></table></details></figure>\n");
}

void put_loci(Page& page) {
    const ReportContents& c = page.contents();
    const GenotypeData& data = page.data();
    page.put("<section id=\"loci\">\n<h2>Loci</h2>\n");
    // Without loci the table and the charts would be empty frames, so the section ends here with a
    // sentence.
    if (data.locus_count == 0) {
        page.put("<p class=\"none\">The data file names no locus.</p>\n</section>\n");
        return;
    }
    page.put(
        "<p>How much each locus tells: its alleles, heterozygosity, the estimated frequency of null "
        "alleles, the share of missing alleles, the repeat step (the most common difference between "
        "neighbouring sizes), the chance that it excludes a wrong parent, that unrelated clones or sibs look "
        "identical at it, and that a random pair (a random clone) passes as parents (as a parent). "
        "All of it is in <a href=\"loci.tsv\">loci.tsv</a> and <a href=\"alleles.tsv\">alleles.tsv</a>.</p>\n");
    page.put("<div class=\"wrap\"><table class=\"sortable loci\">\n");
    page.head({"Locus", "Alleles", "Copies", "Missing", "Repeat step", "He", "Ho", "Null alleles", "Exclusion", "PI",
               "PI sib", "NE pair", "NE single"},
              {"Alleles", "Copies", "Missing", "Repeat step", "He", "Ho", "Null alleles", "Exclusion", "PI", "PI sib",
               "NE pair", "NE single"});
    for (int locus = 0; locus < data.locus_count; ++locus) {
        const LocusTable& table = data.loci[static_cast<std::size_t>(locus)];
        page.put("<tr class=\"locus\"><td>");
        page.text(table.name);
        page.put("</td>");
        page.number_cell(std::to_string(table.allele_count));
        page.number_cell(std::to_string(table.gene_count));
        page.number_cell(table_fixed(locus_missing_share(data, locus), 4));
        page.number_cell(std::to_string(repeat_step(table)));
        page.number_cell(share(expected_heterozygosity(data, locus)));
        page.number_cell(share(observed_heterozygosity(data, locus)));
        page.number_cell(share(null_allele_frequency(data, locus)));
        page.number_cell(share(exclusion_probability(data, locus)));
        // The chances as in loci.tsv; the tables' own when the run made them.
        const bool known = static_cast<std::size_t>(locus) < c.chances.size();
        // The run's chances may be missing or shorter than the list of loci. The empty value only
        // fills the variable in that case; the lines below do not print from it.
        const LocusChances chances = known ? c.chances[static_cast<std::size_t>(locus)] : LocusChances{};
        // The two identity chances can be worked out from the genotype data alone and are computed
        // here when the run has none. The two non-exclusion chances are not recomputed and show
        // NA.
        page.number_cell(chance(known ? chances.identity_unrelated : pi_unrelated(data, locus)));
        page.number_cell(chance(known ? chances.identity_sibs : pi_sib(data, locus)));
        page.number_cell(known ? chance(chances.non_exclusion_pair) : "NA");
        page.number_cell(known ? chance(chances.non_exclusion_single) : "NA");
        page.put("</tr>\n");
    }
    page.put("</tbody></table></div>\n");
    page.put(
        "<h3>Allele frequencies</h3>\n<p>Per locus, the observed frequency of each allele by size, with a "
        "whisker up to its one-sided 95% upper confidence limit: rare alleles are poorly known.</p>\n"
        "<div class=\"charts\">\n");
    // The charts follow the order of the loci in the data and not that of the table, which the
    // reader may re-sort.
    for (int locus = 0; locus < data.locus_count; ++locus) put_locus_chart(page, locus);
    page.put("</div>\n</section>\n");
}

void put_identity(Page& page) {
    const ReportContents& c = page.contents();
    page.put("<section id=\"identity\">\n<h2>Identity</h2>\n<h3>Synonym groups</h3>\n");
    if (c.groups.empty()) {
        page.put("<p class=\"none\">No two clones have the same genotype.</p>\n");
    } else {
        page.put(
            "<p>Clones joined by identical genotypes at every locus compared: probably one clone under "
            "several names. All of them are in <a href=\"groups.tsv\">groups.tsv</a>.</p>\n");
        page.put("<div class=\"wrap\"><table class=\"sortable groups\">\n");
        page.head({"Group", "Clones", "Names"}, {"Group", "Clones"});
        const std::size_t shown = shown_rows(c.groups.size());
        for (std::size_t g = 0; g < shown; ++g) {
            const SynonymGroup& group = c.groups[g];
            page.put("<tr class=\"group\" data-clones=\"");
            // Lists the members by position counted from 1, separated by spaces, in the same form
            // as the rows of pairs, duos and trios.
            for (std::size_t i = 0; i < group.clones.size(); ++i) {
                if (i > 0) page.put(" ");
                page.number(group.clones[i] + 1);
            }
            page.put("\">");
            // The group number is its place in the list plus one, the same number that group_names
            // shows on hover, so the list must not be reordered here.
            page.number_cell(std::to_string(g + 1));
            page.number_cell(std::to_string(group.clones.size()));
            page.put("<td>");
            for (std::size_t i = 0; i < group.clones.size(); ++i) {
                if (i > 0) page.put(" = ");
                page.clone_name(group.clones[i]);
            }
            page.put("</td></tr>\n");
        }
        page.put("</tbody></table></div>\n");
        page.rest(shown, c.groups.size(), "groups", "groups.tsv");
    }

    page.put("<h3>Identical and near-identical pairs</h3>\n");
    if (c.pairs.empty()) {
        // Reached when no pair was listed under the limit K, so the sentence names that limit and
        // follows its singular or plural.
        page.put("<p class=\"none\">No pair of clones differs at ");
        page.loci(c.options.mismatches);
        page.put(" or fewer.</p>\n</section>\n");
        return;
    }
    page.put("<p>Pairs of clones that differ at no more than ");
    page.loci(c.options.mismatches);
    page.put(
        ", with the loci that differ: a typing error or a mutation may hide a synonym. The chances are "
        "those that unrelated clones (sibs) agree at the matching loci. All pairs are in "
        "<a href=\"pairs.tsv\">pairs.tsv</a>.</p>\n");
    page.put("<div class=\"wrap\"><table class=\"sortable pairs\">\n");
    page.head({"Clone", "Clone", "Loci compared", "Differing loci", "Synonyms in morvanti", "Chance unrelated",
               "Chance sibs"},
              {"Loci compared", "Chance unrelated", "Chance sibs"});
    // The order holds indices into the list of pairs, not positions of clones. The list itself
    // stays as it is, and the cut applies to the sorted order, so the strongest pairs are kept.
    const std::vector<int> order = pairs_by_strength(c.pairs);
    const std::size_t shown = shown_rows(order.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const IdentityPair& pair = c.pairs[static_cast<std::size_t>(order[i])];
        // No groups are passed, so just the two clones themselves are named. The last mask holds
        // the differing loci here; put_parentage passes the failing ones in its place.
        page.two_clone_cells("pair", pair.first, pair.second, pair.compared, pair.differing);
        page.cell(pair.listed_as_synonyms ? "yes" : "no");
        page.number_cell(chance(pair.chance_unrelated));
        page.number_cell(chance(pair.chance_sibs));
        page.put("</tr>\n");
    }
    page.put("</tbody></table></div>\n");
    page.rest(shown, c.pairs.size(), "pairs", "pairs.tsv");
    page.put("</section>\n");
}

// One function serves two tables that differ in two columns: near misses show the failing loci,
// exact trios whether they are in the parents file. Both come to 15 columns. The header is written
// by hand because of these choices, so a new column needs the same condition in the header and in
// the row. The rows must already be in the order wanted.
void put_trio_table(Page& page, const std::vector<int>& rows, bool near) {
    const ReportContents& c = page.contents();
    page.put("<div class=\"wrap\"><table class=\"sortable ");
    page.put(near ? "near-trios" : "trios");
    page.put(
        "\">\n<thead><tr><th>Offspring</th><th>Parent (1)</th><th>Parent (2)</th>"
        "<th class=\"n\">Loci compared</th>");
    if (near) page.put("<th>Failing loci</th>");
    page.put("<th class=\"n\">lod</th><th class=\"n\">fdr</th>");
    for (const char* name : RATIO_NAMES) {
        page.put("<th class=\"n\">");
        page.put(name);
        page.put("</th>");
    }
    page.put("<th class=\"n\">Expected pairs</th>");
    if (!near) page.put("<th>In parents file</th>");
    page.put("<th>Direction</th><th>Reciprocal</th>");
    page.put("</tr></thead>\n<tbody>\n");
    const std::size_t shown = shown_rows(rows.size());
    for (std::size_t i = 0; i < shown; ++i) {
        // The rows hold indices into the trios of the contents; the clones are then given by the
        // trio as file positions.
        const NearTrio& trio = c.trios[static_cast<std::size_t>(rows[i])];
        page.put(near ? "<tr class=\"near-trio\"" : "<tr class=\"trio\"");
        page.put(" data-clones=\"");
        page.number(trio.offspring + 1);
        page.put(" ");
        page.number(trio.parent1 + 1);
        page.put(" ");
        page.number(trio.parent2 + 1);
        page.put("\"><td>");
        page.clone_name(trio.offspring);
        page.group_names(trio.offspring, trio.offspring_group);
        page.put("</td><td>");
        page.clone_name(trio.parent1);
        page.group_names(trio.parent1, trio.parent1_group);
        page.put("</td><td>");
        page.clone_name(trio.parent2);
        page.group_names(trio.parent2, trio.parent2_group);
        page.put("</td>");
        page.number_cell(std::to_string(std::popcount(trio.compared)));
        // Same condition as for the header above. The cause stands after each locus name because
        // trios may fail at different loci for different reasons.
        if (near) {
            page.put("<td>");
            bool first = true;
            for (const FailingLocus& failing : trio.failing) {
                if (!first) page.put(", ");
                first = false;
                page.locus_name(failing.locus);
                page.put(" <span class=\"nr\">(");
                page.put(failure_cause_text(failing.cause));
                page.put(")</span>");
            }
            page.put("</td>");
        }
        page.number_cell(table_fixed(trio.lod, 4));
        // A count of 0 permutations means that the null was not run, and the column then reads NA
        // in each row.
        page.number_cell(rate_text(trio.rate, c.null.permutations > 0));
        // Two values share a cell: the ratio with the observed frequencies and, on its own line in
        // grey, the one with the upper limits. The index runs in step with RATIO_NAMES.
        for (std::size_t r = 0; r < 5; ++r) {
            page.put("<td class=\"n\">");
            page.put(ratio(trio.observed.values[r]));
            page.put("<span class=\"upper\" title=\"with the 95% upper limits of the frequencies\">");
            page.put(ratio(trio.upper.values[r]));
            page.put("</span></td>");
        }
        page.number_cell(chance(trio.expected_pairs));
        if (!near) page.cell(trio.in_parents_file ? "yes" : "no");
        page.cell(trio.direction_open ? "open" : "certain");
        page.cell(trio.reciprocal ? "yes" : "no");
        page.put("</tr>\n");
    }
    page.put("</tbody></table></div>\n");
    page.rest(shown, rows.size(), near ? "near-miss trios" : "trios", "trios.tsv");
}

void put_parentage(Page& page) {
    const ReportContents& c = page.contents();
    // The trios are ordered once and then dealt out by whether they have failing loci. Both lists
    // take over the order by strength, so put_trio_table need not sort.
    std::vector<int> exact;
    std::vector<int> near;
    for (int index : trios_by_strength(c.trios))
        (c.trios[static_cast<std::size_t>(index)].failing.empty() ? exact : near).push_back(index);

    page.put("<section id=\"parentage\">\n<h2>Parentage</h2>\n<h3>Trios</h3>\n");
    if (exact.empty()) {
        page.put("<p class=\"none\">No clone carries one allele of each of two others at every locus compared.</p>\n");
    } else {
        page.put(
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
        put_trio_table(page, exact, false);
    }

    page.put("<h3>Near-miss trios</h3>\n");
    if (near.empty()) {
        // The wording follows K. At 0 a near miss cannot occur, at 1 a range from 1 to 1 would
        // read oddly, and from 2 on the range is written out.
        if (c.options.mismatches == 0) {
            page.put("<p class=\"none\">No failing locus is allowed (K is 0), so no trio is a near miss.</p>\n");
        } else if (c.options.mismatches == 1) {
            page.put("<p class=\"none\">No trio fails at exactly 1 locus.</p>\n");
        } else {
            page.put("<p class=\"none\">No trio fails at 1 to ");
            page.loci(c.options.mismatches);
            page.put(".</p>\n");
        }
    } else {
        page.put("<p>Trios that fail at no more than ");
        page.loci(c.options.mismatches);
        page.put(
            ", with the failing loci and their likely cause: a null allele (a parent and the offspring "
            "homozygous for different alleles), one repeat step (a sizing error), or a mismatch. The lod "
            "counts the failing loci as typing errors; the ratios are over the passing loci.</p>\n");
        // The last argument turns on the column of failing loci, which is empty by definition for
        // the exact trios above.
        put_trio_table(page, near, true);
    }

    page.put("<h3>Duos</h3>\n");
    // Ends the section, since the duos are its last part; a part added below must not be placed
    // behind this return.
    if (c.duos.empty()) {
        page.put(
            "<p class=\"none\">No pair of clones shares an allele at enough loci to be parent and "
            "offspring.</p>\n</section>\n");
        return;
    }
    page.put("<p>Pairs of clones that share an allele at every compared locus but at most ");
    page.number(c.options.mismatches);
    page.put(
        ": one may be a parent of the other (genotypes cannot tell which). The lod weighs "
        "parent and offspring against unrelated clones under the error model; the relationship is the "
        "likeliest of same clone, parent-offspring, full sibs, half sibs and unrelated; fdr as for the trios; "
        "expected parents: "
        "how many unrelated clones of the collection would fit as a parent of each as well. All duos are in "
        "<a href=\"duos.tsv\">duos.tsv</a>.</p>\n");
    {
        // Counts over the full list of duos, not just the rows shown, so the sentence stays true
        // when the table is cut.
        const ListCounts counts = list_counts(c);
        page.put("<p class=\"note\">Of the ");
        page.number(static_cast<long long>(c.duos.size()));
        page.put(" duos, ");
        page.number(static_cast<long long>(counts.duos_likelier_sibs));
        page.put(" are more likely sibs and ");
        page.number(static_cast<long long>(counts.duos_likelier_same));
        page.put(" more likely the same clone than parent and offspring.</p>\n");
    }
    page.put("<div class=\"wrap\"><table class=\"sortable duos\">\n");
    page.head({"Clone", "Clone", "Loci compared", "Failing loci", "lod", "fdr", "Relationship", "Ratio",
               "Expected parents of first", "Expected parents of second"},
              {"Loci compared", "lod", "fdr", "Ratio", "Expected parents of first", "Expected parents of second"});
    // Indices into the duos by strength. As with the pairs, sorting has to precede the cut.
    const std::vector<int> order = duos_by_strength(c.duos);
    const std::size_t shown = shown_rows(order.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const Duo& duo = c.duos[static_cast<std::size_t>(order[i])];
        // Passes both synonym groups, so that a clone standing for several names shows them here
        // as in the trios.
        page.two_clone_cells("duo", duo.first, duo.second, duo.compared, duo.failing, duo.first_group,
                             duo.second_group);
        page.number_cell(table_fixed(duo.score.lod_parent_offspring, 4));
        page.number_cell(rate_text(duo.rate, c.null.permutations > 0));
        page.cell(relationship_text(duo.score.most_likely));
        page.number_cell(ratio(duo.ratio));
        page.number_cell(chance(duo.expected_parents_of_first));
        page.number_cell(chance(duo.expected_parents_of_second));
        page.put("</tr>\n");
    }
    page.put("</tbody></table></div>\n");
    page.rest(shown, c.duos.size(), "duos", "duos.tsv");
    page.put("</section>\n");
}

void put_pedigree(Page& page, const PedigreeGraph& pedigree) {
    page.put("<section id=\"pedigree\" class=\"pedigree\">\n<h2>Pedigree</h2>\n");
    // Without groups there is nothing to draw or count, and the long explanation of the arrows
    // would have no subject.
    if (pedigree.groups.empty()) {
        page.put("<p class=\"none\">No relation to draw. No clone has a parent pair or a single parent assigned "
                 "with strict or relaxed confidence.</p>\n</section>\n");
        return;
    }
    page.put(
        "<p>The assignments with strict or relaxed confidence, one drawing per kin group (clones joined by "
        "them), the largest first. A box is a clone, named as in the tables; a double box a synonym group with "
        "all its names. Arrows lead from the assigned parents to the offspring, solid for strict confidence and "
        "dashed for relaxed; a double-headed orange arrow joins two clones each assigned as a parent of the other "
        "(the genotypes cannot tell which way round); a grey line joins a clone to its single parent where no "
        "arrow does (either may be the parent). Clones without an assignment are left out. A kin group too large "
        "to read as one drawing is drawn as its families, each offspring with its assigned parents. The same "
        "drawing is in <a href=\"pedigree.svg\">pedigree.svg</a>, and as Graphviz input, each kin group whole, in "
        "<a href=\"pedigree.dot\">pedigree.dot</a>.</p>\n");
    // An error does not end the section: the message is shown and whatever could be drawn follows.
    // The message is escaped because it is plain text.
    if (!pedigree.error.empty()) {
        page.put("<p class=\"none\">Not all of the pedigree could be drawn: ");
        page.text(pedigree.error);
        page.put(".</p>\n");
    }
    page.put("<p class=\"note\">Drawn: ");
    // The drawing keeps strict and relaxed apart; the sentence gives their sum with the strict
    // ones in brackets. Three strict and two relaxed pairs read as 5 parent pairs (3 strict).
    page.number(pedigree.strict_pairs + pedigree.relaxed_pairs);
    page.put(" parent pairs (");
    page.number(pedigree.strict_pairs);
    page.put(" strict), ");
    page.number(pedigree.strict_singles + pedigree.relaxed_singles);
    page.put(" lines to a single parent (");
    page.number(pedigree.strict_singles);
    page.put(" strict), ");
    page.number(pedigree.reciprocal);
    page.put(" reciprocal arrows.</p>\n");
    // Numbers the groups from 1 in the order they come, which the text above describes as the
    // largest first.
    int number = 0;
    for (const KinGroup& group : pedigree.groups) {
        ++number;
        page.put("<figure class=\"kin-group\"><figcaption>Kin group ");
        page.number(number);
        page.put(": ");
        page.number(static_cast<long long>(group.nodes.size()));
        page.put(group.nodes.size() == 1 ? " node, " : " nodes, ");
        page.number(group.pairs);
        page.put(group.pairs == 1 ? " parent pair" : " parent pairs");
        if (group.singles > 0) {
            page.put(", ");
            page.number(group.singles);
            page.put(group.singles == 1 ? " single parent" : " single parents");
        }
        if (group.families > 0) {
            page.put("; drawn as its ");
            page.number(group.families);
            page.put(group.families == 1 ? " family" : " families");
        }
        page.put("</figcaption>\n");
        // A group may lack a drawing, for instance after the error above. Its caption with the
        // counts is kept, so that the group does not vanish from the report.
        if (group.svg.empty()) {
            page.put("<p class=\"none\">Not drawn.</p>\n");
        } else {
            page.put("<div class=\"drawing\">");
            // The drawing is finished SVG markup and must not go through text(), which would print
            // its tags as characters. Names inside it therefore have to be escaped where it is
            // made.
            page.put(group.svg);
            page.put("</div>\n");
        }
        page.put("</figure>\n");
    }
    page.put("</section>\n");
}

// Writes one file under its temporary name and renames it; empty or the message.
std::string write_file(const std::filesystem::path& folder, const std::string& name, std::string_view text) {
    // The temporary file lies in the target folder, so that the rename stays within one file
    // system. Until that step a file of the same name from an earlier run remains as it was.
    const std::filesystem::path temporary = folder / temporary_name(name);
    const std::filesystem::path final_path = folder / name;
    OutputFile file;
    // Nothing has been created at this point, so there is nothing to remove; the message names the
    // temporary path, the one that failed.
    if (!file.create(temporary.string())) return "cannot create file " + temporary.string();
    file.put_long(text);
    std::error_code error;
    // The file must be closed before the rename: buffered text is then written out, and on Windows
    // an open file may refuse to be renamed. The result of close() decides whether the file may
    // take its final name.
    if (!file.close()) {
        // The half-written file is removed so that it does not stay behind. The outcome of the
        // removal is not reported, since the failed write is what the caller needs to know.
        std::filesystem::remove(temporary, error);
        return "could not write file " + temporary.string();
    }
    // Replaces an existing file of that name, so a new run overwrites the report of the last one.
    // The form with an error code does not throw on failure but lets the function return a
    // message.
    std::filesystem::rename(temporary, final_path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return "cannot rename " + temporary.string() + " to " + final_path.string() + ": " + error.message();
    }
    // An empty text means success; the caller tests for that and passes any other text on.
    return {};
}

}  // namespace

void write_report_page(const ReportContents& contents, const PedigreeGraph& pedigree, TextBuffer& out) {
    // Without data (no file read) the page shows an empty data set.
    static const std::unique_ptr<const GenotypeData> no_data = std::make_unique<const GenotypeData>();
    // The sections get a valid reference in either case and need no test for null. The empty set
    // is static and constant, so it is made once and outlives the Page.
    Page page(contents, contents.data != nullptr ? *contents.data : *no_data, out);
    put_head(page);
    page.put("<header>\n<h1>MORVANTI report</h1>\n<p class=\"lead\">");
    page.text(contents.data_path);
    page.put(" &#183; ");
    page.text(contents.run_date);
    page.put("</p>\n</header>\n");
    // The calls follow the order of the contents list. A section that is moved or added has to
    // change in both places, with the same id.
    put_contents_list(page);
    put_summary(page);
    put_assignments(page);
    put_claims(page);
    put_checks(page);
    put_loci(page);
    put_identity(page);
    put_parentage(page);
    put_pedigree(page, pedigree);
    page.put("</main>\n<script>");
    // Stands behind the sections because it looks up the tables as soon as it runs. As with the
    // style, nothing may be added between the tags, or the hash no longer fits.
    page.put(SCRIPT);
    page.put("</script>\n</body>\n</html>\n");
}

std::string write_report_page_files(const ReportContents& contents, const std::string& folder) {
    // Drawn once and used for the three files, so that the page, the SVG and the DOT file show the
    // same groups and counts.
    const PedigreeGraph pedigree = draw_pedigree(contents);
    const std::filesystem::path dir(folder);
    TextBuffer text;
    write_pedigree_dot(pedigree, text);
    // The first problem ends the work and is returned; files written before it stay in place under
    // their final names. The index must match the order of names in PAGE_FILES: 1 for the DOT
    // file, 2 for the SVG and 0 for the page.
    if (std::string problem = write_file(dir, PAGE_FILES[1], text.text()); !problem.empty()) return problem;
    // The buffer is reused, and the writers append to it. Without this the next file would start
    // with the text of the one before.
    text.clear();
    write_pedigree_svg(pedigree, text);
    if (std::string problem = write_file(dir, PAGE_FILES[2], text.text()); !problem.empty()) return problem;
    text.clear();
    // The page comes last, so the two pedigree files it links to are already in place when it
    // appears.
    write_report_page(contents, pedigree, text);
    return write_file(dir, PAGE_FILES[0], text.text());
}

}  // namespace morvanti
