/*
 * Tests the way from a data file's text to coded clone records, first for single clone lines, then
 * for whole files. parse_clone_line turns one line into a CloneRecord or says why it cannot.
 * read_data_file takes the loci from the header, parses and lists the clones until an empty line
 * or the end, and codes the alleles last. The order shows in the messages: a clone limit or a bad
 * line stops the run while it reads, but too many alleles are reported after the last clone is
 * listed. Most file tests go through read_text, which also captures the printed text.
 */
#include "data/data_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "format/console.h"

namespace morvanti {
namespace {

constexpr int M = MISSING_ALLELE;

// What one line must give. In these cases a pair counts as typed when both its columns are there
// and at least one value is above 0. A pair with both columns but no such value sets incomplete to
// 1 and puts a star after the name.
struct ParsedClone {
    std::string line;
    std::int32_t number;
    std::string name;
    std::vector<AllelePair> pairs;  // the first pairs; the rest must be missing
    std::int32_t typed_loci;
    std::int32_t incomplete;
};

TEST(CloneLine, FieldsBecomeNumberNameAndAllelePairs) {
    // A number is read as far as it goes: "-3 pots" gives -3 and "12x" gives 12. Text without one
    // gives 0 as a clone number but a missing allele in an allele column. A name that is the last
    // field keeps its line end, as in "Only\n".
    const std::vector<ParsedClone> cases = {
        {"1,A,120,124,130,130\n", 1, "A", {{120, 124}, {130, 130}}, 2, 0},
        {"5,Only\n", 5, "Only\n", {}, 0, 0},
        {",\n", 0, "\n", {}, 0, 0},
        // A lone last allele keeps its place but is not counted.
        {"1,A,120,124,130\n", 1, "A", {{120, 124}, {130, M}}, 1, 0},
        // The line end after a final comma is one more field, with no number.
        {"1,A,120,124,\n", 1, "A", {{120, 124}, {M, M}}, 1, 0},
        {"1,A,,,\n", 1, "A*", {{M, M}, {M, M}}, 0, 1},
        {"1,A,0,0\n", 1, "A*", {{0, 0}}, 0, 1},
        {"1,A,0,-3\n", 1, "A*", {{0, -3}}, 0, 1},
        {"1,A,-5,124\n", 1, "A", {{-5, 124}}, 1, 0},
        {"x, A ,  120 ,abc\n", 0, " A ", {{120, M}}, 1, 0},
        {"7,B,120,124\n", 7, "B", {{120, 124}}, 1, 0},
        {"-3 pots,C, ,12x", -3, "C", {{M, 12}}, 1, 0},
        {"1,D,5,6,,,7,8", 1, "D*", {{5, 6}, {M, M}, {7, 8}}, 2, 1},
    };
    for (const ParsedClone& c : cases) {
        CloneRecord clone;
        ASSERT_EQ(parse_clone_line(c.line, clone), CloneLine::clone) << c.line;
        EXPECT_EQ(clone.number, c.number) << c.line;
        EXPECT_EQ(clone.name, c.name) << c.line;
        EXPECT_EQ(clone.typed_loci, c.typed_loci) << c.line;
        EXPECT_EQ(clone.incomplete, c.incomplete) << c.line;
        // Goes over the whole table and not just the expected pairs, so a value stored at a wrong
        // position is noticed too.
        for (std::size_t k = 0; k < MAX_LOCI; ++k) {
            const AllelePair expected = k < c.pairs.size() ? c.pairs[k] : AllelePair{M, M};
            EXPECT_EQ(clone.alleles[k].first, expected.first) << c.line << " pair " << k;
            EXPECT_EQ(clone.alleles[k].second, expected.second) << c.line << " pair " << k;
        }
    }
}

TEST(CloneLine, EmptyOrMissingNameEndsTheData) {
    // A name is missing when the line has no comma and empty when two commas meet. The line ",\n"
    // is different: its name is the line end, so the test above takes it as a clone.
    for (const char* line : {"\n", "", "12\n", ",,120,124\n", "3,,120,124\n"}) {
        CloneRecord clone;
        // Set beforehand to show that a line that ends the data leaves the caller's record alone.
        clone.name = "untouched";
        EXPECT_EQ(parse_clone_line(line, clone), CloneLine::end_of_data) << line;
        EXPECT_EQ(clone.name, "untouched");
    }
}

// Builds a clone line with the given number of full pairs; tail goes in before the line end and
// starts with its own comma.
std::string pairs_line(int pairs, const std::string& tail) {
    std::string line = "1,Wide";
    for (int k = 0; k < pairs; ++k) line += ",100,102";
    return line + tail + "\n";
}

TEST(CloneLine, NumbersThatDoNotFitOrAlleleColumnsBeyondTheTableStopTheRun) {
    CloneRecord clone;
    // One above the largest 32-bit value, and in the next line one below the smallest.
    EXPECT_EQ(parse_clone_line("2147483648,A,1,2\n", clone), CloneLine::number_out_of_range);
    EXPECT_EQ(parse_clone_line("1,A,1,-2147483649\n", clone), CloneLine::number_out_of_range);
    // MAX_LOCI pairs fill the table, so the 5 is a number in the first column beyond it. The next
    // line has columns there too, but they are empty or hold no number, and they are let pass.
    EXPECT_EQ(parse_clone_line(pairs_line(MAX_LOCI, ",5"), clone), CloneLine::too_many_allele_columns);
    EXPECT_EQ(parse_clone_line(pairs_line(MAX_LOCI, ",,x, "), clone), CloneLine::clone);
    EXPECT_EQ(clone.typed_loci, MAX_LOCI);
    EXPECT_EQ(parse_clone_line(pairs_line(MAX_LOCI, ""), clone), CloneLine::clone);
}

// Runs the reader on a file with the given content; gives what it printed.
struct ReadRun {
    ReadOutcome outcome;
    std::string printed;
};

// Sends the content through a temporary file and the reader, with standard output captured
// meanwhile. Limits left out mean MORVANTI_LIMITS.
ReadRun read_text(const std::string& content, GenotypeData& data, const ReadLimits& limits = MORVANTI_LIMITS) {
    std::FILE* file = std::tmpfile();
    // Written by length, so that a NUL byte inside the content reaches the file.
    std::fwrite(content.data(), 1, content.size(), file);
    std::rewind(file);
    ::testing::internal::CaptureStdout();
    const ReadOutcome outcome = read_data_file(file, data, limits);
    // The console keeps its own buffer. Text not flushed before the capture ends would be absent
    // from printed.
    console().flush();
    std::fclose(file);
    return {outcome, ::testing::internal::GetCapturedStdout()};
}

TEST(DataFile, HeaderNamesTheLociAndEachCloneIsReported) {
    auto data = std::make_unique<GenotypeData>();
    const ReadRun run = read_text("Nr,Name,Loc1,,Loc2\n1,A1,120,124,8,8\n2,A2,,,9,8\n", *data);
    EXPECT_EQ(run.outcome, ReadOutcome::ok);
    // The blank line comes from the name "Loc2\n", which brings its own line end. The second clone
    // is listed as A2, although its stored name gets a star for the empty pair.
    EXPECT_EQ(run.printed, "Locus 1 : Loc1\nLocus 2 : Loc2\n\nReading clone : A1\nReading clone : A2\n");
    EXPECT_EQ(data->locus_count, 2);
    EXPECT_EQ(data->loci[1].name, "Loc2\n");
    EXPECT_EQ(data->clone_count, 2);
    EXPECT_EQ(data->clones[1].name, "A2*");
}

TEST(DataFile, HeaderVariants) {
    struct Case {
        std::string header;
        std::vector<std::string> names;
    };
    // Names stand in every second field from the third on, and the first empty one ends the list:
    // "L1,,,L3" gives L1 alone. In "L1,,\n" the line end falls in a name field and becomes a
    // locus, while in "L1,\n" it falls in the column beside L1 and is ignored.
    const std::vector<Case> cases = {
        {"Nr,Name,L1,,\n", {"L1", "\n"}},
        {"Nr,Name,L1,\n", {"L1"}},
        {"Nr,Name,L1,,,L3\n", {"L1"}},
        {"Nr,Name\n", {}},
        {"Nr,Name,L1,x,L2,y\r\n", {"L1", "L2"}},
        {"Nr,Name,L1,x,L2\r\n", {"L1", "L2\n"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        auto data = std::make_unique<GenotypeData>();
        read_text(c.header, *data);
        // Fatal, because the loop below indexes by the expected number of names.
        ASSERT_EQ(data->locus_count, static_cast<int>(c.names.size())) << c.header;
        for (std::size_t k = 0; k < c.names.size(); ++k) EXPECT_EQ(data->loci[k].name, c.names[k]) << c.header;
    }
}

TEST(DataFile, HeaderStopsAtFiftyLoci) {
    std::string header = "Nr,Name";
    // Each name is followed by a comma for its second column, which puts the next name two fields
    // on.
    for (int k = 1; k <= 60; ++k) header += ",L" + std::to_string(k) + ",";
    auto data = std::make_unique<GenotypeData>();
    read_text(header + "\n", *data);
    EXPECT_EQ(data->locus_count, MAX_LOCI);
    EXPECT_EQ(data->loci[49].name, "L50");
}

// Clone B after the empty line is not read, and the outcome is still ok.
TEST(DataFile, EmptyLineEndsTheData) {
    auto data = std::make_unique<GenotypeData>();
    const ReadRun run = read_text("Nr,Name,L1,\n1,A,120,124\n\n2,B,120,124\n", *data);
    EXPECT_EQ(run.outcome, ReadOutcome::ok);
    EXPECT_EQ(data->clone_count, 1);
}

TEST(DataFile, CarriageReturnBeforeLineFeedIsDropped) {
    auto data = std::make_unique<GenotypeData>();
    read_text("Nr,Name,L1,\r\n1,A\r\n2,B,120,124\r\n", *data);
    // The carriage return is gone but the line feed stays, since the name is the last field of its
    // line.
    EXPECT_EQ(data->clones[0].name, "A\n");
    EXPECT_EQ(data->clones[1].alleles[0].first, 0);  // coded: 120 and 124 are the sizes
    EXPECT_EQ(data->clones[1].alleles[0].second, 1);
}

TEST(DataFile, LongLinesAreReadWhole) {
    // The name, and the 3000 spaces in the header, must come through without being cut or split
    // into further lines.
    std::string name(5000, 'n');
    std::string header = "Nr,Name,L1,";
    auto data = std::make_unique<GenotypeData>();
    read_text(header + std::string(3000, ' ') + "\n1," + name + ",120,124\n2,B,120,124\n", *data);
    EXPECT_EQ(data->clone_count, 2);
    EXPECT_EQ(data->clones[0].name, name);
}

// Clone i stands on line i + 1, after the header. All clones share the sizes 100 and 102, so the
// allele limit plays no part.
std::string clone_lines(int count) {
    std::string text = "Nr,Name,L1,\n";
    for (int i = 1; i <= count; ++i) text += std::to_string(i) + ",C" + std::to_string(i) + ",100,102\n";
    return text;
}

TEST(DataFile, ThousandClonesFitAndOneMoreStopsTheRun) {
    auto data = std::make_unique<GenotypeData>();
    // The clone after the empty line would be number 1001, but the data has ended by then and it
    // does not count against the limit.
    EXPECT_EQ(read_text(clone_lines(MAX_CLONES) + "\n5,Extra,1,2\n", *data).outcome, ReadOutcome::ok);
    EXPECT_EQ(data->clone_count, MAX_CLONES);

    data = std::make_unique<GenotypeData>();
    const ReadRun run = read_text(clone_lines(MAX_CLONES + 1), *data);
    EXPECT_EQ(run.outcome, ReadOutcome::stopped);
    const std::string tail = "Reading clone : C1000\nToo many clones (more than 1000) at line 1002 !\n";
    EXPECT_EQ(run.printed.substr(run.printed.size() - tail.size()), tail);
}

TEST(DataFile, LineProblemsAreReportedWithTheirLineNumber) {
    auto data = std::make_unique<GenotypeData>();
    // 3000000000 is above the largest 32-bit value, 2147483647. The line is refused before its
    // clone is listed, so B does not appear in the output.
    ReadRun run = read_text("Nr,Name,L1,\n1,A,1,2\n2,B,1,3000000000\n", *data);
    EXPECT_EQ(run.outcome, ReadOutcome::stopped);
    EXPECT_EQ(run.printed, "Locus 1 : L1\nReading clone : A\nNumber out of range at line 3 !\n");

    data = std::make_unique<GenotypeData>();
    // The column right after the last pair is empty and the one after it holds 7; that number is
    // what stops the run.
    run = read_text("Nr,Name,L1,\n" + pairs_line(MAX_LOCI, ",,7"), *data);
    EXPECT_EQ(run.outcome, ReadOutcome::stopped);
    EXPECT_EQ(run.printed, "Locus 1 : L1\nToo many allele columns at line 2 !\n");
}

TEST(DataFile, SixtyOneSizesAtALocusStopTheRun) {
    std::string text = "Nr,Name,L1,,L2,\n";
    // Each clone brings two new sizes, from 100 and 101 up to 158 and 159, which makes exactly 60
    // at L1.
    for (int i = 0; i < 30; ++i)
        text += "1,C," + std::to_string(100 + 2 * i) + "," + std::to_string(101 + 2 * i) + ",1,2\n";
    auto data = std::make_unique<GenotypeData>();
    EXPECT_EQ(read_text(text, *data).outcome, ReadOutcome::ok);
    EXPECT_EQ(data->loci[0].allele_count, MAX_ALLELES);

    data = std::make_unique<GenotypeData>();
    // Sizes 1 and 2 are new at L1 and take it past 60. At L2 the clone brings the total to 4, so
    // the message must name L1.
    const ReadRun run = read_text(text + "1,D,1,2,3,4\n", *data);
    EXPECT_EQ(run.outcome, ReadOutcome::stopped);
    const std::string tail = "Reading clone : D\nToo many alleles (more than 60) at locus L1 !\n";
    EXPECT_EQ(run.printed.substr(run.printed.size() - tail.size()), tail);
}

// 1500 clones, and 255 distinct sizes at locus L2 (sizes 1 to 255 over the
// first clones, then repeated).
std::string collection_file() {
    std::string text = "Nr,Name,L1,,L2,\n";
    for (int i = 1; i <= 1500; ++i) {
        // Clone 1 gets size 1, clone 255 gets 255, and clone 256 starts again at 1. Both alleles
        // are the same size, so a clone adds at most one size to L2.
        const int size = 1 + (i - 1) % 255;
        text += std::to_string(i) + ",C" + std::to_string(i) + ",100,102," + std::to_string(size) + "," +
                std::to_string(size) + "\n";
    }
    return text;
}

TEST(ReadLimits, TheReportReadsBeyondTheLimitsOfMorvanti) {
    auto data = std::make_unique<GenotypeData>();
    const ReadRun run = read_text(collection_file(), *data, REPORT_LIMITS);
    ASSERT_EQ(run.outcome, ReadOutcome::ok);
    ASSERT_EQ(data->clone_count, 1500);
    // The clone table has to grow beyond MAX_CLONES for this file, which the stopped run in the
    // next test does not make it do.
    ASSERT_GE(data->clones.size(), 1500u);
    EXPECT_EQ(data->clones[1499].name, "C1500");
    EXPECT_EQ(data->clones[1499].number, 1500);
    const LocusTable& wide = data->loci[1];
    ASSERT_EQ(wide.allele_count, ALLELE_CAPACITY);
    // All sizes from 1 to 255 occur, so the size at index i is i + 1.
    EXPECT_EQ(wide.allele_sizes[0], 1);
    EXPECT_EQ(wide.allele_sizes[254], 255);
    // Clone 1500 carries size 1 + 1499 % 255 = 225, index 224.
    EXPECT_EQ(data->clones[1499].alleles[1].first, 224);
    EXPECT_EQ(data->clones[1499].alleles[1].second, 224);
    const std::string tail = "Reading clone : C1500\n";
    EXPECT_EQ(run.printed.substr(run.printed.size() - tail.size()), tail);
}

TEST(ReadLimits, MorvantiStopsOnTheSameFileWithItsMessages) {
    auto data = std::make_unique<GenotypeData>();
    // The file breaks both limits. The clone limit is reported, because the alleles are not
    // counted until the lines have been read.
    ReadRun run = read_text(collection_file(), *data, MORVANTI_LIMITS);
    EXPECT_EQ(run.outcome, ReadOutcome::stopped);
    std::string tail = "Reading clone : C1000\nToo many clones (more than 1000) at line 1002 !\n";
    EXPECT_EQ(run.printed.substr(run.printed.size() - tail.size()), tail);
    EXPECT_EQ(data->clones.size(), static_cast<std::size_t>(MAX_CLONES));

    // Within 1000 clones the 61st size at L2 stops the reading.
    const std::string text = collection_file();
    std::size_t end = 0;
    // Runs 1001 times, for the header and 1000 clones, each time moving end just past the next
    // line feed. The cut therefore falls right after clone 1000.
    for (int line = 0; line <= 1000; ++line) end = text.find('\n', end) + 1;
    data = std::make_unique<GenotypeData>();
    run = read_text(text.substr(0, end), *data, MORVANTI_LIMITS);
    EXPECT_EQ(run.outcome, ReadOutcome::stopped);
    // The 61st size already occurs at clone 61, yet the listing runs to C1000 before the message.
    tail = "Reading clone : C1000\nToo many alleles (more than 60) at locus L2 !\n";
    EXPECT_EQ(run.printed.substr(run.printed.size() - tail.size()), tail);
}

TEST(ReadLimits, LimitsOfAnyReadingNameThemselvesInTheirMessages) {
    auto data = std::make_unique<GenotypeData>();
    ReadRun run = read_text(clone_lines(3), *data, ReadLimits{2, MAX_ALLELES});
    EXPECT_EQ(run.outcome, ReadOutcome::stopped);
    EXPECT_EQ(run.printed,
              "Locus 1 : L1\nReading clone : C1\nReading clone : C2\nToo many clones (more than 2) at line 4 !\n");

    data = std::make_unique<GenotypeData>();
    // The sizes are 100, 102 and 104, one more than the two allowed; the second 100 adds nothing.
    run = read_text("Nr,Name,L1,\n1,A,100,102\n2,B,104,100\n", *data, ReadLimits{MAX_CLONES, 2});
    EXPECT_EQ(run.outcome, ReadOutcome::stopped);
    EXPECT_EQ(run.printed.substr(run.printed.find("Too")), "Too many alleles (more than 2) at locus L1 !\n");

    // 256 sizes go beyond the tables' room, whatever the limit asks for.
    std::string text = "Nr,Name,L1,\n";
    // Clone i brings 2i and 2i + 1, so the sizes run from 0 to 255. Size 0 counts, which makes
    // 256.
    for (int i = 0; i < 128; ++i) text += "1,C," + std::to_string(2 * i) + "," + std::to_string(2 * i + 1) + "\n";
    // A limit of 1000 gives the same message with 255: the number named is the smaller of the
    // limit and the room in the tables.
    for (const ReadLimits& limits : {REPORT_LIMITS, ReadLimits{MAX_CLONES, 1000}}) {
        data = std::make_unique<GenotypeData>();
        run = read_text(text, *data, limits);
        EXPECT_EQ(run.outcome, ReadOutcome::stopped);
        EXPECT_EQ(run.printed.substr(run.printed.find("Too")), "Too many alleles (more than 255) at locus L1 !\n");
    }
}

TEST(DataFile, NulByteEndsTheTextOfItsLine) {
    auto data = std::make_unique<GenotypeData>();
    const char text[] = "Nr,Name,L1,\n1,A\0B,1,2\n2,C,1,2\n";
    // sizeof also counts the NUL that closes the literal, hence the - 1. Giving the length keeps
    // the NUL inside the text, where a plain conversion to a string would stop.
    read_text(std::string(text, sizeof text - 1), *data);
    EXPECT_EQ(data->clone_count, 2);
    EXPECT_EQ(data->clones[0].name, "A");
    // The allele fields stood behind the NUL and are lost with the B. Clone 2 is still read, so
    // the loss ends with the line.
    EXPECT_EQ(data->clones[0].typed_loci, 0);
}

TEST(DataFile, DirectoryIsUnreadable) {
    // On Linux a directory can be opened for reading and fails at the first read, which gives an
    // open stream with a read error. Where fopen refuses it, the test is skipped.
    std::FILE* dir = std::fopen("/", "r");
    if (dir == nullptr) GTEST_SKIP() << "this host does not open directories as files";
    auto data = std::make_unique<GenotypeData>();
    // A read error must not be taken for the end of an empty file, which would count as ok.
    EXPECT_EQ(read_data_file(dir, *data, MORVANTI_LIMITS), ReadOutcome::unreadable);
    std::fclose(dir);
}

}  // namespace
}  // namespace morvanti
