// Whole runs: every folder here holds a data file (data.csv), the expected
// standard output (stdout), the exit status when it is not 0 (status), and
// every file the run must leave beside the data file, byte for byte. A case
// may name, one per line in "unchecked", files it lets the run write without
// comparing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace morvanti::testing {
namespace {

const std::filesystem::path cases_dir = MORVANTI_TEST_DIR;

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(cases_dir))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "data.csv"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenRun : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenRun, WritesExactlyTheExpectedFiles) {
    const std::filesystem::path expected_dir = cases_dir / GetParam();
    ScratchDir scratch;
    std::filesystem::copy_file(expected_dir / "data.csv", scratch.path() / "data.csv");

    const RunResult run = run_morvanti(scratch.path(), "data.csv");

    const int expected_status =
        std::filesystem::exists(expected_dir / "status") ? std::stoi(read_file(expected_dir / "status")) : 0;
    EXPECT_EQ(run.status, expected_status);
    EXPECT_EQ(run.out, read_file(expected_dir / "stdout"));

    auto expected = files_in(expected_dir);
    expected.erase("stdout");
    expected.erase("status");
    std::set<std::string> unchecked;
    if (const auto found = expected.find("unchecked"); found != expected.end()) {
        std::istringstream names(found->second);
        for (std::string name; std::getline(names, name);)
            if (!name.empty()) unchecked.insert(name);
        expected.erase(found);
    }
    const auto written = files_in(scratch.path());
    for (const auto& [name, content] : expected) {
        const auto found = written.find(name);
        ASSERT_NE(found, written.end()) << name << " was not written";
        EXPECT_EQ(found->second, content) << "in " << name;
    }
    for (const auto& [name, content] : written)
        EXPECT_TRUE(expected.count(name) || unchecked.count(name)) << name << " was written but is not expected";
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenRun);
INSTANTIATE_TEST_SUITE_P(Cases, GoldenRun, ::testing::ValuesIn(case_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace morvanti::testing
