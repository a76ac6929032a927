/*
 * Each test fills a GenotypeData by hand, runs write_statistics over it through one shared helper,
 * and checks the written file, the captured standard output and the counts and frequencies left in
 * the locus tables. Allele values in the clones are 0-based indexes into the tables of their
 * locus.
 */
#include "stats/statistics_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "format/console.h"
#include "support/run_program.h"

namespace morvanti {
namespace {

using testing::read_file;
using testing::ScratchDir;

// Writes the statistics of `data` into a file and returns the file and what
// went to standard output meanwhile.
std::pair<std::string, std::string> statistics_of(GenotypeData& data) {
    ScratchDir dir;
    const auto path = dir.path() / "data.stat";
    ::testing::internal::CaptureStdout();
    {
        OutputFile file;
        EXPECT_TRUE(file.create(path.string()));
        write_statistics(data, file);
        EXPECT_TRUE(file.close());
    }
    // Text still buffered in the console has to reach standard output before the capture ends, or
    // `out` would lack it.
    console().flush();
    std::string out = ::testing::internal::GetCapturedStdout();
    // The file is read while the return value is built, before `dir` is destroyed and deletes it.
    return {read_file(path), out};
}

TEST(StatisticsReport, AlleleIndexOutsideTheLocusTableIsReportedAsBug) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = 1;
    data->clone_count = 3;
    LocusTable& locus = data->loci[0];
    locus.name = "L1";
    locus.allele_count = 2;
    locus.allele_sizes[0] = 100;
    locus.allele_sizes[1] = 110;
    // Index 2 still has a slot in the tables, 75 has none.
    data->clones[0].alleles[0] = {0, 2};
    data->clones[1].alleles[0] = {75, 1};
    data->clones[2].alleles[0] = {1, MISSING_ALLELE};
    // Locus 1 lies beyond locus_count, so these marker values must survive the run.
    data->loci[1].copy_counts.fill(-7);
    data->loci[1].gene_count = -7;

    const auto [file, out] = statistics_of(*data);

    EXPECT_EQ(out, "bug!\nbug!\n");
    EXPECT_EQ(locus.copy_counts[0], 1);
    EXPECT_EQ(locus.copy_counts[1], 2);
    EXPECT_EQ(locus.copy_counts[2], 1);
    for (std::size_t j = 3; j < MAX_ALLELES; ++j) EXPECT_EQ(locus.copy_counts[j], 0) << j;
    // Counted are 0, 2, 1 and 1, but not 75 or the missing allele. Allele 1 thus gets 2/4 = 0.5,
    // and the two listed frequencies add up to only 0.75.
    EXPECT_EQ(locus.gene_count, 4);
    for (std::size_t j = 2; j < MAX_ALLELES; ++j) EXPECT_EQ(locus.frequencies[j], 0.0) << j;
    EXPECT_EQ(data->loci[1].copy_counts[0], -7);
    EXPECT_EQ(data->loci[1].gene_count, -7);
    // The file is written as usual, over the alleles of the table.
    EXPECT_NE(file.find("Number of Alleles : 2\n                        100     110 \n"
                        "Allele Frequency      0.25000 0.50000 \n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("\nsum   4\n"), std::string::npos) << file;
}

TEST(StatisticsReport, FillsCountsAndFrequenciesOfEveryLocus) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = 2;
    data->clone_count = 2;
    for (LocusTable& locus : data->loci) locus.allele_count = 0;
    data->loci[0].allele_count = 2;
    data->loci[1].allele_count = 1;
    data->clones[0].alleles[0] = {0, 1};
    data->clones[1].alleles[0] = {1, 1};
    data->clones[0].alleles[1] = {0, MISSING_ALLELE};

    const auto [file, out] = statistics_of(*data);

    EXPECT_EQ(out, "");
    EXPECT_EQ(data->loci[0].gene_count, 4);
    EXPECT_EQ(data->loci[0].frequencies[0], 0.25);
    EXPECT_EQ(data->loci[0].frequencies[1], 0.75);
    // Clone 0 has one allele here and clone 1 was given none, so the frequency is 1/1.
    EXPECT_EQ(data->loci[1].gene_count, 1);
    EXPECT_EQ(data->loci[1].copy_counts[0], 1);
    EXPECT_EQ(data->loci[1].frequencies[0], 1.0);
}

}  // namespace
}  // namespace morvanti
