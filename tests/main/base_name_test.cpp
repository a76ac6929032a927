/*
 * Runs make_base_name, which changes its string in place, over a table of paths with and without
 * dots.
 */
#include "main/base_name.h"

#include <gtest/gtest.h>

namespace morvanti {
namespace {

TEST(BaseName, CutsRightAfterTheFirstDot) {
    // The first dot of the whole path counts, even in a folder name: "runs.old/data.csv" gives
    // "runs.".
    const std::pair<std::string, std::string> cases[] = {
        {"data.csv", "data."},
        {"run1.final.csv", "run1."},
        {"data", "data"},
        {"results/data.csv", "results/data."},
        {"runs.old/data.csv", "runs."},
        {"./data.csv", "."},
        {"../x/data.csv", "."},
        {"", ""},
    };
    for (const auto& [path, base] : cases) {
        std::string text = path;
        make_base_name(text);
        EXPECT_EQ(text, base) << path;
    }
}

}  // namespace
}  // namespace morvanti
