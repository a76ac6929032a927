// What a name becomes in a table cell.
#include "report/tables.h"

#include <gtest/gtest.h>

#include <string>

#include "example_contents.h"

namespace morvanti {
namespace {

// A tab or line break left inside a name would split its cell or row. A closing line feed is
// dropped, a tab or carriage return inside becomes a blank, and blanks at the ends stay.
TEST(TableCells, NamesLoseTheirLineEndAndKeepNoTabOrLineBreak) {
    const std::pair<std::string, std::string> cases[] = {
        {"Aurelia", "Aurelia"},
        {"  Acc. 12 ", "  Acc. 12 "},
        {"L5\n", "L5"},
        {"\n", ""},
        {"a\tb", "a b"},
        {"a\rb\n", "a b"},
        {"", ""},
    };
    for (const auto& [name, cell] : cases) EXPECT_EQ(cell_text(name), cell) << name;
}

// The last six cells of each row of loci.tsv: the Hardy-Weinberg test.
TEST(LociTable, EndsEachRowWithItsHardyWeinbergTest) {
    auto owned = testing::named_clones({"Ada", "Bice"});
    owned->data->locus_count = 2;
    owned->data->loci[0].name = "L1";
    owned->data->loci[1].name = "L2\n";
    ReportContents& c = owned->contents;
    c.chances.resize(2);
    HardyWeinbergTest drawn;
    drawn.genotypes = 40;
    drawn.heterozygotes = 12;
    drawn.expected_heterozygotes = 25.5;
    drawn.method = HardyWeinbergMethod::monte_carlo;
    drawn.p_value = 1.0 / 10001;
    drawn.deficit = true;
    c.hardy_weinberg = {drawn};  // none for the second locus: not tested
    TextBuffer out;
    write_loci_table(c, out);
    const std::string text(out.text());
    EXPECT_NE(text.find("\thw_genotypes\thw_heterozygotes\thw_expected_heterozygotes\thw_method\thw_p\thw_deficit\n"),
              std::string::npos);
    // The match runs across the row break: TRUE must be the last cell of row 1, and L2 must have
    // lost its line feed. 1 / 10001 prints as 9.99900e-05.
    EXPECT_NE(text.find("\t40\t12\t2.55000e+01\tmonte carlo\t9.99900e-05\tTRUE\n2\tL2\t"), std::string::npos) << text;
    // The second locus lies past the end of hardy_weinberg, so its counts print as 0 and the rest
    // as NA and FALSE.
    EXPECT_TRUE(text.ends_with("\t0\t0\tNA\tNA\tNA\tFALSE\n")) << text;
}

}  // namespace
}  // namespace morvanti
