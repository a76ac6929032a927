// The rows of accessions.tsv: every clone with its group, the parents shown
// for it, the clones it is a parent of, and the claims about it.
#include "report/accession_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accession_contents.h"
#include "report/tables.h"

namespace morvanti {
namespace {

// A clone as "position:name", "-" for none.
std::string shown(const AccessionClone& clone) {
    // Positions count from 0 in the data and from 1 in the text, so Dario at position 3 is shown
    // as "4:Dario & co".
    return clone.named() ? std::to_string(clone.position + 1) + ":" + clone.name : "-";
}

std::string shown(const std::vector<AccessionClone>& clones) {
    std::string text;
    // The space goes in front of each clone except the first, and an empty list gives "", not the
    // "-" of a missing single clone.
    for (const AccessionClone& clone : clones) text += (text.empty() ? "" : " ") + shown(clone);
    return text;
}

TEST(AccessionRows, OneRowPerCloneWithItsGroupParentsOffspringAndClaims) {
    const auto owned = testing::accession_contents();
    const std::vector<AccessionRow> rows = accession_rows(owned->contents);
    // This must stop the test on a mismatch, because the loop below indexes the five expected rows
    // by the number of rows found.
    ASSERT_EQ(rows.size(), 5u);
    struct Expected {
        std::string clone, representative, parent1, parent2, pair, single_parent, single, offspring;
        int group;
        std::vector<int> lines;
        std::vector<std::string> verdicts;
    };
    // Ada's pair is Dario twice, yet Dario's row lists Ada once among its offspring. Elsa is named
    // in no pair, but she shares the group of Cora, so Cora's offspring Dario appears in both
    // rows. Where a pair is shown the single confidence is "NA"; without one it is "none" here,
    // even for B<e>ppe, whose single parent is still named. The fixture's star after B<e>ppe is
    // not part of the expected name.
    const Expected expected[] = {
        {"1:Ada", "-", "4:Dario & co", "4:Dario & co", "relaxed", "-", "NA", "4:Dario & co", -1, {}, {}},
        {"2:B<e>ppe", "-", "-", "-", "none", "4:Dario & co", "none", "", -1, {}, {}},
        {"3:Cora", "3:Cora", "-", "-", "none", "-", "none", "4:Dario & co", 0, {}, {}},
        {"4:Dario & co",
         "-",
         "1:Ada",
         "3:Cora",
         "strict",
         "-",
         "NA",
         "1:Ada 2:B<e>ppe",
         -1,
         {2, 5},
         {"confirmed", "excluded"}},
        {"5:Elsa", "3:Cora", "-", "-", "none", "-", "none", "4:Dario & co", 0, {3}, {"consistent"}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AccessionRow& row = rows[i];
        const Expected& e = expected[i];
        EXPECT_EQ(shown(row.clone), e.clone);
        // named_clones numbers the clones from 100, so a number can't be mistaken for a position.
        EXPECT_EQ(row.clone.number, static_cast<int>(100 + i));
        EXPECT_EQ(row.clone.incomplete, i == 1) << e.clone;
        EXPECT_EQ(row.group, e.group) << e.clone;
        EXPECT_EQ(shown(row.representative), e.representative) << e.clone;
        EXPECT_EQ(shown(row.pair_parent1), e.parent1) << e.clone;
        EXPECT_EQ(shown(row.pair_parent2), e.parent2) << e.clone;
        EXPECT_EQ(row.pair_confidence, e.pair) << e.clone;
        EXPECT_EQ(shown(row.single_parent), e.single_parent) << e.clone;
        EXPECT_EQ(row.single_confidence, e.single) << e.clone;
        EXPECT_EQ(shown(row.offspring), e.offspring) << e.clone;
        EXPECT_EQ(row.claim_lines, e.lines) << e.clone;
        EXPECT_EQ(row.claim_verdicts, e.verdicts) << e.clone;
    }
}

// Here the groups and assignments keep their default state, so the rows must be built without an
// entry per clone to look up.
TEST(AccessionRows, WithoutAssignmentsEveryCloneStandsAloneWithoutParents) {
    const auto owned = testing::named_clones({"Ada", "Bice"});
    const std::vector<AccessionRow> rows = accession_rows(owned->contents);
    ASSERT_EQ(rows.size(), 2u);
    for (const AccessionRow& row : rows) {
        EXPECT_EQ(row.group, -1);
        EXPECT_FALSE(row.pair_parent1.named());
        EXPECT_FALSE(row.single_parent.named());
        EXPECT_EQ(row.pair_confidence, "none");
        EXPECT_EQ(row.single_confidence, "none");
        EXPECT_TRUE(row.offspring.empty());
    }
}

TEST(AccessionsTable, ListsAreCommaSeparatedAndMissingClonesNA) {
    const auto owned = testing::accession_contents();
    TextBuffer out;
    write_accessions_table(owned->contents, out);
    const std::string text(out.text());
    // A missing clone fills three columns with NA, NA and an empty name, as for Dario's
    // representative and single parent. His two offspring are given as a count, then positions,
    // then names. Names stand as they are, since this is not HTML.
    const std::string dario =
        "4\t103\tDario & co\tFALSE\tNA\tNA\tNA\t\t1\t100\tAda\t3\t102\tCora\tstrict\tNA\tNA\t\tNA\t"
        "2\t1,2\tAda,B<e>ppe\t2,5\tconfirmed,excluded\n";
    EXPECT_NE(text.find(dario), std::string::npos) << text;
    // An empty offspring list is the count 0 and two empty cells, while a clone without claims has
    // NA in both claim columns.
    const std::string beppe =
        "2\t101\tB<e>ppe\tTRUE\tNA\tNA\tNA\t\tNA\tNA\t\tNA\tNA\t\tnone\t4\t103\tDario & co\tnone\t"
        "0\t\t\tNA\tNA\n";
    EXPECT_NE(text.find(beppe), std::string::npos) << text;
    // Group index 0 is written as 1. Only the start of the line is compared.
    const std::string elsa = "5\t104\tElsa\tFALSE\t1\t3\t102\tCora\t";
    EXPECT_NE(text.find(elsa), std::string::npos) << text;
}

}  // namespace
}  // namespace morvanti
