// The input checks of whole runs: every folder under cases/ holds a data file
// (data.csv), the options of the run where there are any (args, one line),
// the checks.tsv the run must write, worked out by hand, and, where it
// matters, lines the summary must hold (summary). Beside them, files the
// delimiter does not split, refused with one line; and a pipe and standard
// input, which must give the tables of the file itself; a run without
// clones, whose share of missing fields is no number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace morvanti::testing {
namespace {

const std::filesystem::path cases_dir = std::filesystem::path(MORVANTI_TEST_DIR) / "cases";

// Each folder becomes a test of its own, so a new case needs no code. Names are sorted because a
// directory is listed in no fixed order; files beside the folders are passed over.
std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(cases_dir))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Without a line end, find gives npos and substr returns the whole text.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

class CheckCase : public ::testing::TestWithParam<std::string> {};

TEST_P(CheckCase, WritesTheHandWorkedChecks) {
    const std::filesystem::path dir = cases_dir / GetParam();
    ScratchDir scratch;
    // The report is written beside the data file, so running on a copy keeps it out of the case
    // folder.
    std::filesystem::copy_file(dir / "data.csv", scratch.path() / "data.csv");
    const std::string args = std::filesystem::exists(dir / "args") ? first_line(read_file(dir / "args")) : "";

    const ReportRunResult run = run_report(scratch.path(), "-q --simulations 0 --permutations 0 " + args + " data.csv");

    // Stops here on failure, since the tables read below exist only after a run that went through.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(scratch.path() / "data.report" / "checks.tsv"), read_file(dir / "checks.tsv"));
    if (std::filesystem::exists(dir / "summary")) {
        const std::string summary = read_file(dir / "summary");
        // Looks for each line anywhere in the output, so their order is not tested. The added line
        // end means a line has to match up to its end, though it may begin inside a longer one. If
        // the last line has no line end, substr takes the rest and the loop stops at the size of
        // the text.
        for (std::string::size_type at = 0; at < summary.size();) {
            const auto end = summary.find('\n', at);
            const std::string line = summary.substr(at, end - at);
            EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << "\nin\n" << run.out;
            at = end == std::string::npos ? summary.size() : end + 1;
        }
    }
}

// The folder name serves as the test name, so it may hold only letters, digits and underscores, as
// GoogleTest asks of parameter names.
INSTANTIATE_TEST_SUITE_P(Cases, CheckCase, ::testing::ValuesIn(case_names()),
                         [](const auto& info) { return info.param; });

struct Refusal {
    const char* what;
    std::string data;
    std::string args;
    // The message after the program and file name, which the test puts in front.
    std::string message;
};

TEST(DataFileSeparator, AFileTheDelimiterDoesNotSplitIsRefusedInOneLine) {
    // The five cases cover three wordings: the header lacks the delimiter, the header has it but
    // names no locus, or only the clone lines are split otherwise. Counts are those of the line
    // blamed: Nr,Name;L1;;L2; holds 4 semicolons.
    const Refusal refusals[] = {
        {"semicolons, read with commas", "Nr;Name;L1;;L2;\n1;A;100;102;200;204\n", "",
         "the header holds no comma but 5 semicolons; give --delimiter ';' for a file separated by semicolons"},
        {"tabs, read with commas", "Nr\tName\tL1\t\tL2\t\n1\tA\t100\t102\t200\t204\n", "",
         "the header holds no comma but 5 tabs; give --delimiter tab for a file separated by tabs"},
        {"commas, read with semicolons", "Nr,Name,L1,,L2,\n1,A,100,102,200,204\n", "--delimiter ';'",
         "the header holds no semicolon but 5 commas; give --delimiter ',' for a file separated by commas"},
        {"a header whose loci hide behind semicolons", "Nr,Name;L1;;L2;\n1,A;100;102;200;204\n", "",
         "the header names no locus but holds 4 semicolons; give --delimiter ';' for a file separated by "
         "semicolons"},
        {"clone lines in semicolons under a comma header", "Nr,Name,L1,,L2,\n1;A;100;102;200;204\n", "",
         "the clone lines give no locus but line 2 holds 5 semicolons; give --delimiter ';' for a file "
         "separated by semicolons"},
    };
    for (const Refusal& refusal : refusals) {
        ScratchDir scratch;
        write_file(scratch.path() / "data.csv", refusal.data);
        const ReportRunResult run = run_report(scratch.path(), "-q " + refusal.args + " data.csv");
        EXPECT_EQ(run.status, 1) << refusal.what;
        EXPECT_EQ(run.err, "morvanti-report: data.csv: " + refusal.message + "\n") << refusal.what;
        EXPECT_EQ(run.out, "") << refusal.what;
        // The refusal must come before the output folder is made.
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / "data.report")) << refusal.what;
    }
}

TEST(DataFileSeparator, AnUnknownDelimiterIsAUsageError) {
    ScratchDir scratch;
    write_file(scratch.path() / "data.csv", "Nr,Name,L1,\n1,A,100,102\n");
    // The data file itself is in order, so status 2 comes from the option alone; a refused data
    // file gives 1. The quotes keep the shell from taking the bar as a pipe.
    const ReportRunResult run = run_report(scratch.path(), "-q --delimiter '|' data.csv");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("the delimiter must be ',', ';' or tab, not |"), std::string::npos) << run.err;
}

// A table cut short by an empty row, so that the check of the lines after the
// data has something to find.
const std::string cut_short =
    "Nr,Name,L1,,L2,\n1,A,100,102,200,204\n2,B,102,104,204,208\n\n3,C,100,104,200,208\n4,D,NA,100,200,200\n";

TEST(OneReading, APipeAndStandardInputGiveTheTablesOfTheFile) {
    ScratchDir scratch;
    write_file(scratch.path() / "data.csv", cut_short);
    const std::string options = "-q --simulations 0 --permutations 0 ";
    // The run on the plain file is the reference; -o gives each way of reading its own folder to
    // compare.
    ASSERT_EQ(run_report(scratch.path(), options + "-o file data.csv").status, 0);
    const ReportRunResult from_stdin = run_report(scratch.path(), options + "-o stdin - < data.csv");
    EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
    const ReportRunResult from_device = run_report(scratch.path(), options + "-o device /dev/stdin < data.csv");
    EXPECT_EQ(from_device.status, 0) << from_device.err;
    const std::string fifo = (scratch.path() / "data.fifo").string();
    ASSERT_EQ(std::system(("mkfifo " + shell_quote(fifo)).c_str()), 0);
    // The writer blocks until the program opens the pipe, and gives up after
    // a while should it never do so.
    ASSERT_EQ(std::system(("(timeout 60 sh -c 'cat \"$0\" > \"$1\"' " +
                           shell_quote((scratch.path() / "data.csv").string()) + " " + shell_quote(fifo) + " &)")
                              .c_str()),
              0);
    // The writer runs in the background, otherwise its opening of the pipe would hold up the test
    // before this reader starts. A pipe delivers its bytes once, so a program that read its input
    // a second time would not find the data again.
    const ReportRunResult from_fifo = run_report(scratch.path(), options + "-o fifo data.fifo");
    EXPECT_EQ(from_fifo.status, 0) << from_fifo.err;

    const auto tables = files_in(scratch.path() / "file");
    // Makes sure the finding about the empty row is there, so that the comparison covers it.
    EXPECT_NE(tables.at("checks.tsv").find("data_cut_short\t4\t"), std::string::npos) << tables.at("checks.tsv");
    for (const char* copy : {"stdin", "device", "fifo"}) {
        // Not const, because the operator[] below adds an empty entry for a table that is missing,
        // which then shows up as a difference under its name.
        auto copied = files_in(scratch.path() / copy);
        for (const auto& [name, content] : tables) {
            if (!name.ends_with(".tsv")) continue;
            EXPECT_EQ(copied[name], content) << copy << ": " << name;
        }
    }
}

TEST(NoClones, TheShareOfMissingFieldsIsNA) {
    ScratchDir scratch;
    write_file(scratch.path() / "data.csv", "Nr,Name,L1,\n");
    ASSERT_EQ(run_report(scratch.path(), "-q --simulations 0 --permutations 0 data.csv").status, 0);
    const std::string loci = read_file(scratch.path() / "data.report" / "loci.tsv");
    // No clones means 0 missing of 0 fields, a share that cannot be computed. The leading line end
    // ties the match to the start of the row.
    EXPECT_NE(loci.find("\n1\tL1\t0\t0\tNA\t0\t"), std::string::npos) << loci;
}

TEST(DefaultFolder, TheDataFileNameWithoutItsLastExtensionBesideIt) {
    ScratchDir scratch;
    // Dots in the folder name must not be taken for the extension: cutting at the first dot of the
    // path would give run.report, which is tested to be absent.
    std::filesystem::create_directories(scratch.path() / "run.2024.05");
    write_file(scratch.path() / "run.2024.05" / "x.csv", "Nr,Name,L1,\n1,A,100,102\n");
    write_file(scratch.path() / "plain", "Nr,Name,L1,\n1,A,100,102\n");
    const std::string options = "-q --simulations 0 --permutations 0 ";
    ASSERT_EQ(run_report(scratch.path(), options + "run.2024.05/x.csv").status, 0);
    ASSERT_EQ(run_report(scratch.path(), options + "plain").status, 0);
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "run.2024.05" / "x.report" / "checks.tsv"));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "run.report"));
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "plain.report" / "checks.tsv"));
}

}  // namespace
}  // namespace morvanti::testing
