// The input checks on small data files: which findings, at which line, clone
// and locus.
#include "checks/input_checks.h"

#include "checks/data_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/data_reader.h"
#include "stats/allele_frequencies.h"
#include "support/run_program.h"

namespace morvanti {
namespace {

struct Finding {
    std::string check;
    int line;
    int clone;
    int locus;
    bool operator==(const Finding&) const = default;
};

// GoogleTest finds this operator through the namespace of Finding and uses it to print both lists
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Finding& f) {
    return out << f.check << " line " << f.line << " clone " << f.clone << " locus " << f.locus;
}

// Takes a file's text through the steps check_input relies on: write it, read it with the line
// notes kept in lines, count the allele copies, store the frequencies of each locus, then check.
std::vector<Finding> findings_of(const std::string& text) {
    testing::ScratchDir scratch;
    const auto path = (scratch.path() / "data.csv").string();
    testing::write_file(path, text);
    auto data = std::make_unique<GenotypeData>();
    DataLines lines;
    std::FILE* file = std::fopen(path.c_str(), "r");
    // The switch is state outside the reader, not an argument of it, so it is set back as soon as
    // the read returns.
    set_reading_listed(false);
    const ReadOutcome outcome = read_noted_data(file, *data, REPORT_LIMITS, lines);
    set_reading_listed(true);
    std::fclose(file);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so does not
    // compile in a function that returns a vector.
    EXPECT_EQ(outcome, ReadOutcome::ok);
    count_allele_copies(*data);
    for (int k = 0; k < data->locus_count; ++k) store_allele_frequencies(*data, k);
    std::vector<Finding> found;
    for (const InputCheck& check : check_input(*data, lines)) {
        found.push_back({check.check, check.line, check.clone, check.locus});
        // The two texts are dropped from Finding, so this is where a check without them would
        // show.
        EXPECT_FALSE(check.detail.empty()) << check.check;
        EXPECT_FALSE(check.advice.empty()) << check.check;
    }
    return found;
}

// The expected findings are compared as a vector, so their order counts as well as their content.
struct CheckCase {
    const char* name;
    std::string data;
    std::vector<Finding> expected;
};

TEST(InputChecks, FindWhatTheFilesOfMorvantiCannotTell) {
    // The comma after L2 keeps the line end out of that name. The last case leaves it off and gets
    // a finding for it.
    const std::string header = "Nr,Name,L1,,L2,\n";
    const CheckCase cases[] = {
        {"clean data", header + "1,A,100,102,200,204\n2,B,102,104,204,208\n", {}},
        {"empty row before clone lines",
         header + "1,A,100,102,200,204\n2,B,102,104,204,208\n\n3,C,100,104,200,208\n4,D,100,100,200,200\n",
         {{"data_cut_short", 4, -1, -1}}},
        {"notes after an empty row are no clone lines",
         header + "1,A,100,102,200,204\n2,B,102,104,204,208\n\nnotes,typed in May\n",
         {}},
        {"duplicate numbers, each later clone once",
         header + "7,A,100,102,200,204\n7,B,102,104,204,208\n7,C,100,104,200,208\n",
         {{"duplicate_number", 3, 1, -1}, {"duplicate_number", 4, 2, -1}}},
        {"descending heterozygote, and both orders at the locus",
         header + "1,A,102,100,200,204\n2,B,100,102,204,208\n3,C,104,102,200,200\n",
         {{"descending_heterozygote", 2, 0, 0}, {"descending_heterozygote", 4, 2, 0}, {"both_orders", 2, 0, 0}}},
        {"sizes of 0 and below, one finding per locus and size",
         header + "1,A,0,0,200,204\n2,B,100,102,-9,204\n3,C,0,102,200,204\n",
         {{"size_not_positive", 2, 0, 0}, {"size_not_positive", 3, 1, 1}}},
        {"off the ladder of repeat step 2",
         header + "1,A,100,102,200,204\n2,B,104,106,204,208\n3,C,108,109,200,208\n",
         {{"off_ladder", 4, 2, 0}}},
        {"missing shares above the limits and an untyped clone",
         header + "1,A,100,102,200,204\n2,B,102,104,,\n3,C,,,,\n4,D,100,104,200,\n5,E,100,102,200,204\n",
         {{"locus_missing", 1, -1, 0},
          {"locus_missing", 1, -1, 1},
          {"clone_missing", 3, 1, -1},
          {"clone_missing", 5, 3, -1},
          {"untyped_clone", 4, 2, -1}}},
        {"locus name that keeps the line end",
         "Nr,Name,L1,,L2\n1,A,100,102,200,204\n",
         {{"locus_name_line_end", 1, -1, 1}}},
    };
    for (const CheckCase& check_case : cases)
        EXPECT_EQ(findings_of(check_case.data), check_case.expected) << check_case.name;
}

// The name is the last field of the line "5,Bare", so it is stored with its line end, and the
// detail text must still read "(Bare)".
TEST(InputChecks, DetailsNameTheCloneWithoutItsLineEnd) {
    testing::ScratchDir scratch;
    const auto path = (scratch.path() / "data.csv").string();
    testing::write_file(path, "Nr,Name,L1,\n5,Bare\n5,A,100,102\n");
    auto data = std::make_unique<GenotypeData>();
    DataLines lines;
    std::FILE* file = std::fopen(path.c_str(), "r");
    set_reading_listed(false);
    ASSERT_EQ(read_noted_data(file, *data, REPORT_LIMITS, lines), ReadOutcome::ok);
    set_reading_listed(true);
    std::fclose(file);
    count_allele_copies(*data);
    store_allele_frequencies(*data, 0);
    const auto checks = check_input(*data, lines);
    // Fatal, since checks[0] and checks.back() are undefined on an empty vector.
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(checks[0].check, "duplicate_number");
    EXPECT_EQ(checks[0].detail, "clone number 5 is also that of clone 5 (Bare) at line 2");
    // Clone 0 has no allele fields at all, so it is untyped as well as the earlier holder of
    // number 5.
    const auto untyped = checks.back();
    EXPECT_EQ(untyped.check, "untyped_clone");
    EXPECT_EQ(untyped.clone, 0);
}

}  // namespace
}  // namespace morvanti
