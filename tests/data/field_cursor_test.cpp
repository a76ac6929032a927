/*
 * Checks how a line is cut at commas and how a field's text becomes a 32-bit integer. The
 * splitting tests drive a cursor from start_line through next_field until it gives no value, and
 * expect blanks and the line end to stay in the fields. The number tests show that such untrimmed
 * fields still convert: leading white space is skipped and text after the digits is ignored.
 */
#include "data/field_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvanti {
namespace {

std::vector<std::string> split(std::string_view line) {
    std::vector<std::string> fields;
    // An empty field is still a value, so the loop below ends only when the cursor is used up.
    FieldCursor cursor = start_line(line);
    while (const auto field = next_field(cursor)) fields.emplace_back(*field);
    return fields;
}

TEST(FieldSplitting, KeepsEmptyFieldsAndTheLineEndInTheLastField) {
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    };
    // A line with n commas has n + 1 fields: ",,\n" gives three, and the empty line gives one
    // empty field.
    const std::vector<Case> cases = {
        {"1,A,120,124\n", {"1", "A", "120", "124\n"}},
        {"1,,120\n", {"1", "", "120\n"}},
        {",,\n", {"", "", "\n"}},
        {"1,A,120,\n", {"1", "A", "120", "\n"}},
        {"\n", {"\n"}},
        {"1,A,", {"1", "A", ""}},
        {"", {""}},
        {" 1 , A B ,x", {" 1 ", " A B ", "x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.line), c.fields) << "line: " << c.line;
}

TEST(FieldSplitting, GivesNoFieldOnceTheLineIsUsedUp) {
    FieldCursor cursor = start_line("a,b");
    EXPECT_EQ(next_field(cursor), "a");
    EXPECT_EQ(next_field(cursor), "b");
    // Asked twice, because a used-up cursor must stay used up.
    EXPECT_FALSE(next_field(cursor));
    EXPECT_FALSE(next_field(cursor));
}

TEST(NumberConversion, ReadsLikeDecimalInputConversion) {
    using Kind = FieldNumber::Kind;
    struct Case {
        std::string field;
        Kind kind;
        // Compared only for Kind::number; the 0 in the other rows is a filler.
        std::int32_t value;
    };
    const std::vector<Case> cases = {
        {"120", Kind::number, 120},
        {"  124", Kind::number, 124},
        {"\n130", Kind::number, 130},  // the line end is white space too
        {"124\n", Kind::number, 124},
        {"0", Kind::number, 0},
        {"-5", Kind::number, -5},
        {"+7", Kind::number, 7},
        {"12abc", Kind::number, 12},
        {"12 34", Kind::number, 12},
        {"", Kind::none, 0},
        {"   ", Kind::none, 0},
        {"\n", Kind::none, 0},
        {"abc", Kind::none, 0},
        {"-", Kind::none, 0},
        {"- 5", Kind::none, 0},
        {"2147483647", Kind::number, 2147483647},
        {"-2147483648", Kind::number, -2147483647 - 1},
        {"00000000000000000042", Kind::number, 42},
        {"2147483648", Kind::out_of_range, 0},
        {"-2147483649", Kind::out_of_range, 0},
        {"99999999999999999999999", Kind::out_of_range, 0},
    };
    for (const Case& c : cases) {
        const FieldNumber n = read_number(c.field);
        EXPECT_EQ(n.kind, c.kind) << "field: '" << c.field << "'";
        if (c.kind == Kind::number) {
            EXPECT_EQ(n.value, c.value) << "field: '" << c.field << "'";
        }
    }
}

}  // namespace
}  // namespace morvanti
