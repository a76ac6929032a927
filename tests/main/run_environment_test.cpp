// Both programs in a hostile environment end with their message and status,
// never a signal: a standard output whose reader has gone, a file size limit,
// and a memory limit with a line of NULs far larger than it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"

namespace morvanti::testing {
namespace {

namespace fs = std::filesystem;

// Every output file of this data set has content.
const std::string small_data =
    "Nr,Name,L1,,L2,\n1,A,100,102,7,9\n2,B,104,106,11,13\n3,O,100,104,7,11\n4,A2,100,102,7,9\n";

std::string exec_prefix() {
    const char* prefix = std::getenv("MORVANTI_EXEC_PREFIX");
    return prefix ? std::string(prefix) + " " : std::string();
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs `command` in `dir` with standard output a pipe that nobody reads; the
// exit status, or -1 for a signal.
int run_into_closed_pipe(const fs::path& dir, const std::string& command) {
    int ends[2];
    if (::pipe(ends) != 0) return -2;
    ::close(ends[0]);
    const std::string line = "cd " + shell_quote(dir.string()) + " && exec " + command;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[1]);
        ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    int raw = 0;
    if (child < 0 || ::waitpid(child, &raw, 0) != child) return -2;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(ClosedStandardOutput, MorvantiWritesAllFiveFilesAndEndsWith255) {
    ScratchDir whole;
    write_file(whole.path() / "data.csv", small_data);
    ASSERT_EQ(run_morvanti(whole.path(), "data.csv").status, 0);

    ScratchDir dir;
    write_file(dir.path() / "data.csv", small_data);
    const fs::path error_file = dir.path().parent_path() / (dir.path().filename().string() + ".stderr");
    const int status = run_into_closed_pipe(
        dir.path(), exec_prefix() + shell_quote(morvanti_exe()) + " data.csv 2> " + shell_quote(error_file.string()));
    EXPECT_EQ(status, 255);
    EXPECT_EQ(read_file(error_file), "Could not write standard output !\n");
    fs::remove(error_file);
    EXPECT_EQ(files_in(dir.path()), files_in(whole.path()));
}

TEST(ClosedStandardOutput, TheReportSaysItCouldNotWriteTheSummary) {
    ScratchDir dir;
    write_file(dir.path() / "data.csv", small_data);
    const int status =
        run_into_closed_pipe(dir.path(), exec_prefix() + shell_quote(MORVANTI_REPORT_EXE) + " -q data.csv 2> err.txt");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file(dir.path() / "err.txt"), "morvanti-report: could not write the summary to standard output\n");
    EXPECT_TRUE(fs::exists(dir.path() / "data.report" / "trios.tsv"));
}

// A file size limit of 0 makes the first write fail, as a full disk does; the
// console goes through a pipe, which the limit does not bind.
TEST(FileSizeLimit, MorvantiNamesTheFileAndEndsWith255) {
    ScratchDir dir;
    write_file(dir.path() / "data.csv", small_data);
    const std::string command = "cd " + shell_quote(dir.path().string()) + " && { (ulimit -f 0 && exec " +
                                exec_prefix() + shell_quote(morvanti_exe()) + " data.csv 2>&1); echo $? > ../" +
                                dir.path().filename().string() + ".status; } | cat > ../" +
                                dir.path().filename().string() + ".stdout";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const fs::path status_file = dir.path().parent_path() / (dir.path().filename().string() + ".status");
    const fs::path out_file = dir.path().parent_path() / (dir.path().filename().string() + ".stdout");
    EXPECT_EQ(read_file(status_file), "255\n");
    EXPECT_TRUE(ends_with(read_file(out_file), "Could not write file data.stat !\n")) << read_file(out_file);
    fs::remove(status_file);
    fs::remove(out_file);
}

// A data file with a line of 200 MB of NULs after a clone's name: a hole in a
// sparse file, so it costs neither disk nor time to make.
void write_nul_line_data(const fs::path& path, std::size_t nuls) {
    std::ofstream out(path, std::ios::binary);
    out << "Nr,Name,L1,,L2,\n1,A,100,102,7,9\n2,B";
    if (nuls > 1) out.seekp(static_cast<std::streamoff>(nuls - 1), std::ios::cur);
    out.put('\0');
    out << "\n3,O,100,104,7,11\n";
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// Runs `command` in `dir` with at most `kib` KiB of address space; its exit
// status, or -1 for a signal, and its standard output.
RunResult run_limited(const fs::path& dir, int kib, const std::string& command) {
    const fs::path out_file = dir.parent_path() / (dir.filename().string() + ".stdout");
    const std::string line = "cd " + shell_quote(dir.string()) + " && (ulimit -v " + std::to_string(kib) + " && exec " +
                             command + ") > " + shell_quote(out_file.string()) + " 2>&1";
    const int raw = std::system(line.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file(out_file);
    fs::remove(out_file);
    return result;
}

TEST(MemoryLimit, ALineOfNulsFarOverTheLimitReadsAsItsText) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    if (!exec_prefix().empty()) GTEST_SKIP() << "an emulator needs more address space than the limit";
    const std::string report_options = " -q -j 1 --simulations 0 -o report data.csv";
    ScratchDir short_line;
    write_nul_line_data(short_line.path() / "data.csv", 1);
    ASSERT_EQ(run_morvanti(short_line.path(), "data.csv").status, 0);
    ASSERT_EQ(run_report(short_line.path(), report_options).status, 0);

    ScratchDir long_line;
    write_nul_line_data(long_line.path() / "data.csv", std::size_t{200} << 20);
    // What a run needs, far less than the line.
    const RunResult run = run_limited(long_line.path(), 60000, shell_quote(morvanti_exe()) + " data.csv");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Read 3 clones with 2 Loci\n"), std::string::npos) << run.out;
    for (const char* name : {"data.stat", "microsat.dat", "data.syn", "data.par", "data.lik"})
        EXPECT_EQ(read_file(long_line.path() / name), read_file(short_line.path() / name)) << name;

    const RunResult report = run_limited(long_line.path(), 200000, shell_quote(MORVANTI_REPORT_EXE) + report_options);
    EXPECT_EQ(report.status, 0) << report.out;
    for (const char* name : {"loci.tsv", "alleles.tsv", "pairs.tsv", "trios.tsv", "checks.tsv"})
        EXPECT_EQ(read_file(long_line.path() / "report" / name), read_file(short_line.path() / "report" / name))
            << name;
}

}  // namespace
}  // namespace morvanti::testing
