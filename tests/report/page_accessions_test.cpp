// The page's section of accessions: one row per clone, names escaped and
// marked, and a document that parses.
#include "report/page_accessions.h"

#include <gtest/gtest.h>

#include <string>

#include "accession_contents.h"
#include "browser.h"
#include "data/clone_name.h"
#include "support/run_program.h"

namespace morvanti {
namespace {

// The text is copied into a string of its own, as the buffer ends with this function.
std::string section_of(const ReportContents& contents) {
    TextBuffer out;
    put_accessions_section(contents, out);
    return std::string(out.text());
}

// The data-clones attributes of the accession rows, in page order.
std::string row_clones(const std::string& html) {
    // The pattern ends with the opening quote, so stepping over it lands on the first character of
    // the attribute's value.
    const std::string open = "<tr class=\"accession\" data-clones=\"";
    std::string rows;
    for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
        at += open.size();
        rows += (rows.empty() ? "" : " ") + html.substr(at, html.find('"', at) - at);
    }
    return rows;
}

// The cells of the row of a clone, as written.
std::string row_of(const std::string& html, int position) {
    // The position counts from 1 here. The closing quote belongs to the pattern, so that 1 does
    // not match the row of clone 10.
    const std::string open = "<tr class=\"accession\" data-clones=\"" + std::to_string(position) + "\">";
    const std::size_t at = html.find(open);
    // A missing row gives an empty text, in which the callers' searches then fail.
    if (at == std::string::npos) return "";
    return html.substr(at + open.size(), html.find("</tr>", at) - at - open.size());
}

TEST(AccessionsSection, OneSortableRowPerCloneInFileOrder) {
    const auto owned = testing::accession_contents();
    const std::string html = section_of(owned->contents);
    EXPECT_EQ(html.rfind("<section id=\"accessions\">\n<h2>Accessions</h2>\n", 0), 0u);
    EXPECT_NE(html.find("<table class=\"sortable accessions\">"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"accessions.tsv\">accessions.tsv</a>"), std::string::npos);
    EXPECT_EQ(row_clones(html), "1 2 3 4 5");
    // "</section>" and its line feed are 11 characters.
    EXPECT_EQ(html.substr(html.size() - 11), "</section>\n");
}

TEST(AccessionsSection, NamesAreEscapedAndAnIncompleteCloneMarked) {
    const auto owned = testing::accession_contents();
    const std::string html = section_of(owned->contents);
    // The raw names must be absent from the whole section, so a single cell or title that skips
    // the escaping fails the test.
    EXPECT_EQ(html.find("B<e>ppe"), std::string::npos);
    EXPECT_EQ(html.find("Dario & co"), std::string::npos);
    // The mark is markup, so it has to be added after the name is escaped; otherwise its own tags
    // would show as text.
    const std::string mark = "<span class=\"incomplete\" title=\"incomplete clone\">" + std::string(INCOMPLETE_MARK) +
                             "</span>";
    const std::string beppe = row_of(html, 2);
    EXPECT_EQ(beppe.rfind("<td><span class=\"name\" title=\"clone 2 in the file\">B&lt;e&gt;ppe" + mark, 0), 0u)
        << beppe;
    // Its single parent by name and number, its confidence, no claim.
    EXPECT_NE(beppe.find("Dario &amp; co&#160;<span class=\"nr\">103</span></span></td><td>none</td>"),
              std::string::npos)
        << beppe;
    // Dario's row names B<e>ppe as an offspring, which shows that the mark follows a clone into
    // other clones' rows too.
    const std::string dario = row_of(html, 4);
    EXPECT_NE(dario.find("B&lt;e&gt;ppe" + mark + "&#160;"), std::string::npos) << dario;
    EXPECT_NE(dario.find("<td>confirmed <span class=\"nr\">(line 2)</span>, excluded <span class=\"nr\">(line 5)</span>"
                         "</td>"),
              std::string::npos)
        << dario;
    // A member of a synonym group names the member that stands for it.
    const std::string elsa = row_of(html, 5);
    // Group index 0 is shown as 1, followed by the representative Cora, who is clone 3 in the
    // file.
    EXPECT_NE(elsa.find("<td>1, as <span class=\"name\" title=\"clone 3 in the file\">Cora&#160;"), std::string::npos)
        << elsa;
}

// With no clones the heading stays, but a sentence takes the place of the table.
TEST(AccessionsSection, AnEmptyCollectionSaysSo) {
    const auto owned = testing::named_clones({});
    EXPECT_EQ(section_of(owned->contents),
              "<section id=\"accessions\">\n<h2>Accessions</h2>\n<p class=\"none\">The data file holds no clone.</p>\n"
              "</section>\n");
}

TEST(AccessionsSection, ParsesAsHtmlInADocument) {
    if (!testing::has_html5lib()) GTEST_SKIP() << "no python3-html5lib";
    testing::ScratchDir dir;
    // The list holds unique pointers, which cannot be copied, so the loop has to take them by
    // reference. The made collection brings names with markup and claims, the example a full
    // analysis.
    for (const auto& owned : {testing::accession_contents(), testing::example_contents()}) {
        // The section is only a fragment, so it is wrapped in a small document with doctype,
        // character set and title.
        const std::string page =
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta "
            "charset=\"utf-8\">\n<title>t</title>\n</head>\n<body>\n" +
            section_of(owned->contents) + "</body>\n</html>\n";
        const std::filesystem::path file = dir.path() / "accessions.html";
        testing::write_file(file, page);
        // When the script fails, page_check returns "failed: " and the script's output, so the
        // mismatch shows the parser's complaint.
        EXPECT_EQ(testing::page_check("parse", file), "parsed\n");
    }
}

TEST(AccessionsSection, TheExampleHasARowForEveryClone) {
    const auto owned = testing::example_contents();
    const std::string html = section_of(owned->contents);
    // The expected list is built from the clone count that was read, so the test holds if the
    // example file gains or loses clones.
    std::string expected;
    for (int i = 1; i <= owned->data->clone_count; ++i) expected += (i > 1 ? " " : "") + std::to_string(i);
    EXPECT_EQ(row_clones(html), expected);
}

}  // namespace
}  // namespace morvanti
