// The run driver seen from outside: arguments, messages, exit status and the
// names of the files a run leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace morvanti::testing {
namespace {

const std::string banner = "This is MORVANTI v3.01\n\n";
const std::string small_data = "Nr,Name,L1,\n1,A,100,102\n2,B,100,100\n";

TEST(RunDriver, WithoutArgumentPrintsUsageAndFails) {
    ScratchDir dir;
    const RunResult run = run_morvanti(dir.path(), "");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, banner + "Usage: MORVANTI <datafile.csv>\n");
    EXPECT_TRUE(files_in(dir.path()).empty());
}

TEST(RunDriver, MissingDataFileIsReported) {
    ScratchDir dir;
    const RunResult run = run_morvanti(dir.path(), "no/such/file.csv");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, banner + "Could not open file no/such/file.csv !\n");
}

TEST(RunDriver, DirectoryAsDataFileIsReportedAsUnopenable) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "sub.csv");
    const RunResult run = run_morvanti(dir.path(), "sub.csv");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, banner + "Could not open file sub.csv !\n");
    EXPECT_TRUE(files_in(dir.path()).empty());
}

TEST(RunDriver, OutputNamesComeFromThePathCutAfterItsFirstDot) {
    ScratchDir dir;
    write_file(dir.path() / "data", small_data);
    std::filesystem::create_directories(dir.path() / "runs.old");
    write_file(dir.path() / "runs.old" / "x.csv", small_data);

    EXPECT_EQ(run_morvanti(dir.path(), "data extra arguments").status, 0);
    for (const char* name : {"datastat", "datasyn", "datapar", "datalik", "microsat.dat"})
        EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;

    EXPECT_EQ(run_morvanti(dir.path(), "runs.old/x.csv").status, 0);
    for (const char* name : {"runs.stat", "runs.syn", "runs.par", "runs.lik"})
        EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
}

TEST(RunDriver, LimitProblemsStopTheRunBeforeAnyOutputFile) {
    ScratchDir dir;
    write_file(dir.path() / "data.csv", "Nr,Name,L1,\n1,A,1,99999999999\n");
    const RunResult run = run_morvanti(dir.path(), "data.csv");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, banner + "Locus 1 : L1\nNumber out of range at line 2 !\n");
    EXPECT_EQ(files_in(dir.path()).size(), 1u);
}

TEST(RunDriver, UncreatableMicrosatFileStopsTheRunAfterTheStatisticsFile) {
    // The statistics file of a complete run is what the stopped run must leave.
    ScratchDir complete;
    write_file(complete.path() / "data.csv", small_data);
    ASSERT_EQ(run_morvanti(complete.path(), "data.csv").status, 0);

    ScratchDir dir;
    write_file(dir.path() / "data.csv", small_data);
    std::filesystem::create_directory(dir.path() / "microsat.dat");
    const RunResult run = run_morvanti(dir.path(), "data.csv");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, banner +
                           "Locus 1 : L1\nReading clone : A\nReading clone : B\nRead 2 clones with 1 Loci\n"
                           "Writing microsat input data\nCould not create file microsat.dat !\n");
    const auto files = files_in(dir.path());
    ASSERT_TRUE(files.count("data.stat"));
    EXPECT_EQ(files.at("data.stat"), read_file(complete.path() / "data.stat"));
    EXPECT_EQ(files.size(), 2u);  // the data file and the statistics file
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "microsat.dat"));
}

}  // namespace
}  // namespace morvanti::testing
