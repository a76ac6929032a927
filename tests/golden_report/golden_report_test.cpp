// Whole runs of the report program: every folder here holds a data file
// (data.csv), the options of the run when there are any (args, one line), a
// pedigree file (pedigree.csv) where the case checks one, the twelve tables
// the run must leave in data.report/, byte for byte, and, where given, the
// summary on standard output (stdout). The
// expected tables are worked out by hand from the rules of each column.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace morvanti::testing {
namespace {

const std::filesystem::path cases_dir = MORVANTI_TEST_DIR;

const std::set<std::string> table_names = {"loci.tsv",   "alleles.tsv",     "pairs.tsv",      "groups.tsv",
                                           "duos.tsv",   "trios.tsv",       "checks.tsv",     "chance.tsv",
                                           "claims.tsv", "assignments.tsv", "simulation.tsv", "accessions.tsv"};

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(cases_dir))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "data.csv"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

class GoldenReport : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenReport, WritesExactlyTheExpectedTables) {
    const std::filesystem::path expected_dir = cases_dir / GetParam();
    ScratchDir scratch;
    std::filesystem::copy_file(expected_dir / "data.csv", scratch.path() / "data.csv");
    // A case that checks recorded pedigrees names its file pedigree.csv in its args.
    if (std::filesystem::exists(expected_dir / "pedigree.csv"))
        std::filesystem::copy_file(expected_dir / "pedigree.csv", scratch.path() / "pedigree.csv");
    const std::string data_before = read_file(scratch.path() / "data.csv");
    const std::string args =
        std::filesystem::exists(expected_dir / "args") ? trimmed(read_file(expected_dir / "args")) : std::string();

    const ReportRunResult run = run_report(scratch.path(), "-q " + args + " data.csv");

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.find("Reading clone"), std::string::npos) << "the reader's listing reached standard output";
    if (std::filesystem::exists(expected_dir / "stdout")) {
        EXPECT_EQ(run.out, read_file(expected_dir / "stdout"));
    }
    EXPECT_EQ(read_file(scratch.path() / "data.csv"), data_before);

    const auto written = files_in(scratch.path() / "data.report");
    std::set<std::string> written_names;
    for (const auto& [name, content] : written) written_names.insert(name);
    // Beside the tables the report page and its pedigree, where the build writes
    // them (not golden: the page holds the date of the run).
    for (const char* page_file : {"index.html", "pedigree.dot", "pedigree.svg"}) written_names.erase(page_file);
    EXPECT_EQ(written_names, table_names);
    for (const std::string& name : table_names) {
        ASSERT_TRUE(std::filesystem::exists(expected_dir / name)) << name << " is not given in the case";
        const auto found = written.find(name);
        ASSERT_NE(found, written.end()) << name << " was not written";
        EXPECT_EQ(found->second, read_file(expected_dir / name)) << "in " << name;
    }
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenReport);
INSTANTIATE_TEST_SUITE_P(Cases, GoldenReport, ::testing::ValuesIn(case_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace morvanti::testing
