// The report program's command line and its failures: each with its message
// and exit status, and nothing written over the data file.
#include "main/report_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "format/console.h"
#include "support/run_program.h"

namespace morvanti::testing {
namespace {

// Two clones at two loci: each locus takes two columns, so the title after a locus name stays
// empty. Most tests here only need input that reads without an error, and the summary they expect
// (2 clones, 2 loci) comes from these lines.
const std::string small_data =
    "Nr,Name,L1,,L2,\n"
    "1,Alba,100,104,200,202\n"
    "2,Bruna,100,104,200,206\n";

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

struct UsageCase {
    const char* arguments;
    const char* message;  // a piece of the one-line message
};

TEST(ReportCommandLine, UsageErrorsEndWithStatusTwoAndTheOptionNamed) {
    // Numbers just outside a range stand next to text that is no number, an unknown option, a
    // missing file name and one file name too many. The numeric cases type the short option but
    // expect the long name in the message, so -k 6 must be answered with --mismatches.
    const UsageCase cases[] = {
        {"--frobnicate data.csv", "--frobnicate"},
        {"-k 6 data.csv", "--mismatches"},
        {"-k -1 data.csv", "--mismatches"},
        {"-k two data.csv", "--mismatches"},
        {"-m 0 data.csv", "--min-loci"},
        {"-m 51 data.csv", "--min-loci"},
        {"-j 0 data.csv", "--threads"},
        {"", "DATAFILE"},
        {"data.csv other.csv", "other.csv"},
    };
    for (const UsageCase& usage : cases) {
        // A fresh folder for each case keeps the check for data.report honest: a folder made by an
        // earlier case could not be mistaken for one made by this case.
        ScratchDir scratch;
        write_file(scratch.path() / "data.csv", small_data);
        const ReportRunResult run = run_report(scratch.path(), usage.arguments);
        EXPECT_EQ(run.status, 2) << usage.arguments;
        EXPECT_TRUE(contains(run.err, "morvanti-report: ")) << run.err;
        EXPECT_TRUE(contains(run.err, usage.message)) << usage.arguments << ": " << run.err;
        EXPECT_EQ(run.out, "") << usage.arguments;
        // data.report is the default folder for data.csv, so its absence shows that the arguments
        // are refused before any output is prepared, although the data file itself is readable.
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / "data.report")) << usage.arguments;
    }
}

TEST(ReportCommandLine, HelpAndVersionEndWithStatusZero) {
    ScratchDir scratch;
    const ReportRunResult help = run_report(scratch.path(), "--help");
    EXPECT_EQ(help.status, 0);
    // Only the presence of each long option is checked, which leaves the wording and layout of the
    // help text free to change.
    for (const char* option : {"--output", "--mismatches", "--min-loci", "--threads", "--quiet", "--version"})
        EXPECT_TRUE(contains(help.out, option)) << option;
    const ReportRunResult version = run_report(scratch.path(), "--version");
    EXPECT_EQ(version.status, 0);
    // The whole output is compared here, so a new version number or an extra line has to be
    // changed in this test too.
    EXPECT_EQ(version.out, "morvanti-report 3.01\n");
}

TEST(ReportRun, WritesTheTablesIntoTheDefaultFolderAndASummary) {
    ScratchDir scratch;
    write_file(scratch.path() / "data.csv", small_data);
    const ReportRunResult run = run_report(scratch.path(), "data.csv");
    // An assertion that stops the test, because every later check reads what a successful run
    // leaves behind; the error text is shown to explain the failure.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(contains(run.out, "Read 2 clones with 2 loci from data.csv\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "Tables written to data.report\n")) << run.out;
    // These two are progress lines that morvanti prints while it reads. The report must keep them
    // off its standard output even without -q.
    EXPECT_FALSE(contains(run.out, "Reading clone")) << run.out;
    EXPECT_FALSE(contains(run.out, "Locus 1 :")) << run.out;
    for (const char* table :
         {"loci.tsv", "alleles.tsv", "pairs.tsv", "groups.tsv", "duos.tsv", "trios.tsv", "checks.tsv"})
        EXPECT_TRUE(std::filesystem::exists(scratch.path() / "data.report" / table)) << table;
}

TEST(ReportRun, ALocusWithoutAllelesPassesByChanceWithZero) {
    // L2 holds only the size -5, which has no frequency: its sums over the
    // genotypes are empty, so PI, NE_pp and NE_1 are 0 there. L1 has three
    // alleles of 1/3: PI = 3/81 + 3 (2/9)^2 = 15/81, NE_1 = 3 (1/9)(5/9) +
    // 3 (2/9)(8/9) = 63/81. Alba-Bruna compare L1 and L2 (chance 0), the two
    // pairs with Cara L1 alone: pairs 2 x 15/81, duos 2 x 63/81 (all three
    // duos pass: each pair shares an allele at every compared locus).
    ScratchDir scratch;
    // Each of 100, 102 and 104 occurs twice among the six copies at L1, which gives the
    // frequencies of 1/3. Cara's L2 fields are empty, so she can be compared with the others at L1
    // only.
    write_file(scratch.path() / "data.csv",
               "Nr,Name,L1,,L2,\n1,Alba,100,102,-5,-5\n2,Bruna,100,104,-5,-5\n3,Cara,102,104,,\n");
    // With -m 1 a comparison at a single locus counts, and both pairs with Cara have no more than
    // that. The two zeros ask for no simulations and no permutations, as the test looks only at
    // the rows marked exact.
    ASSERT_EQ(run_report(scratch.path(), "-q -m 1 --simulations 0 --permutations 0 data.csv").status, 0);
    const std::string loci = read_file(scratch.path() / "data.report" / "loci.tsv");
    EXPECT_TRUE(contains(loci, "\n2\tL2\t0\t0\t0.3333\t0\t0.00000e+00\t2.50000e-01\t0.00000e+00\t0.00000e+00\t"))
        << loci;
    const std::string chance = read_file(scratch.path() / "data.report" / "chance.tsv");
    // No pair is found, and the expected number is 2 x 15/81 = 30/81 = 0.370370.
    EXPECT_TRUE(contains(chance, "pairs\texact\t0\t3.70370e-01\t")) << chance;
    // Three duos are found against an expected 2 x 63/81 = 126/81 = 1.55556. The pair Alba-Bruna
    // adds 0 to this sum, because its chance at L2 is 0.
    EXPECT_TRUE(contains(chance, "duos\texact\t3\t1.55556e+00\t")) << chance;
}

TEST(ReportRun, OutputOptionNamesTheFolderAndCreatesItsParents) {
    ScratchDir scratch;
    write_file(scratch.path() / "data.csv", small_data);
    // Neither out nor out/tables exists yet, so the run has to create both levels.
    const ReportRunResult run = run_report(scratch.path(), "-o out/tables data.csv");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(scratch.path() / "out/tables/pairs.tsv"));
    // The option replaces the default folder; it does not add a second copy of the tables.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "data.report"));
}

TEST(ReportRun, UnreadableDataFileEndsWithStatusOne) {
    ScratchDir scratch;
    // On Linux a directory can be opened for reading and fails only when it is read, so it needs a
    // case of its own beside the missing file. Both must end with the same message.
    std::filesystem::create_directory(scratch.path() / "folder.csv");
    for (const char* path : {"missing.csv", "folder.csv"}) {
        const ReportRunResult run = run_report(scratch.path(), path);
        EXPECT_EQ(run.status, 1) << path;
        EXPECT_EQ(run.err, "morvanti-report: Could not open file " + std::string(path) + " !\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "missing.report"));
}

TEST(ReportRun, DataOverTheLimitsGivesTheMessageOfTheReader) {
    // The report reads any number of clones but at most 255 sizes a locus.
    ScratchDir scratch;
    std::string text = "Nr,Name,L1,\n";
    // Clone i brings the two new sizes 100 + 2i and 101 + 2i, from 102 and 103 for the first clone
    // to 356 and 357 for the last. No size repeats, so 128 clones give 256 sizes, one more than
    // the limit; 127 clones would give 254 and pass.
    for (int i = 1; i <= 128; ++i)
        text += std::to_string(i) + ",C" + std::to_string(i) + "," + std::to_string(100 + 2 * i) + "," +
                std::to_string(101 + 2 * i) + "\n";
    write_file(scratch.path() / "data.csv", text);
    const ReportRunResult run = run_report(scratch.path(), "data.csv");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "morvanti-report: data.csv: Too many alleles (more than 255) at locus L1 !\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "data.report"));
}

TEST(ReportRun, ReadsBeyondTheCloneLimitOfMorvantiAndListsATrioThere) {
    // 1,500 clones at eight loci, each clone with sizes of its own (no two
    // clones share an allele at more than a few loci), and one trio planted at
    // lines 1302, 1402 and 1452: the companion lists it, morvanti stops at
    // line 1002 as always.
    ScratchDir scratch;
    std::string text = "Nr,Name";
    for (int k = 1; k <= 8; ++k) text += ",L" + std::to_string(k) + ",";
    text += "\n";
    for (int i = 1; i <= 1500; ++i) {
        text += std::to_string(i) + ",C" + std::to_string(i);
        for (int k = 1; k <= 8; ++k) {
            // Both formulas take a remainder below 120, so ordinary sizes are even numbers from
            // 100 to 338. For clone 1 at L1 they give 5 and 14, hence sizes 110 and 128. The
            // multipliers change with the locus, so two clones that agree at one locus tend to
            // differ at the next.
            int a = 100 + 2 * ((i * (k + 3) + k) % 120);
            int b = 100 + 2 * ((i * (2 * k + 5) + 7 * k) % 120);
            // The planted sizes 400 to 406 lie above the largest ordinary size, 338, so no other
            // clone can share them. At all eight loci the offspring takes 400 from one parent and
            // 406 from the other, which leaves no mismatch.
            if (i == 1400) a = 400, b = 402;             // parent 1
            if (i == 1450) a = 404, b = 406;             // parent 2
            if (i == 1300) a = 400, b = 406;             // their offspring
            text += "," + std::to_string(a) + "," + std::to_string(b);
        }
        text += "\n";
    }
    write_file(scratch.path() / "data.csv", text);
    // With -k 0 no mismatch is tolerated, and the planted trio must still be listed.
    const ReportRunResult report = run_report(scratch.path(), "-q -k 0 data.csv");
    ASSERT_EQ(report.status, 0) << report.err;
    const std::string trios = read_file(scratch.path() / "data.report" / "trios.tsv");
    // The offspring comes first and the parents follow in the order of the data file; then come
    // the 8 loci compared and the 0 mismatches. The leading newline ties the match to the start of
    // a row.
    EXPECT_TRUE(contains(trios, "\n1300\t1300\tC1300\t1400\t1400\tC1400\t1450\t1450\tC1450\t8\t0\t")) << trios;
    const RunResult morvanti = run_morvanti(scratch.path(), "data.csv");
    // An exit status keeps only the low eight bits, so a status of -1 is seen here as 255.
    EXPECT_EQ(morvanti.status, 255);
    EXPECT_TRUE(contains(morvanti.out, "Too many clones (more than 1000) at line 1002 !\n")) << morvanti.out;
}

TEST(ReportRun, OutputFolderBelowAFileEndsWithStatusOne) {
    ScratchDir scratch;
    write_file(scratch.path() / "data.csv", small_data);
    write_file(scratch.path() / "notes.txt", "notes\n");
    // notes.txt is a regular file, so no folder can be created below it.
    const ReportRunResult run = run_report(scratch.path(), "-o notes.txt/report data.csv");
    EXPECT_EQ(run.status, 1);
    // Only the start of the message is compared, because the reason after the last colon is not
    // fixed by this test. The next check still requires the line to be ended.
    EXPECT_TRUE(contains(run.err, "morvanti-report: cannot create output folder notes.txt/report: ")) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
    EXPECT_EQ(run.out, "");
}

TEST(ReportRun, UnwritableOutputFolderEndsWithStatusOne) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    ScratchDir scratch;
    write_file(scratch.path() / "data.csv", small_data);
    // Mode 0555 allows listing and entering a folder but not creating anything in it. In locked
    // the output folder is still to be made, so creating it fails; readonly is itself the output
    // folder, so creation is no problem and the first write fails. Each has its own message.
    std::filesystem::create_directory(scratch.path() / "locked");
    std::filesystem::create_directory(scratch.path() / "readonly");
    ::chmod((scratch.path() / "locked").c_str(), 0555);
    ::chmod((scratch.path() / "readonly").c_str(), 0555);

    const ReportRunResult inside = run_report(scratch.path(), "-o locked/report data.csv");
    EXPECT_EQ(inside.status, 1);
    EXPECT_TRUE(contains(inside.err, "morvanti-report: cannot create output folder locked/report: ")) << inside.err;
    EXPECT_EQ(inside.out, "");

    const ReportRunResult into = run_report(scratch.path(), "-o readonly data.csv");
    EXPECT_EQ(into.status, 1);
    EXPECT_EQ(into.err, "morvanti-report: cannot write into output folder readonly\n");
    // The folder can still be listed with mode 0555, so this check also covers a temporary file
    // left behind.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path() / "readonly"));
}

TEST(ReportRun, OutputFolderThatIsAFileEndsWithStatusOne) {
    ScratchDir scratch;
    write_file(scratch.path() / "data.csv", small_data);
    write_file(scratch.path() / "notes.txt", "notes\n");
    const ReportRunResult run = run_report(scratch.path(), "-o notes.txt data.csv");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "morvanti-report: output folder notes.txt is a file, not a folder\n");
    // The file given in place of a folder must keep its content; a refusal that had already
    // emptied or replaced it would show here.
    EXPECT_EQ(read_file(scratch.path() / "notes.txt"), "notes\n");
}

TEST(ReportRun, NothingIsWrittenOverTheDataFile) {
    struct Case {
        const char* data_name;
        const char* arguments;
        const char* message;
    };
    // The first two cases make the output folder the data file, once by the default name and once
    // by -o with a different spelling of the path, so comparing the two texts would not be enough.
    // The last two put the tables beside the data file, where one table has the same name as the
    // input.
    const Case cases[] = {
        // The default folder of run.report is the data file itself.
        {"run.report", "run.report",
         "morvanti-report: output folder run.report is the data file; name another with -o\n"},
        {"data.csv", "-o ./data.csv data.csv",
         "morvanti-report: output folder ./data.csv is the data file; name another with -o\n"},
        {"loci.tsv", "-o . loci.tsv", "morvanti-report: output file ./loci.tsv would replace the data file\n"},
        {"checks.tsv", "-o . checks.tsv", "morvanti-report: output file ./checks.tsv would replace the data file\n"},
    };
    for (const Case& run_case : cases) {
        ScratchDir scratch;
        write_file(scratch.path() / run_case.data_name, small_data);
        const ReportRunResult run = run_report(scratch.path(), run_case.arguments);
        EXPECT_EQ(run.status, 1) << run_case.arguments;
        EXPECT_EQ(run.err, run_case.message);
        // The status and message alone would not prove that the data survived, so the content is
        // compared as well.
        EXPECT_EQ(read_file(scratch.path() / run_case.data_name), small_data) << run_case.arguments;
    }
}

TEST(ReportRun, ReplacesOldTablesAndLeavesNoTemporaryFile) {
    ScratchDir scratch;
    write_file(scratch.path() / "data.csv", small_data);
    std::filesystem::create_directory(scratch.path() / "data.report");
    // An old table and a file that is no table stand in the folder beforehand: the first must be
    // replaced, the second left as it is. A run that emptied the folder would fail on notes.txt.
    write_file(scratch.path() / "data.report" / "pairs.tsv", "old\n");
    write_file(scratch.path() / "data.report" / "notes.txt", "mine\n");
    const ReportRunResult run = run_report(scratch.path(), "-q data.csv");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(read_file(scratch.path() / "data.report" / "pairs.tsv"), "old\n");
    EXPECT_EQ(read_file(scratch.path() / "data.report" / "notes.txt"), "mine\n");
    // A name that begins with a dot is taken as a leftover temporary file. The loop looks at every
    // entry, so it does not depend on how such a file is named after the dot.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "data.report"))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST(ReportRun, RunsInProcessAgainAndAgain) {
    ScratchDir scratch;
    // The program runs inside the test process here, whose working directory is not the scratch
    // folder, so both paths are given in full.
    const std::string data = (scratch.path() / "data.csv").string();
    const std::string folder = (scratch.path() / "tables").string();
    write_file(data, small_data);
    // The arguments are held in strings that can be modified, because argv takes pointers to
    // non-const characters. The strings must outlive both runs, as argv only points into them.
    std::string arguments[] = {"morvanti-report", "-q", "-o", folder, data};
    char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), arguments[3].data(),
                    arguments[4].data()};
    // The second run starts with whatever the first left in the process and finds the output
    // folder already filled; it must give the same result.
    for (int run = 0; run < 2; ++run) {
        ::testing::internal::CaptureStdout();
        const int status = report_run(5, argv);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0);
        EXPECT_NE(out.find("Read 2 clones with 2 loci"), std::string::npos) << out;
        EXPECT_EQ(out.find("Reading clone"), std::string::npos) << out;
        EXPECT_TRUE(std::filesystem::exists(scratch.path() / "tables" / "trios.tsv"));
    }
    // The console of the shared code is back on standard output, line by line.
    ::testing::internal::CaptureStdout();
    console().put("after the run\n");
    // An empty buffer right after a complete line shows that the line has gone out at once and is
    // not waiting for a later flush.
    EXPECT_EQ(console().size(), 0U);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "after the run\n");

    std::string bad[] = {"morvanti-report", "-k", "9", data};
    char* bad_argv[] = {bad[0].data(), bad[1].data(), bad[2].data(), bad[3].data()};
    ::testing::internal::CaptureStderr();
    // A usage error must come back as a return value. If the function ended the process instead,
    // the test program would end with it.
    EXPECT_EQ(report_run(4, bad_argv), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("--mismatches"), std::string::npos);
}

TEST(ReportRun, SummaryThatCannotBeWrittenEndsWithStatusOne) {
    ScratchDir scratch;
    write_file(scratch.path() / "data.csv", small_data);
    // Each write to /dev/full fails as on a full disk. The command is put together here because
    // standard output has to go to that device, while the message is caught in err.txt inside the
    // scratch folder.
    const std::string command = "cd " + shell_quote(scratch.path().string()) + " && " +
                                shell_quote(MORVANTI_REPORT_EXE) + " -q data.csv > /dev/full 2> err.txt";
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit status, and the exit status can be taken
    // from it only if the program ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(read_file(scratch.path() / "err.txt"),
              "morvanti-report: could not write the summary to standard output\n");
}

}  // namespace
}  // namespace morvanti::testing
