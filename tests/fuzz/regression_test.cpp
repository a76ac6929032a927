// Every input the fuzz targets have kept (the findings in regressions/ and
// the seeds in corpus/) run through the same checks as in the fuzzer, so a
// fault once found stays found on every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/near_search_check.h"
#include "fuzz/number_format_check.h"
#include "fuzz/reader_check.h"
#include "fuzz/report_names_check.h"
#include "fuzz/trio_search_check.h"

namespace morvanti::fuzz {
namespace {

struct Target {
    const char* name;
    std::string (*check)(const std::uint8_t*, std::size_t);
};

const Target targets[] = {
    {"reader", check_reader},
    {"number_formats", check_number_formats},
    {"trio_search", check_trio_search},
    {"near_searches", check_near_searches},
    {"report_names", check_report_names},
};

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the check on every file of one folder; gives how many there were.
int check_folder(const Target& target, const std::filesystem::path& folder) {
    int count = 0;
    if (!std::filesystem::exists(folder)) return count;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::vector<std::uint8_t> bytes = file_bytes(entry.path());
        EXPECT_EQ(target.check(bytes.data(), bytes.size()), "") << entry.path();
        ++count;
    }
    return count;
}

class KeptInputs : public ::testing::TestWithParam<Target> {};

TEST_P(KeptInputs, PassTheChecksOfTheirTarget) {
    const std::filesystem::path here(MORVANTI_TEST_DIR);
    check_folder(GetParam(), here / "regressions" / GetParam().name);
    EXPECT_GT(check_folder(GetParam(), here / "corpus" / GetParam().name), 0) << "no seeds for " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(FuzzTargets, KeptInputs, ::testing::ValuesIn(targets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

// An empty input is a whole case for every target.
TEST(FuzzChecks, EmptyInputsPass) {
    for (const Target& target : targets) EXPECT_EQ(target.check(nullptr, 0), "") << target.name;
}

}  // namespace
}  // namespace morvanti::fuzz
