// Runs that must end with a defined status and whole files: failed writes,
// output names that would replace the data file, and hostile data files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "support/run_program.h"

namespace morvanti::testing {
namespace {

// Every output file of this data set has content: A2 is a synonym of A, and O
// is the offspring of A (or A2) and B.
const std::string small_data =
    "Nr,Name,L1,,L2,\n1,A,100,102,7,9\n2,B,104,106,11,13\n3,O,100,104,7,11\n4,A2,100,102,7,9\n";
// Last line a successful run prints. A run that failed to write must not print it anywhere.
const std::string finished = "Program finished.\n";

// The size test comes first: with a text shorter than the tail the unsigned subtraction would wrap
// around and compare would throw std::out_of_range.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Fails one output file at a time. Opening /dev/full succeeds and writing to it reports a full
// disk, so the run can notice the failure only when data is written or flushed, not when the file
// is opened.
TEST(WriteFailure, FullDiskEndsTheRunWithTheFileName) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this host";
    for (const char* target : {"data.stat", "microsat.dat", "data.syn", "data.par", "data.lik"}) {
        ScratchDir dir;
        write_file(dir.path() / "data.csv", small_data);
        // The link must stand before the run starts, so that opening the output name leads to the
        // device.
        std::filesystem::create_symlink("/dev/full", dir.path() / target);
        const RunResult run = run_morvanti(dir.path(), "data.csv");
        EXPECT_EQ(run.status, 255) << target;
        EXPECT_TRUE(ends_with(run.out, std::string("Could not write file ") + target + " !\n")) << run.out;
        EXPECT_EQ(run.out.find(finished), std::string::npos) << target;
    }
}

// Compares a run that fails in the middle with an undisturbed run on the same data.
TEST(WriteFailure, FilesFinishedBeforeStayAsWritten) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this host";
    ScratchDir whole;
    write_file(whole.path() / "data.csv", small_data);
    ASSERT_EQ(run_morvanti(whole.path(), "data.csv").status, 0);

    ScratchDir broken;
    write_file(broken.path() / "data.csv", small_data);
    // data.syn is written after data.stat and microsat.dat and before data.par. A failure here
    // must leave the first two complete and the later one not even created.
    std::filesystem::create_symlink("/dev/full", broken.path() / "data.syn");
    EXPECT_EQ(run_morvanti(broken.path(), "data.csv").status, 255);
    EXPECT_EQ(read_file(broken.path() / "data.stat"), read_file(whole.path() / "data.stat"));
    EXPECT_EQ(read_file(broken.path() / "microsat.dat"), read_file(whole.path() / "microsat.dat"));
    EXPECT_FALSE(std::filesystem::exists(broken.path() / "data.par"));
}

TEST(WriteFailure, FullStandardOutputFailsTheRunButKeepsTheFiles) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this host";
    ScratchDir whole;
    write_file(whole.path() / "data.csv", small_data);
    ASSERT_EQ(run_morvanti(whole.path(), "data.csv").status, 0);

    ScratchDir dir;
    write_file(dir.path() / "data.csv", small_data);
    // The prefix goes into the command unquoted, so the shell can split it into a program and its
    // arguments. The folder and the executable are quoted, as their paths may hold spaces.
    const char* prefix = std::getenv("MORVANTI_EXEC_PREFIX");
    // Standard error goes to a file beside the scratch folder, named after it. Inside the folder
    // it would count as one more file in the comparison at the end.
    const std::string command = "cd " + shell_quote(dir.path().string()) + " && " +
                                (prefix ? std::string(prefix) + " " : "") + shell_quote(morvanti_exe()) +
                                " data.csv > /dev/full 2> ../" + dir.path().filename().string() + ".stderr";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so a normal exit is checked before the
    // code is taken out of it.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 255);
    const std::filesystem::path error_file = dir.path().parent_path() / (dir.path().filename().string() + ".stderr");
    EXPECT_EQ(read_file(error_file), "Could not write standard output !\n");
    std::filesystem::remove(error_file);
    // Names and contents are compared together: a missing, additional or shortened output file
    // fails here.
    EXPECT_EQ(files_in(dir.path()), files_in(whole.path()));
}

// Output names are the data name cut after its first dot plus an ending, so "x.stat" yields
// "x.stat" again. microsat.dat has a fixed name and collides only with a data file called the
// same.
TEST(DataFileProtection, NoOutputFileMayReplaceTheDataFile) {
    struct Case {
        const char* data_name;
        const char* colliding_output;
    };
    const Case cases[] = {
        {"x.stat", "x.stat"},
        {"x.syn", "x.syn"},
        {"x.par", "x.par"},
        {"x.lik", "x.lik"},
        {"microsat.dat", "microsat.dat"},
        {"./x.stat", ".stat"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        write_file(dir.path() / c.data_name, small_data);
        // "./x.stat" is cut to ".", which makes the output name ".stat", a different name from the
        // data file's. The hard link makes both names one file, so comparing names alone would not
        // find this collision.
        if (std::string(c.colliding_output) == ".stat")
            std::filesystem::create_hard_link(dir.path() / c.data_name, dir.path() / ".stat");
        const RunResult run = run_morvanti(dir.path(), c.data_name);
        EXPECT_EQ(run.status, 255) << c.data_name;
        EXPECT_TRUE(
            ends_with(run.out, std::string("Output file ") + c.colliding_output + " would replace the data file !\n"))
            << run.out;
        EXPECT_EQ(read_file(dir.path() / c.data_name), small_data) << c.data_name;
        // Only the data file may be left, under two names in the hard link case: the run has to
        // stop before it creates any output.
        EXPECT_EQ(files_in(dir.path()).size(), std::string(c.colliding_output) == ".stat" ? 2u : 1u) << c.data_name;
    }
}

// Opening other.syn for writing would follow the link and empty real.csv, so the content is
// checked at the link's target.
TEST(DataFileProtection, ALinkToTheDataFileCountsAsTheDataFile) {
    ScratchDir dir;
    write_file(dir.path() / "real.csv", small_data);
    std::filesystem::create_symlink("real.csv", dir.path() / "other.syn");
    const RunResult run = run_morvanti(dir.path(), "other.syn");
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(ends_with(run.out, "Output file other.syn would replace the data file !\n")) << run.out;
    EXPECT_EQ(read_file(dir.path() / "real.csv"), small_data);
}

// The standard fixes the sequence of mt19937 for a given seed, so the bytes are the same on every
// host.
std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Either status is accepted, as what counts is an orderly end. Status 0 additionally demands a
// complete statistics file.
TEST(HostileDataFile, EndsWithADefinedStatusAndWholeFiles) {
    struct Case {
        const char* what;
        std::string content;
    };
    // The NUL case passes its length, since the string would otherwise end at the first NUL. The
    // second byte-order mark closes its literal before "1,A", because the digit 1 would be read as
    // part of the hex escape.
    const Case cases[] = {
        {"binary bytes", random_bytes(20000, 1)},
        {"binary bytes with line feeds", random_bytes(5000, 2) + "\n" + random_bytes(5000, 3) + "\n"},
        {"NUL bytes", std::string("Nr,Name,L\0\0,x\n1,A\0,1,2\n\0\0\0\n", 26)},
        {"a line of 100 000 characters", "Nr,Name,L1,\n1," + std::string(100000, 'n') + ",1,2\n2,B,1,2\n"},
        {"10 000 fields in a line", "Nr,Name" + repeated(",L", 5000) + "\n1,A" + repeated(",", 10000) + "\n"},
        {"10 000 numbers in a line", "Nr,Name,L1,\n1,A" + repeated(",1", 10000) + "\n"},
        {"only commas", std::string(5000, ',')},
        {"only line ends", std::string(5000, '\n')},
        {"only carriage returns and line ends", repeated("\r\n", 2000)},
        {"a byte-order mark",
         "\xEF\xBB\xBFNr,Name,L1,\n\xEF\xBB\xBF"
         "1,A,100,102\n2,B,100,100\n3,C,102,102\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        write_file(dir.path() / "data.csv", c.content);
        const RunResult run = run_morvanti(dir.path(), "data.csv");
        EXPECT_TRUE(run.status == 0 || run.status == 255) << c.what << ": status " << run.status;
        if (run.status == 0) {
            EXPECT_TRUE(ends_with(run.out, finished)) << c.what;
            // The sib total is the last entry of data.stat, so finding it together with a final
            // line feed shows that the file was not cut short.
            const std::string statistics = read_file(dir.path() / "data.stat");
            EXPECT_NE(statistics.find("Total Probability of Identity (sib): "), std::string::npos) << c.what;
            EXPECT_TRUE(ends_with(statistics, "\n")) << c.what;
        }
    }
}

// With no loci the products behind the totals are empty and equal 1: both identity totals print as
// 1, and the exclusion probability as 1 - 1 = 0.
TEST(HostileDataFile, EmptyFileIsAnEmptyDataSet) {
    ScratchDir dir;
    write_file(dir.path() / "data.csv", "");
    const RunResult run = run_morvanti(dir.path(), "data.csv");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "This is MORVANTI v3.01\n\nRead 0 clones with 0 Loci\nWriting microsat input data\n"
              "Calculating Parents ...\nProgram finished.\n");
    // The whole folder is compared, so the files without content must exist too, and no other file
    // may appear.
    const std::map<std::string, std::string> expected = {
        {"data.csv", ""},
        {"data.stat",
         "\nList of loci\n===============================\n\nList of clones\n===============================\n\n"
         "In total 0 loci, 0 clones\n\nStatistics\n===============================\n\n\n\n"
         "Total Exclusion Probability :  0.000000000000\nTotal Probability of Identity (PI): 1.000000e+000\n"
         "Total Probability of Identity (sib): 1.000000e+000\n"},
        {"microsat.dat", ""},
        {"data.syn", ""},
        {"data.par", ""},
        {"data.lik", ""},
    };
    EXPECT_EQ(files_in(dir.path()), expected);
}

// Inputs the fuzzer once found faults with, run again on every build.
TEST(HostileDataFile, FuzzFindingsRunThrough) {
    const std::filesystem::path findings =
        std::filesystem::path(MORVANTI_TEST_DIR) / ".." / "fuzz" / "regressions" / "run";
    // Counts the inputs, since an empty folder would otherwise let the test pass without a single
    // run.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(findings)) {
        ScratchDir dir;
        // Each input is copied under the name data.csv, so its own name has no influence on the
        // output names.
        std::filesystem::copy_file(entry.path(), dir.path() / "data.csv");
        const RunResult run = run_morvanti(dir.path(), "data.csv");
        EXPECT_TRUE(run.status == 0 || run.status == 255) << entry.path() << ": status " << run.status;
        if (run.status == 0) {
            EXPECT_TRUE(ends_with(run.out, finished)) << entry.path();
        }
        ++count;
    }
    EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace morvanti::testing
