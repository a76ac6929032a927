/*
 * Renders report contents to HTML and checks the text against the contents it came from. Some
 * tests render in memory, others write the page files to a scratch folder, and two run the report
 * program itself. Rows carry one-based clone numbers, so the lists found in a page can be compared
 * with lists rebuilt from the contents. Where Chromium is installed, the same row checks also run
 * on the DOM it produces, and its logs are searched for console messages and requests. The later
 * tests feed in empty, hostile and overlong data made by small factory functions.
 */
#include "report/report_page.h"
#include "report/table_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "browser.h"
#include "data/clone_name.h"
#include "example_contents.h"
#include "graph_text.h"
#include "support/run_program.h"

namespace morvanti {
namespace {

namespace fs = std::filesystem;

// Section ids that must occur exactly once in a page, also when the data behind a section is
// empty.
const char* const SECTIONS[] = {"summary", "checks", "loci", "identity", "parentage", "pedigree"};

// Draws the pedigree from the contents as they stand, so a test must finish changing them before
// the call. The text is copied out because the buffer ends with this function.
std::string page_of(const ReportContents& contents) {
    TextBuffer out;
    write_report_page(contents, draw_pedigree(contents), out);
    return std::string(out.text());
}

// The data-clones attributes of the rows of a class ("3 1 7" per row).
std::multiset<std::string> rows_of(const std::string& html, const std::string& row_class) {
    // A multiset ignores the order of the rows but keeps repeats, so a row written twice does not
    // pass for one.
    std::multiset<std::string> rows;
    // The class is matched as the whole attribute value, from quote to quote: asking for "trio"
    // does not pick up the rows of "near-trio".
    const std::string open = "<tr class=\"" + row_class + "\" data-clones=\"";
    std::size_t at = 0;
    while ((at = html.find(open, at)) != std::string::npos) {
        at += open.size();
        // The position now stands just behind the opening quote, so the text up to the next quote
        // is the attribute's value.
        rows.insert(html.substr(at, html.find('"', at) - at));
    }
    return rows;
}

// The trio rows the page should hold, in the form rows_of returns. A trio with no failing locus is
// exact: near = false keeps those, near = true keeps the ones with a failing locus. Indices count
// from 0 and the page from 1, so offspring 2 with parents 0 and 6 gives "3 1 7".
std::multiset<std::string> expected_trios(const ReportContents& contents, bool near) {
    std::multiset<std::string> rows;
    for (const NearTrio& t : testing::all_trios(contents.trios))
        if (t.failing.empty() != near)
            rows.insert(std::to_string(t.offspring + 1) + " " + std::to_string(t.parent1 + 1) + " " +
                        std::to_string(t.parent2 + 1));
    return rows;
}

// One row per synonym group with its clones in the group's own order, so the order inside a row is
// compared too: clones 2 and 0 give "3 1", not "1 3".
std::multiset<std::string> expected_groups(const ReportContents& contents) {
    std::multiset<std::string> rows;
    for (const SynonymGroup& group : contents.groups) {
        std::string row;
        // The space goes in front of every number but the first, which leaves no blank at either
        // end to upset the comparison.
        for (int clone : group.clones) row += (row.empty() ? "" : " ") + std::to_string(clone + 1);
        rows.insert(row);
    }
    return rows;
}

// The first clone of a duo comes first in its row; a page that swapped the two would not match.
std::multiset<std::string> expected_duos(const ReportContents& contents) {
    std::multiset<std::string> rows;
    for (const Duo& d : contents.duos) rows.insert(std::to_string(d.first + 1) + " " + std::to_string(d.second + 1));
    return rows;
}

// Counts occurrences, overlapping ones included, because the search moves on by one character:
// "aa" occurs twice in "aaa".
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Gives each test its own scratch folder with the page files of the example collection freshly
// written into it.
class ExamplePage : public ::testing::Test {
   protected:
    void SetUp() override {
        example_ = testing::example_contents();
        // The writer returns an empty string on success and otherwise a message, which the
        // assertion prints. A fatal failure here keeps the test body from running on a page that
        // does not exist.
        ASSERT_EQ(write_report_page_files(example_->contents, dir_.path().string()), "");
        page_ = dir_.path() / "index.html";
    }
    // Refers into example_, so the reference holds as long as the fixture does.
    const ReportContents& contents() const { return example_->contents; }

    testing::ScratchDir dir_;
    std::unique_ptr<testing::OwnedContents> example_;
    fs::path page_;
};

TEST_F(ExamplePage, WritesThePageAndBothPedigreeFilesWithNothingLeftOver) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) names.insert(entry.path().filename().string());
    // The whole set of names is compared, so a temporary file left behind fails as surely as a
    // missing one.
    EXPECT_EQ(names, (std::set<std::string>{"index.html", "pedigree.dot", "pedigree.svg"}));
    const std::string html = testing::read_file(page_);
    for (const char* section : SECTIONS)
        EXPECT_EQ(count(html, std::string("<section id=\"") + section + "\""), 1u) << section;
    // The same contents give both sides: the rows read back from the page and the rows rebuilt
    // from the lists.
    EXPECT_EQ(rows_of(html, "trio"), expected_trios(contents(), false));
    EXPECT_EQ(rows_of(html, "group"), expected_groups(contents()));
    EXPECT_EQ(rows_of(html, "duo"), expected_duos(contents()));
    EXPECT_EQ(count(html, "<figure class=\"locus\">"), 10u);
    EXPECT_EQ(count(html, "<figure class=\"kin-group\">"), 3u);
    // Nothing that could make the browser fetch anything; the only addresses
    // are the names of the SVG namespaces.
    for (const char* fetch : {"src=", "<link", "@import", "url(", "https:", "ftp:"})
        EXPECT_EQ(html.find(fetch), std::string::npos) << fetch;
    // Each namespace declaration holds "http:" once, so equal counts mean that no other such
    // address is on the page.
    EXPECT_EQ(count(html, "http:"), count(html, "xmlns=\"http://www.w3.org/2000/svg\"") +
                                        count(html, "xmlns:xlink=\"http://www.w3.org/1999/xlink\""));
    EXPECT_NE(html.find("Content-Security-Policy\" content=\"default-src 'none';"), std::string::npos);
    EXPECT_NE(html.find("@media print"), std::string::npos);
}

TEST_F(ExamplePage, LoadsInChromiumWithoutConsoleMessageOrRequestAndHoldsTheExamplesRelations) {
    if (testing::chromium_path().empty()) GTEST_SKIP() << "no chromium";
    // The output is the document as the browser holds it after parsing, written out again. Rows
    // the parser moved or dropped would show up in the comparisons below.
    const testing::BrowserRun run = testing::open_in_chromium(page_, dir_.path(), "--dump-dom");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(testing::console_lines(run.log), "");
    EXPECT_EQ(testing::page_check("requests", run.net_log), "");
    const std::string& dom = run.out;
    for (const char* section : SECTIONS)
        EXPECT_EQ(count(dom, std::string("<section id=\"") + section + "\""), 1u) << section;
    EXPECT_EQ(rows_of(dom, "trio"), expected_trios(contents(), false));
    // The example has no near-miss trio, so an exact trio put under the wrong class is noticed
    // here as well.
    EXPECT_TRUE(rows_of(dom, "near-trio").empty());
    EXPECT_EQ(rows_of(dom, "group"), expected_groups(contents()));
    EXPECT_EQ(rows_of(dom, "duo"), expected_duos(contents()));
    // The script ran: it marks the sortable headers.
    EXPECT_NE(dom.find("class=\"n sort\""), std::string::npos);
}

TEST_F(ExamplePage, ScreenshotIsNotBlank) {
    if (testing::chromium_path().empty()) GTEST_SKIP() << "no chromium";
    const fs::path shot = dir_.path() / "shot.png";
    const testing::BrowserRun run = testing::open_in_chromium(page_, dir_.path(), "--screenshot=" + shot.string());
    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_TRUE(fs::exists(shot));
    // The answer is either a number as text or a message that starts with "failed". The message
    // must be ruled out first, since std::stod throws on text that is no number.
    const std::string ink = testing::page_check("ink", shot);
    ASSERT_EQ(ink.rfind("failed", 0), std::string::npos) << ink;
    // At least some 2 % of the pixels must differ; an empty page in one colour would give 0.
    EXPECT_GT(std::stod(ink), 0.02) << "share of pixels that differ from the background";
}

// The style sheet and the script are the asset files as they are, and the
// page's Content-Security-Policy admits each by the hash of its text.
TEST_F(ExamplePage, EmbedsTheAssetFilesAndAdmitsThemByTheirHashes) {
    const std::string html = testing::read_file(page_);
    const std::string assets = std::string(MORVANTI_SOURCE_DIR) + "/src/report/assets/";
    // The tags stand directly against the file's text in the search. A content hash in the policy
    // covers exactly what is between the tags, so one added line break would make the browser
    // refuse the block.
    EXPECT_NE(html.find("<style>" + testing::read_file(assets + "page.css") + "</style>"), std::string::npos);
    EXPECT_NE(html.find("<script>" + testing::read_file(assets + "page.js") + "</script>"), std::string::npos);
    EXPECT_EQ(testing::page_check("csp", page_), "style matched\nscript matched\n");
}

TEST_F(ExamplePage, EveryListSaysWhatChanceAloneGivesAndTheDuosAreWarnedOf) {
    const std::string html = testing::read_file(page_);
    EXPECT_EQ(count(html, "<p class=\"chance\">Listed: "), 3u);  // pairs, trios, duos: no near-miss trio
    // The search stops before the permutation figure, so this test does not depend on its value.
    EXPECT_NE(html.find("<p class=\"chance\">Listed: 3 pairs. Chance alone gives fewer than 0.0001 (analytic) and "),
              std::string::npos);
    EXPECT_NE(html.find("<p class=\"chance\">Listed: 13 duos. Chance alone gives about 11 (analytic) and about "),
              std::string::npos);
    // The example's duos are mostly what unrelated clones would give; its
    // trios and pairs are not.
    EXPECT_EQ(count(html, "<p class=\"warning\"><strong>Chance alone explains most of this list"), 1u);
    // Only one warning is expected, and its place after the duos' sentence ties it to that list.
    // About 11 of 13 duos is well over half; the other lists stay far below.
    EXPECT_LT(html.find("Listed: 13 duos."), html.find("<p class=\"warning\">"));
    EXPECT_EQ(count(html, "<th class=\"n\">fdr</th>"), 2u);  // trios and duos
}

// A list of 10 duos beside its analytic and permutation figures: the
// sentence, and the warning once either figure is at least half the list.
struct ChanceCase {
    // The analytic figure, set as the run's expected count of duos.
    double expected;
    // Number of permutations; 0 means that no permutation null was run and the sentence says so.
    int shuffles;
    double permuted;
    // Standard error of the permuted mean, printed behind the plus-minus sign.
    double permuted_se;
    const char* sentence;
    // Whether the page must carry a warning.
    bool warned;
};

TEST(ReportPage, ChanceWarnsWhereEitherFigureIsAtLeastHalfTheListedCount) {
    // With 10 duos listed the limit is 5: 4.9 stays quiet and 5.0 warns. In the third case the
    // permutation figure alone passes it, 6.0 beside 1.0, and in the last the analytic one, 412.4
    // beside 0. The cases also fix the wording: a tiny figure becomes "fewer than 0.0001", one
    // permutation is a "shuffle", and a zero mean with zero error is a bare 0.
    const ChanceCase cases[] = {
        {4.9, 0, 0, 0, "Listed: 10 duos. Chance alone gives about 4.9 (analytic; no permutation null was run).", false},
        {5.0, 0, 0, 0, "Listed: 10 duos. Chance alone gives about 5.0 (analytic; no permutation null was run).", true},
        {1.0, 20, 6.0, 0.512,
         "Listed: 10 duos. Chance alone gives about 1.0 (analytic) and about 6.0 &#177; 0.5 "
         "(permutation, 20 shuffles).",
         true},
        {0.00002, 1, 2.0, 0,
         "Listed: 10 duos. Chance alone gives fewer than 0.0001 (analytic) and about 2.0 "
         "&#177; 0.0 (permutation, 1 shuffle).",
         false},
        {412.4, 20, 0, 0,
         "Listed: 10 duos. Chance alone gives about 412 (analytic) and 0 (permutation, 20 "
         "shuffles).",
         true},
    };
    for (const ChanceCase& c : cases) {
        std::vector<std::string> names;
        // Ten duos of neighbours, 0-1 up to 9-10, need eleven clones.
        for (int i = 0; i < 11; ++i) names.push_back("Clone " + std::to_string(i));
        auto made = testing::named_clones(names);
        for (int i = 0; i < 10; ++i) made->contents.duos.push_back(testing::duo(i, i + 1, 5.0));
        made->contents.run_chances.duos_near.value = c.expected;
        made->contents.null.permutations = c.shuffles;
        made->contents.null.duos_near = {c.permuted, c.permuted_se, 0, 0};
        const std::string html = page_of(made->contents);
        // The closing tag is part of the search, so nothing may follow the sentence in its
        // paragraph.
        EXPECT_NE(html.find(std::string("<p class=\"chance\">") + c.sentence + "</p>"), std::string::npos)
            << c.sentence;
        EXPECT_EQ(html.find("<p class=\"warning\">") != std::string::npos, c.warned) << c.sentence;
    }
}

// The near figures include the exact trios, so the near-miss list is compared with the difference:
// 2.75 - 0.25 = 2.5 analytic and 3.0 - 0.5 = 2.5 permuted. No standard error is given for that
// difference, and the sentence says "permutation mean" instead.
TEST(ReportPage, NearMissTriosAreSetAgainstTheNearFiguresLessTheExactOnes) {
    auto made = testing::named_clones({"Aurelia", "Belcanto", "Cendrine", "Dorina"});
    NearTrio near = testing::exact_trio(0, 1, 2, 50);
    // A failing locus is what turns this trio into a near miss; the other one has none and is
    // listed as exact.
    near.failing = {{0, FailureCause::mismatch}};
    made->contents.trios = held_trios({testing::exact_trio(3, 1, 2, 80), near});
    made->contents.run_chances.trios_exact.value = 0.25;
    made->contents.run_chances.trios_near.value = 2.75;
    made->contents.null.permutations = 20;
    made->contents.null.trios_exact = {0.5, 0.1, 0, 0};
    made->contents.null.trios_near = {3.0, 0.4, 0, 0};
    const std::string html = page_of(made->contents);
    EXPECT_NE(html.find("<p class=\"chance\">Listed: 1 trio. Chance alone gives about 0.25 (analytic) and about "
                        "0.50 &#177; 0.10 (permutation, 20 shuffles).</p>"),
              std::string::npos);
    // The warning must follow this very sentence: 2.5 expected is more than half of the single
    // trio listed.
    EXPECT_NE(html.find("<p class=\"chance\">Listed: 1 near-miss trio. Chance alone gives about 2.5 (analytic) and "
                        "about 2.5 (permutation mean, 20 shuffles).</p>\n<p class=\"warning\">"),
              std::string::npos);
}

// An incomplete clone is named as read everywhere, with the mark in its own
// element, and the mark is explained once.
TEST(ReportPage, IncompleteClonesShowTheirNameAsReadAndTheMarkExplainedOnce) {
    auto made = testing::named_clones({"N302*", "Belcanto", "Cendrine"});
    // The flag is set by hand, beside a name that still ends in the asterisk.
    made->data->clones[0].incomplete = 1;
    made->contents.duos.push_back(testing::duo(0, 1, 5.0));
    NearTrio trio = testing::exact_trio(0, 1, 2, 80);
    trio.parent2_group = 0;  // Cendrine stands for the group of both
    made->contents.trios = held_trios({trio});
    made->contents.groups.push_back({{2, 0}});
    // The drawing names its clones itself.
    const std::string page = page_of(made->contents);
    // Cuts the page off where the drawing starts, so the counts below cover the tables alone.
    const std::string html = page.substr(0, page.find("<div class=\"drawing\">"));
    const std::string marked = std::string("N302<span class=\"incomplete\" title=\"incomplete clone\">") +
                               std::string(INCOMPLETE_MARK) + "</span>";
    // The name with its plain asterisk must not show up in any table; the mark element takes the
    // asterisk's place.
    EXPECT_EQ(html.find("N302*"), std::string::npos);
    // its accession row, the duo, the trio's offspring and parent's group, the group
    EXPECT_EQ(count(html, marked), 5u);
    EXPECT_EQ(count(html, "marks an incomplete clone"), 1u);
    // Belcanto is complete and must stay without a mark.
    EXPECT_EQ(count(html, "Belcanto<span class=\"incomplete\""), 0u);
}

TEST(ReportRun, WritesThePageAndThePedigreeIntoTheOutputFolder) {
    testing::ScratchDir dir;
    fs::copy_file(testing::example_path(), dir.path() / "accessions.csv");
    // No -o is given, so the folder takes its name from the data file: accessions.csv leads to
    // accessions.report.
    const testing::ReportRunResult run = testing::run_report(dir.path(), "-q accessions.csv");
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path folder = dir.path() / "accessions.report";
    for (const char* name : PAGE_FILES) EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".partial")) << entry.path();
    const std::string html = testing::read_file(folder / "index.html");
    EXPECT_EQ(rows_of(html, "trio").size(), 3u);
    EXPECT_EQ(rows_of(html, "group").size(), 3u);
    // The page names the data file as it was given on the command line.
    EXPECT_NE(html.find("<td>accessions.csv</td>"), std::string::npos);
    // The example's five assigned pairs, two of them each other's parents:
    // nine arrows.
    EXPECT_EQ(testing::dot_arrows(testing::read_file(folder / "pedigree.dot"), "pair").size(), 9u);
}

// The data file stands where the page would be written. The run must stop with status 1 and leave
// the input as it was, whatever its name suggests about its content.
TEST(ReportRun, RefusesAPageFileThatIsTheDataFile) {
    testing::ScratchDir dir;
    fs::create_directories(dir.path() / "out");
    fs::copy_file(testing::example_path(), dir.path() / "out" / "index.html");
    // Read before the run, so that the last check compares the input with its own earlier bytes.
    const std::string before = testing::read_file(dir.path() / "out" / "index.html");
    const testing::ReportRunResult run = testing::run_report(dir.path(), "-q -o out out/index.html");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("would replace the data file"), std::string::npos) << run.err;
    EXPECT_EQ(testing::read_file(dir.path() / "out" / "index.html"), before);
}

// The checks above must see what they look for: a page that logs to its
// console and loads an image shows both.
TEST(BrowserChecks, SeeConsoleMessagesAndRequestsOfAPage) {
    if (testing::chromium_path().empty()) GTEST_SKIP() << "no chromium";
    testing::ScratchDir dir;
    const fs::path page = dir.path() / "leaky.html";
    // The image address points at the local machine, so the test contacts nothing outside it, yet
    // the request has to appear in the network log.
    testing::write_file(page,
                        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>t</title></head><body>"
                        "<img src=\"http://127.0.0.1:9/x.png\" alt=\"\"><script>console.log('here');</script>"
                        "</body></html>");
    const testing::BrowserRun run = testing::open_in_chromium(page, dir.path(), "--dump-dom");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(testing::console_lines(run.log).find("here"), std::string::npos) << run.log;
    EXPECT_EQ(testing::page_check("requests", run.net_log), "http://127.0.0.1:9/x.png\n");
}

// Data sets that leave parts of the page empty, and hostile names.
struct PageCase {
    // Also the name of the case's folder inside the scratch folder, so it must be unique and fit
    // for a path.
    const char* name;
    // A function rather than ready contents: each call builds a fresh set that its caller owns and
    // may change.
    std::unique_ptr<testing::OwnedContents> (*make)();
};

std::unique_ptr<testing::OwnedContents> no_loci() {
    auto made = testing::named_clones({"Aurelia", "Belcanto", "Cendrine"});
    return made;
}

// Loci without clones: both loci still get their figure, but there is no allele to show in it.
std::unique_ptr<testing::OwnedContents> no_clones() {
    auto made = testing::named_clones({});
    made->data->locus_count = 2;
    made->data->loci[0].name = "CSa02";
    made->data->loci[1].name = "CSa11";
    // Kept as long as locus_count, with one entry per locus.
    made->contents.chances.resize(2);
    return made;
}

// The example without listed trios and duos. Its synonym groups and parentage assignments stay, so
// the pedigree still has something to draw.
std::unique_ptr<testing::OwnedContents> no_trio() {
    auto made = testing::example_contents();
    made->contents.trios = ListedTrios{};
    made->contents.duos.clear();
    return made;
}

// Default contents with nothing but a path, as bare as a page can be asked for.
std::unique_ptr<testing::OwnedContents> no_data() {
    auto made = std::make_unique<testing::OwnedContents>();
    made->contents.data_path = "missing.csv";
    return made;
}

// The tail shows whether a name was cut: a shortened one would lose "-end".
const std::string LONG_NAME = std::string(4000, 'W') + "-end";

std::unique_ptr<testing::OwnedContents> hostile() {
    auto made = testing::example_contents();
    GenotypeData& data = *made->data;
    // Names that would do harm if copied as they are: tags, an ampersand, both kinds of quotes,
    // printf conversions, characters of several bytes, closing table tags and a byte that is not
    // valid UTF-8.
    const char* names[] = {
        "<script>alert(1)</script>", "Rosso & Bianco", "\"quoted\" 'single'", "%s%n%x", "Schönbrunner 桃 🍑",
        "</td></tr></table><b>bold", "bad \xFF byte"};
    int clone = 0;
    for (const char* name : names) data.clones[static_cast<std::size_t>(clone++)].name = name;
    // After seven names the counter stands at 7, so the eighth clone gets the long name. The same
    // index makes it the offspring of the near-miss trio below.
    data.clones[static_cast<std::size_t>(clone)].name = LONG_NAME;
    data.loci[0].name = "<img src=x onerror=alert(2)>";
    // A carriage return at the end of the name would be invisible on the page; it is expected
    // there as a visible sign. The input check added below points at this same locus.
    data.loci[9].name = "CSe12\r";
    made->contents.data_path = "<b>data</b>&.csv";
    InputCheck check;
    check.check = "locus_name_line_end";
    check.line = 1;
    check.locus = 9;
    check.detail = "the name ends in <CR> & \"more\"";
    check.advice = "end the header with a comma";
    made->contents.checks.push_back(check);
    // The hostile clones as a trio and a near-miss trio, so they are drawn.
    NearTrio near = testing::exact_trio(clone, 3, 4, 5);
    // Two different causes at two loci, so that the wording of both appears on the page.
    near.failing = {{0, FailureCause::repeat_step}, {9, FailureCause::null_allele}};
    // Added to the example's own three trios, which makes four exact ones and one near miss.
    testing::add_trios(made->contents.trios, {testing::exact_trio(2, 0, 1, 77), near});
    return made;
}

const PageCase PAGE_CASES[] = {
    {"example", testing::example_contents},
    {"no_loci", no_loci},
    {"no_clones", no_clones},
    {"no_trio", no_trio},
    {"no_data", no_data},
    {"hostile", hostile},
};

TEST(ReportPage, EveryCaseHasAllSectionsAndParsesAsStrictHtml5) {
    // Asked once, before the loop: without the parser the remaining checks still run for every
    // case.
    const bool parser = testing::has_html5lib();
    testing::ScratchDir dir;
    for (const PageCase& c : PAGE_CASES) {
        const auto made = c.make();
        const fs::path folder = dir.path() / c.name;
        fs::create_directories(folder);
        ASSERT_EQ(write_report_page_files(made->contents, folder.string()), "") << c.name;
        const std::string html = testing::read_file(folder / "index.html");
        for (const char* section : SECTIONS)
            EXPECT_EQ(count(html, std::string("<section id=\"") + section + "\""), 1u) << c.name << " " << section;
        EXPECT_EQ(count(html, "<script"), 1u) << c.name;
        // The closing tag as the very last text shows that the page was written to its end.
        EXPECT_TRUE(html.ends_with("</html>\n")) << c.name;
        if (parser) {
            EXPECT_EQ(testing::page_check("parse", folder / "index.html"), "parsed\n") << c.name;
            EXPECT_EQ(testing::page_check("xml", folder / "pedigree.svg"), "parsed\n") << c.name;
        }
    }
    // Skipping comes last, so a failure found in the loop still counts as a failure.
    if (!parser) GTEST_SKIP() << "no python3-html5lib: the pages were not parsed";
}

TEST(ReportPage, EmptyPartsSaySoInsteadOfShowingEmptyTables) {
    const auto none = no_clones();
    const std::string empty = page_of(none->contents);
    EXPECT_NE(empty.find("No relation to draw."), std::string::npos);
    EXPECT_NE(empty.find("No two clones have the same genotype."), std::string::npos);
    EXPECT_NE(empty.find("The input checks found nothing to report."), std::string::npos);
    EXPECT_EQ(count(empty, "<figure class=\"locus\">"), 2u);
    EXPECT_NE(empty.find("No allele typed."), std::string::npos);
    EXPECT_EQ(count(empty, "<tr class=\"trio\""), 0u);

    const auto loci = no_loci();
    EXPECT_NE(page_of(loci->contents).find("The data file names no locus."), std::string::npos);

    const auto trio = no_trio();
    const std::string without = page_of(trio->contents);
    EXPECT_NE(without.find("No clone carries one allele of each of two others"), std::string::npos);
    EXPECT_EQ(rows_of(without, "group").size(), 3u);
    EXPECT_EQ(count(without, "<figure class=\"kin-group\">"), 3u);  // the assignments are no trios
}

TEST(ReportPage, HostileNamesAppearAsTextNeverAsMarkup) {
    const auto made = hostile();
    const std::string html = page_of(made->contents);
    // The one script element is the page's own; a clone name let through as markup would make it
    // two.
    EXPECT_EQ(count(html, "<script"), 1u);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("</td></tr></table><b>"), std::string::npos);
    // What each name must turn into: markup characters become entities, the carriage return its
    // visible sign, the invalid byte the replacement character, while percent signs and valid
    // UTF-8 stay as they are.
    for (const char* text :
         {"&lt;script&gt;alert(1)&lt;/script&gt;", "Rosso &amp; Bianco", "&quot;quoted&quot; &#39;single&#39;",
          "%s%n%x", "Schönbrunner 桃 🍑", "&lt;img src=x onerror=alert(2)&gt;", "CSe12\xE2\x90\x8D",
          "bad \xEF\xBF\xBD byte", "&lt;b&gt;data&lt;/b&gt;&amp;.csv",
          "the name ends in &lt;CR&gt; &amp; &quot;more&quot;", "one repeat step", "null allele"})
        EXPECT_NE(html.find(text), std::string::npos) << text;
    EXPECT_NE(html.find(LONG_NAME), std::string::npos);  // the page keeps the whole name
}

TEST(ReportPage, HostileNamesShowAsTextInChromium) {
    if (testing::chromium_path().empty()) GTEST_SKIP() << "no chromium";
    testing::ScratchDir dir;
    const auto made = hostile();
    ASSERT_EQ(write_report_page_files(made->contents, dir.path().string()), "");
    const testing::BrowserRun run = testing::open_in_chromium(dir.path() / "index.html", dir.path(), "--dump-dom");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(testing::console_lines(run.log), "");
    EXPECT_EQ(testing::page_check("requests", run.net_log), "");
    // Counted after the browser has parsed the page, so a name that became an element would be
    // seen even if the file's text looked right.
    EXPECT_EQ(count(run.out, "<script"), 1u);
    EXPECT_EQ(run.out.find("<img"), std::string::npos);
    EXPECT_NE(run.out.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // The example's three trios and the one added by hostile().
    EXPECT_EQ(rows_of(run.out, "trio").size(), 4u);
    EXPECT_EQ(rows_of(run.out, "near-trio").size(), 1u);
}

TEST(ReportPage, LongListsShowTheStrongestAndCountTheRest) {
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) names.push_back("Clone " + std::to_string(i));
    auto made = testing::named_clones(names);
    // The ratios rise with the index, from 2.0 to 400.0, so the list arrives weakest first and the
    // page has to sort it before cutting.
    for (int i = 0; i + 1 < 400; ++i) made->contents.duos.push_back(testing::duo(i, i + 1, 2.0 + i));
    const std::string html = page_of(made->contents);
    EXPECT_EQ(rows_of(html, "duo").size(), static_cast<std::size_t>(PAGE_LIST_ROWS));
    // 400 clones in a chain give 399 duos; 300 are shown and 399 - 300 = 99 are left to the table
    // file.
    EXPECT_NE(html.find("Shown are the strongest 300 of 399 duos; the other 99 are in <a href=\"duos.tsv\">"),
              std::string::npos);
    // The strongest first: the last pair has the largest ratio.
    const std::size_t first_row = html.find("<tr class=\"duo\" data-clones=\"");
    // Both searches must end at the same place, which means that the first duo row of all is the
    // one for clones 399 and 400.
    EXPECT_EQ(first_row, html.find("<tr class=\"duo\" data-clones=\"399 400\""));
    // The first pair has the smallest ratio, 2.0, and is among the 99 left out.
    EXPECT_EQ(rows_of(html, "duo").count("1 2"), 0u);
}

}  // namespace
}  // namespace morvanti
