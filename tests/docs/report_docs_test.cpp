// The report program's documentation against its tables: every column of
// every table it writes for the example data is described in the guide page
// and in the manual page.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/run_program.h"

namespace morvanti::testing {
namespace {

const std::filesystem::path source_dir = MORVANTI_SOURCE_DIR;

TEST(ReportDocs, EveryColumnOfEveryTableIsDescribed) {
    ScratchDir scratch;
    std::filesystem::copy_file(source_dir / "examples" / "accessions.csv", scratch.path() / "accessions.csv");
    const ReportRunResult run = run_report(scratch.path(), "-q accessions.csv");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string guide = read_file(source_dir / "docs" / "report.md");
    const std::string manual = read_file(source_dir / "docs" / "morvanti-report.1");
    const std::string readme = read_file(source_dir / "README.md");
    int tables = 0;
    for (const auto& [table, content] : files_in(scratch.path() / "accessions.report")) {
        if (!table.ends_with(".tsv")) continue;  // the report page and the pedigree are no tables
        ++tables;
        EXPECT_NE(guide.find("### " + table), std::string::npos) << table;
        EXPECT_NE(manual.find(".B " + table), std::string::npos) << table;
        EXPECT_NE(readme.find(table), std::string::npos) << table;
        std::istringstream header(content.substr(0, content.find('\n')));
        for (std::string column; std::getline(header, column, '\t');) {
            EXPECT_NE(guide.find("`" + column + "`"), std::string::npos) << table << ": " << column;
            EXPECT_NE(manual.find(column), std::string::npos) << table << ": " << column;
        }
    }
    EXPECT_EQ(tables, 12);
}

}  // namespace
}  // namespace morvanti::testing
