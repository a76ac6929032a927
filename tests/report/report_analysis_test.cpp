// The steps of the report's analysis that the tables and the page read.
#include "report/report_analysis.h"

#include <gtest/gtest.h>

#include "example_contents.h"

namespace morvanti {
namespace {

TEST(ProportionTests, RunOnTheFoldedCollectionAndAreTheSameForAnyThreadCount) {
    const auto two = testing::example_contents();  // analysed on 2 threads
    auto owned = testing::example_contents();
    ReportContents& c = owned->contents;
    c.options.threads = 7;
    // The steps after the tests are not looked at here.
    c.simulation_settings.simulations = 0;
    c.null_settings.permutations = 0;
    analyse_collection(c, false);
    const GenotypeData& folded = *c.folded.data;
    ASSERT_EQ(c.hardy_weinberg.size(), static_cast<std::size_t>(folded.locus_count));
    ASSERT_EQ(two->contents.hardy_weinberg.size(), c.hardy_weinberg.size());
    for (std::size_t k = 0; k < c.hardy_weinberg.size(); ++k) {
        const HardyWeinbergTest& test = c.hardy_weinberg[k];
        EXPECT_EQ(test.p_value, two->contents.hardy_weinberg[k].p_value) << k;
        // One genotype per synonym group: the clones of the folded collection typed there.
        EXPECT_EQ(test.genotypes, static_cast<int>(locus_genotypes(folded, static_cast<int>(k)).size()));
        EXPECT_LT(test.genotypes, c.data->clone_count);
        EXPECT_EQ(test.method, HardyWeinbergMethod::monte_carlo);
    }
    // Another seed, other draws.
    c.null_settings.seed = 2;
    analyse_collection(c, false);
    int differing = 0;
    for (std::size_t k = 0; k < c.hardy_weinberg.size(); ++k)
        differing += c.hardy_weinberg[k].p_value != two->contents.hardy_weinberg[k].p_value ? 1 : 0;
    EXPECT_GT(differing, 0);
}

}  // namespace
}  // namespace morvanti
