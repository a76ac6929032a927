#include "relations/trio_matches.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "data/allele_coding.h"
#include "reference_trio_matches.h"
#include "stats/allele_frequencies.h"

namespace morvanti {
namespace {

constexpr std::int32_t M = MISSING_ALLELE;

struct Shape {
    const char* what;
    int seeds;
    int min_clones;  // at least 3
    int max_clones;
    int max_loci;    // locus_count is 0 up to this
    int sizes;       // distinct allele sizes at a locus
};

// A random data set with few sizes, so that near trios are common: missing
// alleles, other negative values, extra pairs beyond the loci, copies of
// earlier clones with a change or two, and clones that lack most alleles (so
// that some pairs of parents are tried with every offspring).
std::unique_ptr<GenotypeData> random_data(std::mt19937& random, const Shape& shape) {
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = below(shape.max_loci + 1);
    data->clone_count = shape.min_clones + below(shape.max_clones - shape.min_clones + 1);
    for (std::size_t k = 0; k < static_cast<std::size_t>(data->locus_count); ++k)
        data->loci[k].name = "L" + std::to_string(k + 1);
    const std::size_t pairs = static_cast<std::size_t>(data->locus_count) + static_cast<std::size_t>(below(3));
    for (std::size_t c = 0; c < static_cast<std::size_t>(data->clone_count); ++c) {
        CloneRecord& clone = data->clones[c];
        clone.name = "C" + std::to_string(c + 1);
        clone.number = static_cast<int>(c) + 1;
        const int kind = below(10);
        const bool gappy = kind == 1;
        if (kind == 0 && c > 0) {
            clone.alleles = data->clones[static_cast<std::size_t>(below(static_cast<int>(c)))].alleles;
            clone.alleles[static_cast<std::size_t>(below(static_cast<int>(pairs) + 1))].first =
                100 + 2 * below(shape.sizes);
        } else {
            for (std::size_t k = 0; k < pairs; ++k) {
                for (std::int32_t* allele : {&clone.alleles[k].first, &clone.alleles[k].second}) {
                    const int roll = below(20);
                    *allele = (roll == 0 || (gappy && roll < 15)) ? M
                              : roll == 1                         ? -5 - 2 * below(2)
                                                                  : 100 + 2 * below(shape.sizes);
                }
            }
        }
        for (std::size_t k = 0; k < pairs; ++k)
            if (clone.alleles[k].first > 0 || clone.alleles[k].second > 0) ++clone.typed_loci;
    }
    code_alleles(*data);
    count_allele_copies(*data);
    for (int k = 0; k < data->locus_count; ++k) store_allele_frequencies(*data, k);
    return data;
}

auto fields(const TrioMatch& m) { return std::tie(m.parent1, m.parent2, m.offspring, m.compared, m.failing); }

TEST(TrioMatches, AgreeWithThePlainLoopsOnRandomData) {
    const Shape shapes[] = {
        {"small data sets", 150, 3, 30, 8, 3},
        {"more sizes", 40, 3, 40, 12, 6},
        // More than one word of clones, and several stretches per parent.
        {"larger data sets", 6, 65, 130, 10, 4},
    };
    std::mt19937 random(2024);
    int matches = 0;
    int failing = 0;
    for (const Shape& shape : shapes) {
        for (int seed = 0; seed < shape.seeds; ++seed) {
            const auto data = random_data(random, shape);
            RelationOptions options;
            options.mismatches = static_cast<int>(random() % 4);
            options.min_loci = static_cast<int>(random() % 6) - 1;
            options.threads = 1 + static_cast<int>(random() % 8);
            const auto expected = reference::find_trio_matches(*data, options);
            const auto actual = find_trio_matches(*data, options);
            ASSERT_EQ(actual.size(), expected.size())
                << shape.what << " " << seed << ": K " << options.mismatches << ", M " << options.min_loci;
            for (std::size_t m = 0; m < expected.size(); ++m) {
                ASSERT_EQ(fields(actual[m]), fields(expected[m])) << shape.what << " " << seed << ", match " << m;
                failing += expected[m].failing != 0;
            }
            matches += static_cast<int>(expected.size());
        }
    }
    // The data sets must reach trios that pass and trios that fail somewhere.
    EXPECT_GT(failing, 0);
    EXPECT_GT(matches, failing);
}

TEST(TrioMatches, SameMatchesOnEveryThreadCountAndHeldLimitAndAfterAThreadRunsOutOfMemory) {
    std::mt19937 random(7);
    const auto data = random_data(random, {"larger", 1, 90, 100, 8, 3});
    RelationOptions options;
    options.mismatches = 2;
    const auto expected = reference::find_trio_matches(*data, options);
    ASSERT_GT(expected.size(), 1000u);
    for (const int threads : {1, 2, 3, 8}) {
        for (const std::size_t held_limit : {std::size_t{1}, OrderedRunSettings::DEFAULT_HELD_LIMIT}) {
            const InjectedFailure failure = threads > 1 ? InjectedFailure::out_of_memory : InjectedFailure::none;
            const auto actual = find_trio_matches(*data, options, {threads, held_limit, failure, 5});
            ASSERT_EQ(actual.size(), expected.size()) << threads << " threads, held limit " << held_limit;
            for (std::size_t m = 0; m < expected.size(); ++m)
                ASSERT_EQ(fields(actual[m]), fields(expected[m])) << threads << " threads, match " << m;
        }
        EXPECT_THROW(find_trio_matches(*data, options, {threads, 1, InjectedFailure::error, 3}), InjectedError);
    }
}

TEST(TrioMatches, FewerThanThreeClonesOrANegativeToleranceGiveNone) {
    std::mt19937 random(3);
    auto data = random_data(random, {"small", 1, 10, 10, 3, 2});
    RelationOptions options;
    options.mismatches = -1;
    EXPECT_TRUE(find_trio_matches(*data, options).empty());
    data->clone_count = 2;
    options.mismatches = 3;
    EXPECT_TRUE(find_trio_matches(*data, options).empty());
}

}  // namespace
}  // namespace morvanti
