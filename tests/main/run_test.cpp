// The run driver seen from outside: arguments, messages, exit status and the
// names of the files a run leaves behind.
#include "main/run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "parentage/relationship_ratios.h"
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

// What a step throws reaches the driver, which prints the message of the
// failure and gives status -1; the steps run on the calling thread here.
TEST(RunDriver, ThrownFailuresEndTheRunWithTheirMessage) {
    struct Case {
        const char* what;
        std::function<int()> steps;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"completed steps", [] { return 0; }, 0, ""},
        {"failed steps", [] { return -1; }, -1, ""},
        {"a failed internal check",
         [] {
             RelationshipRatios ratios;
             ratios_of_case(true, 2, 0.5, 0.5, ratios);
             return 0;
         },
         -1, "Internal program error !\n"},
        {"memory exhausted", []() -> int { throw std::bad_alloc(); }, -1, "Memory could not be allocated\n"},
        {"anything else", []() -> int { throw std::runtime_error("unexpected"); }, -1, "Internal program error !\n"},
        {"not even an exception", []() -> int { throw 7; }, -1, "Internal program error !\n"},
    };
    for (const Case& c : cases) {
        std::fflush(stdout);
        ::testing::internal::CaptureStdout();
        const int status = guarded_run(c.steps);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
    }
}

// Appends to `out` what the pipe holds within `wait_ms`.
void read_available(int fd, std::string& out, int wait_ms) {
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, wait_ms) <= 0) return;
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) out.append(chunk, static_cast<std::size_t>(n));
}

// The data file is a FIFO fed one line at a time: the progress lines of the
// first clones must be readable from the program's standard output while the
// data file is still open, long before the run can end.
TEST(RunDriver, ProgressLinesArriveWhileTheDataAreRead) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "data.csv").c_str(), 0600), 0);
    const char* prefix = std::getenv("MORVANTI_EXEC_PREFIX");
    const std::string command = "cd " + shell_quote(dir.path().string()) + " && " +
                                (prefix ? std::string(prefix) + " " : "") + shell_quote(morvanti_exe()) + " data.csv";
    std::FILE* program = ::popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    const int out_fd = ::fileno(program);
    const int data_fd = ::open((dir.path() / "data.csv").c_str(), O_WRONLY);
    ASSERT_GE(data_fd, 0);
    const auto feed = [&](const std::string& line) {
        return ::write(data_fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    };

    // Long lines, so that a reader that takes the file in large blocks still
    // gets its first block from a few hundred of them.
    constexpr int LOCI = 50;
    std::string header = "Nr,Name";
    for (int k = 1; k <= LOCI; ++k) header += ",L" + std::to_string(k) + ",";
    ASSERT_TRUE(feed(header + "\n"));
    std::string out;
    const std::string first_clone = "Reading clone : C1\n";
    int fed = 0;
    while (fed < 1000 && out.find(first_clone) == std::string::npos) {
        std::string line = std::to_string(fed + 1) + ",C" + std::to_string(fed + 1);
        // Clone i is homozygous for the bits of i, so no trio passes and the
        // output files stay small.
        for (int k = 0; k < LOCI; ++k) line += (std::uint64_t(fed + 1) >> k) & 1 ? ",102,102" : ",100,100";
        ASSERT_TRUE(feed(line + "\n"));
        ++fed;
        read_available(out_fd, out, 5);
    }
    for (int waited = 0; waited < 100 && out.find(first_clone) == std::string::npos; ++waited)
        read_available(out_fd, out, 100);
    EXPECT_NE(out.find(first_clone), std::string::npos) << "nothing of the run arrived while the data were read";
    EXPECT_EQ(out.find("\nRead "), std::string::npos) << "the data file is still open";

    ::close(data_fd);
    char chunk[4096];
    for (ssize_t n; (n = ::read(out_fd, chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<std::size_t>(n));
    const int raw = ::pclose(program);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    std::string expected = banner;
    for (int k = 1; k <= LOCI; ++k) expected += "Locus " + std::to_string(k) + " : L" + std::to_string(k) + "\n";
    for (int i = 1; i <= fed; ++i) expected += "Reading clone : C" + std::to_string(i) + "\n";
    expected += "Read " + std::to_string(fed) +
                " clones with 50 Loci\nWriting microsat input data\nCalculating Parents ...\nProgram finished.\n";
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace morvanti::testing
