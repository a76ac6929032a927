// What a name becomes in a table cell.
#include "report/tables.h"

#include <gtest/gtest.h>

namespace morvanti {
namespace {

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

}  // namespace
}  // namespace morvanti
