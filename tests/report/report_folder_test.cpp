// The report folder: built whole beside the target and switched in, one run at
// a time; the user's files kept, links never written through, and a run that
// fails or is killed leaving one whole report.
#include "report/report_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace morvanti::testing {
namespace {

namespace fs = std::filesystem;

// Two data sets of the same shape whose tables differ in every clone name.
const std::string first_data =
    "Nr,Name,L1,,L2,\n1,A,100,102,7,9\n2,B,104,106,11,13\n3,O,100,104,7,11\n4,A2,100,102,7,9\n";
const std::string second_data =
    "Nr,Name,L1,,L2,\n1,W,100,102,7,9\n2,X,104,106,11,13\n3,Y,100,104,7,11\n4,W2,100,102,7,9\n";

bool starts_with(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

std::string report_exe() {
    const char* exe = std::getenv("MORVANTI_REPORT_EXE");
    const char* prefix = std::getenv("MORVANTI_EXEC_PREFIX");
    return (prefix ? std::string(prefix) + " " : std::string()) + shell_quote(exe ? exe : MORVANTI_REPORT_EXE);
}

// Runs a shell command in `dir`; the exit status, or -1 for a signal.
int shell_in(const fs::path& dir, const std::string& command) {
    const int raw = std::system(("cd " + shell_quote(dir.string()) + " && (" + command + ")").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The report's files in a folder but the page, which carries the run's date.
std::map<std::string, std::string> report_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& [name, text] : files_in(folder))
        if (is_report_file(name) && name != "index.html") files[name] = text;
    return files;
}

// Names beside the folder `out` in `dir` that a run makes for itself.
std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (starts_with(entry.path().filename().string(), ".out.")) names.push_back(entry.path().filename().string());
    return names;
}

// A scratch folder with both data sets and the report of each, as one run
// alone writes it.
class ReportFolder : public ::testing::Test {
   protected:
    void SetUp() override {
        fs::create_directories(dir_.path() / "d1");
        fs::create_directories(dir_.path() / "d2");
        write_file(dir_.path() / "d1" / "data.csv", first_data);
        write_file(dir_.path() / "d2" / "data.csv", second_data);
        ASSERT_EQ(shell_in(dir_.path(), report_exe() + " -q -o ref1 d1/data.csv > /dev/null"), 0);
        ASSERT_EQ(shell_in(dir_.path(), report_exe() + " -q -o ref2 d2/data.csv > /dev/null"), 0);
        first_ = report_of(dir_.path() / "ref1");
        second_ = report_of(dir_.path() / "ref2");
        ASSERT_EQ(first_.size(), second_.size());
        ASSERT_NE(first_, second_);
    }
    const fs::path& path() const { return dir_.path(); }
    fs::path out() const { return dir_.path() / "out"; }
    // The folder is the whole report of one of the two runs.
    bool whole() const {
        const auto found = report_of(out());
        return (found == first_ || found == second_) && fs::exists(out() / "index.html");
    }

    ScratchDir dir_;
    std::map<std::string, std::string> first_;
    std::map<std::string, std::string> second_;
};

TEST_F(ReportFolder, RunsAtOnceIntoOneFolderLeaveTheWholeReportOfOne) {
    for (int round = 0; round < 4; ++round) {
        const std::string exe = report_exe();
        const std::string both = "(" + exe + " -q -o out d1/data.csv > /dev/null 2> e1; echo $? > s1) & (" + exe +
                                 " -q -o out d2/data.csv > /dev/null 2> e2; echo $? > s2) & wait";
        ASSERT_EQ(shell_in(path(), both), 0);
        EXPECT_EQ(read_file(path() / "s1"), "0\n") << read_file(path() / "e1");
        EXPECT_EQ(read_file(path() / "s2"), "0\n") << read_file(path() / "e2");
        EXPECT_TRUE(whole()) << round;
        EXPECT_EQ(leftovers(path()), std::vector<std::string>{});
    }
}

TEST_F(ReportFolder, KilledRunsLeaveTheOldReportOrTheNewOneAndTheNextRunSettlesTheRest) {
    ASSERT_EQ(shell_in(path(), report_exe() + " -q -o out d1/data.csv > /dev/null"), 0);
    write_file(out() / "notes.txt", "mine\n");
    const char* delays[] = {"0.005", "0.02", "0.04", "0.06", "0.08", "0.1", "0.12", "0.15", "0.2", "0.3"};
    int round = 0;
    for (const char* delay : delays) {
        const char* data = ++round % 2 == 0 ? "d1/data.csv" : "d2/data.csv";
        shell_in(path(), std::string("(timeout -s KILL ") + delay + " " + report_exe() + " -q -o out " + data +
                             " > /dev/null 2>&1; :) 2> /dev/null");
        EXPECT_TRUE(whole()) << delay;
        // The user's file is in the folder, or in the earlier folder beside
        // it when the run was killed right after the switch.
        int notes = fs::exists(out() / "notes.txt") ? 1 : 0;
        for (const std::string& name : leftovers(path()))
            if (fs::exists(path() / name / "notes.txt")) ++notes;
        EXPECT_EQ(notes, 1) << delay;
    }
    ASSERT_EQ(shell_in(path(), report_exe() + " -q -o out d2/data.csv > /dev/null"), 0);
    EXPECT_EQ(report_of(out()), second_);
    EXPECT_EQ(read_file(out() / "notes.txt"), "mine\n");
    EXPECT_EQ(leftovers(path()), std::vector<std::string>{});
}

TEST_F(ReportFolder, RunsStoppedBySignalsClearWhatTheyMade) {
    ASSERT_EQ(shell_in(path(), report_exe() + " -q -o out d1/data.csv > /dev/null"), 0);
    write_file(out() / "notes.txt", "mine\n");
    int round = 0;
    for (const char* signal : {"INT", "TERM", "HUP"})
        for (const char* delay : {"0.02", "0.06", "0.1", "0.13"}) {
            const char* data = ++round % 2 == 0 ? "d1/data.csv" : "d2/data.csv";
            shell_in(path(), std::string("(timeout -s ") + signal + " " + delay + " " + report_exe() + " -q -o out " +
                                 data + " > /dev/null 2>&1; :) 2> /dev/null");
            EXPECT_TRUE(whole()) << signal << " " << delay;
            EXPECT_EQ(read_file(out() / "notes.txt"), "mine\n") << signal << " " << delay;
            EXPECT_EQ(leftovers(path()), std::vector<std::string>{}) << signal << " " << delay;
        }
}

// A file size limit makes every write past it fail, as a full disk does.
TEST_F(ReportFolder, AFailedWriteLeavesTheEarlierFolderUntouched) {
    ASSERT_EQ(shell_in(path(), report_exe() + " -q -o out d1/data.csv > /dev/null"), 0);
    write_file(out() / "notes.txt", "mine\n");
    const auto before = files_in(out());
    // Blocks of the limit: none (the first table fails), room for the tables
    // but not the page.
    for (const char* blocks : {"0", "8"}) {
        // The limit binds files only, so the message and the status leave
        // through a pipe.
        shell_in(path(), std::string("{ (ulimit -f ") + blocks + " && exec " + report_exe() +
                             " -q -o out d2/data.csv 2>&1 > /dev/null); echo $? > status; } | cat > stderr");
        EXPECT_EQ(read_file(path() / "status"), "1\n") << blocks;
        EXPECT_TRUE(starts_with(read_file(path() / "stderr"), "morvanti-report: could not write file out/"))
            << blocks << ": " << read_file(path() / "stderr");
        EXPECT_EQ(files_in(out()), before) << blocks;
        EXPECT_EQ(leftovers(path()), std::vector<std::string>{}) << blocks;
    }
}

TEST_F(ReportFolder, AFolderWhereAReportFileGoesIsRefused) {
    ASSERT_EQ(shell_in(path(), report_exe() + " -q -o out d1/data.csv > /dev/null"), 0);
    fs::remove(out() / "trios.tsv");
    fs::create_directory(out() / "trios.tsv");
    const auto before = files_in(out());
    const ReportRunResult run = run_report(path(), "-q -o out d2/data.csv");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "morvanti-report: output folder out holds a folder trios.tsv where a report file goes\n");
    EXPECT_EQ(files_in(out()), before);
    EXPECT_TRUE(fs::is_directory(out() / "trios.tsv"));
}

TEST_F(ReportFolder, TheUserFilesMoveAcrossAndTheFolderKeepsItsMode) {
    ASSERT_EQ(shell_in(path(), report_exe() + " -q -o out d1/data.csv > /dev/null"), 0);
    write_file(out() / "notes.txt", "mine\n");
    fs::create_directories(out() / "plots");
    write_file(out() / "plots" / "a.txt", "plot\n");
    fs::create_symlink("../d1/data.csv", out() / "data-link");
    ::chmod(out().c_str(), 0750);
    const ReportRunResult run = run_report(path(), "-q -o out d2/data.csv");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(report_of(out()), second_);
    EXPECT_EQ(read_file(out() / "notes.txt"), "mine\n");
    EXPECT_EQ(read_file(out() / "plots" / "a.txt"), "plot\n");
    EXPECT_EQ(fs::read_symlink(out() / "data-link"), "../d1/data.csv");
    struct stat info;
    ASSERT_EQ(::stat(out().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
    EXPECT_EQ(leftovers(path()), std::vector<std::string>{});
}

TEST_F(ReportFolder, PlantedLinksAreNeverWrittenThrough) {
    struct Case {
        const char* link;  // where the link stands, from the scratch folder
        int status;
        const char* message;  // the start of standard error
    };
    const Case cases[] = {
        {"out/.loci.tsv.partial", 0, ""}, {"out/loci.tsv", 0, ""},
        {"out/index.html", 0, ""},        {".out.lock", 1, "morvanti-report: cannot lock output folder out with "},
        {".out.tmp-AAAAAA", 0, ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(out());
        for (const std::string& name : leftovers(path())) fs::remove_all(path() / name);
        ASSERT_EQ(shell_in(path(), report_exe() + " -q -o out d1/data.csv > /dev/null"), 0);
        fs::remove_all(path() / "victim");
        fs::create_directories(path() / "victim");
        write_file(path() / "victim" / "loci.tsv", "victim\n");
        fs::remove(path() / c.link);
        const bool to_folder = std::string(c.link).find(".tmp-") != std::string::npos;
        fs::create_symlink(to_folder ? path() / "victim" : path() / "victim" / "loci.tsv", path() / c.link);
        const ReportRunResult run = run_report(path(), "-q -o out d2/data.csv");
        EXPECT_EQ(run.status, c.status) << c.link << ": " << run.err;
        EXPECT_TRUE(starts_with(run.err, c.message)) << c.link << ": " << run.err;
        EXPECT_EQ(read_file(path() / "victim" / "loci.tsv"), "victim\n") << c.link;
        EXPECT_EQ(files_in(path() / "victim").size(), 1u) << c.link;
        EXPECT_EQ(report_of(out()), c.status == 0 ? second_ : first_) << c.link;
    }
}

TEST_F(ReportFolder, ARunWaitsForTheRunThatHoldsTheFolder) {
    const fs::path lock = path() / ".out.lock";
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::string waiting =
        "cd " + shell_quote(path().string()) + " && exec " + report_exe() + " -o out d1/data.csv > /dev/null 2> stderr";
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", waiting.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    const std::string message = "morvanti-report: waiting for another run to finish with out\n";
    for (int tries = 0; tries < 600 && read_file(path() / "stderr") != message; ++tries) ::usleep(50000);
    EXPECT_EQ(read_file(path() / "stderr"), message);
    // Still waiting: nothing is written while the lock is held.
    ::usleep(200000);
    EXPECT_FALSE(fs::exists(out()));
    EXPECT_EQ(leftovers(path()), std::vector<std::string>{".out.lock"});
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(fd);
    const ReportRunResult run = run_report(path(), "-q -o out d1/data.csv");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(report_of(out()), first_);
}

// What a killed run left beside the folder: its private folder, or the
// earlier folder still holding a file of the user's.
TEST_F(ReportFolder, TheNextRunSettlesWhatAKilledRunLeft) {
    ASSERT_EQ(shell_in(path(), report_exe() + " -q -o out d1/data.csv > /dev/null"), 0);
    write_file(out() / "kept.txt", "in the folder\n");
    const fs::path earlier = path() / ".out.tmp-Xy12Ab";
    fs::copy(path() / "ref2", earlier);
    write_file(earlier / "notes.txt", "left behind\n");
    write_file(earlier / "kept.txt", "a second one\n");
    const ReportRunResult run = run_report(path(), "-q -o out d2/data.csv");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(report_of(out()), second_);
    EXPECT_EQ(read_file(out() / "notes.txt"), "left behind\n");
    // A name the folder holds already is never replaced: that file stays.
    EXPECT_EQ(read_file(out() / "kept.txt"), "in the folder\n");
    EXPECT_EQ(read_file(earlier / "kept.txt"), "a second one\n");
    EXPECT_EQ(run.err, "morvanti-report: kept " + fs::weakly_canonical(earlier).string() + "/kept.txt: File exists\n");
}

TEST_F(ReportFolder, ALinkToAFolderIsFollowedAndALinkToNothingRefused) {
    fs::create_directory(path() / "real");
    fs::create_directory_symlink("real", out());
    ReportRunResult run = run_report(path(), "-q -o out d1/data.csv");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(out()));
    EXPECT_EQ(report_of(path() / "real"), first_);

    fs::remove(out());
    fs::create_directory_symlink("nowhere", out());
    run = run_report(path(), "-q -o out d1/data.csv");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "morvanti-report: output folder out is a link to nothing\n");
    EXPECT_FALSE(fs::exists(path() / "nowhere"));
}

TEST_F(ReportFolder, TheCurrentFolderIsNotReplaced) {
    const ReportRunResult run = run_report(path(), "-q -o . d1/data.csv");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "morvanti-report: output folder . holds the current folder; name another with -o\n");
    EXPECT_EQ(leftovers(path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace morvanti::testing
