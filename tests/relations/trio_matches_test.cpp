/*
 * Runs the trio search against reference::find_trio_matches, the plain loops, and requires the
 * same parents, offspring, compared count and failing count for each match. random_data and
 * collection build the inputs from a seeded generator. fields turns a match into a comparable
 * tuple, which serves both the equality checks and the one sort. The tests vary tolerance, thread
 * count, held limit, sparse limit and mask form, none of which but the tolerance may change the
 * list. Most also demand a minimum of matches, so that two empty lists cannot pass for agreement.
 */
#include "relations/trio_matches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "data/allele_coding.h"
#include "parentage/trio_tables.h"
#include "reference_trio_matches.h"
#include "stats/allele_frequencies.h"

namespace morvanti {
namespace {

constexpr std::int32_t M = MISSING_ALLELE;

// random_data reads just the last four members; what and seeds serve the loops of the tests, so a
// shape written inline for a single data set can hold anything there.
struct Shape {
    const char* what;
    int seeds;
    int min_clones;  // at least 3
    int max_clones;
    int max_loci;  // locus_count is 0 up to this
    int sizes;     // distinct allele sizes at a locus
};

// A random data set with few sizes, so that near trios are common: missing
// alleles, other negative values, extra pairs beyond the loci, copies of
// earlier clones with a change or two, and clones that lack most alleles (so
// that some pairs of parents are tried with every offspring).
std::unique_ptr<GenotypeData> random_data(std::mt19937& random, const Shape& shape) {
    // Gives 0 to n - 1, and n must be at least 1, since 0 would divide by zero. Taking the raw
    // generator output modulo n keeps the data the same with every standard library, which the
    // standard distributions do not promise.
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = below(shape.max_loci + 1);
    // Both ends are included: 3 and 30 give 3 + below(28), so 3 to 30. The clones are written
    // below without resizing the container, so max_clones must stay within the size it has from
    // the start.
    data->clone_count = shape.min_clones + below(shape.max_clones - shape.min_clones + 1);
    for (std::size_t k = 0; k < static_cast<std::size_t>(data->locus_count); ++k)
        data->loci[k].name = "L" + std::to_string(k + 1);
    // Up to two pairs past locus_count get alleles as well, data that the search has to ignore.
    const std::size_t pairs = static_cast<std::size_t>(data->locus_count) + static_cast<std::size_t>(below(3));
    for (std::size_t c = 0; c < static_cast<std::size_t>(data->clone_count); ++c) {
        CloneRecord& clone = data->clones[c];
        clone.name = "C" + std::to_string(c + 1);
        clone.number = static_cast<int>(c) + 1;
        const int kind = below(10);
        const bool gappy = kind == 1;
        // The first clone has nothing to copy, and below(0) would divide by zero, so it falls
        // through to fresh alleles.
        if (kind == 0 && c > 0) {
            clone.alleles = data->clones[static_cast<std::size_t>(below(static_cast<int>(c)))].alleles;
            // The index runs from 0 to pairs, one past the pairs filled below. When it hits that
            // last one, the copy agrees with its source in every filled pair. A copy of a copy
            // gathers changes, and alleles needs room for pairs + 1 entries.
            clone.alleles[static_cast<std::size_t>(below(static_cast<int>(pairs) + 1))].first =
                100 + 2 * below(shape.sizes);
        } else {
            for (std::size_t k = 0; k < pairs; ++k) {
                for (std::int32_t* allele : {&clone.alleles[k].first, &clone.alleles[k].second}) {
                    // Of 20 rolls, 0 gives a missing allele, 1 gives -5 or -7, and the rest give a
                    // size: with three sizes 100, 102 or 104. A gappy clone loses its allele on
                    // rolls 0 to 14, three times in four, and so gets no -5 or -7.
                    const int roll = below(20);
                    *allele = (roll == 0 || (gappy && roll < 15)) ? M
                              : roll == 1                         ? -5 - 2 * below(2)
                                                                  : 100 + 2 * below(shape.sizes);
                }
            }
        }
        // Counted after both branches, because a copy takes over the alleles but not the count.
        // One positive allele is enough for a pair to count, and the pairs beyond locus_count are
        // included.
        for (std::size_t k = 0; k < pairs; ++k)
            if (clone.alleles[k].first > 0 || clone.alleles[k].second > 0) ++clone.typed_loci;
    }
    code_alleles(*data);
    count_allele_copies(*data);
    for (int k = 0; k < data->locus_count; ++k) store_allele_frequencies(*data, k);
    return data;
}

// The tuple holds references into m, so it must not outlive the match. Its order, parent1,
// parent2, offspring and then the two counts, is also the sort order used for the unordered
// search.
auto fields(const TrioMatch& m) { return std::tie(m.parent1, m.parent2, m.offspring, m.compared, m.failing); }

// Fails at the first difference, saying where.
void expect_same_matches(const std::vector<TrioMatch>& actual, const std::vector<TrioMatch>& expected,
                         const std::string& where) {
    // A failed ASSERT leaves just this helper, not the test, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. Comparing the sizes first keeps actual[m] in range in the loop.
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (std::size_t m = 0; m < expected.size(); ++m)
        ASSERT_EQ(fields(actual[m]), fields(expected[m])) << where << ", match " << m;
}

TEST(TrioMatches, AgreeWithThePlainLoopsOnRandomData) {
    const Shape shapes[] = {
        {"small data sets", 150, 3, 30, 8, 3},
        {"more sizes", 40, 3, 40, 12, 6},
        // More than one word of clones, and several stretches per parent.
        {"larger data sets", 6, 65, 130, 10, 4},
    };
    // One generator feeds all data sets and options in turn, so changing a shape or adding a draw
    // changes every data set after it.
    std::mt19937 random(2024);
    int matches = 0;
    int failing = 0;
    for (const Shape& shape : shapes) {
        for (int seed = 0; seed < shape.seeds; ++seed) {
            const auto data = random_data(random, shape);
            RelationOptions options;
            // Tolerances run from 0 to 3, min_loci from -1 to 4 and threads from 1 to 8, so a
            // negative minimum is covered too.
            options.mismatches = static_cast<int>(random() % 4);
            options.min_loci = static_cast<int>(random() % 6) - 1;
            options.threads = 1 + static_cast<int>(random() % 8);
            const auto expected = reference::find_trio_matches(*data, options);
            const auto actual = find_trio_matches(*data, options);
            ASSERT_EQ(actual.size(), expected.size())
                << shape.what << " " << seed << ": K " << options.mismatches << ", M " << options.min_loci;
            for (std::size_t m = 0; m < expected.size(); ++m) {
                ASSERT_EQ(fields(actual[m]), fields(expected[m])) << shape.what << " " << seed << ", match " << m;
                // Counts matches with at least one failing locus, not the loci. That is why
                // matches > failing at the end proves that some match had none.
                failing += expected[m].failing != 0;
            }
            matches += static_cast<int>(expected.size());
        }
    }
    // The data sets must reach trios that pass and trios that fail somewhere.
    EXPECT_GT(failing, 0);
    EXPECT_GT(matches, failing);
}

// The search pairs two sparse parents through the candidates of the
// candidates, a parent that is not sparse with the candidates of the other,
// and two that are not with every offspring: sparse limits from 0 (most
// clones not sparse) up, on every mask form, reach each of these ways, and
// sets of more than 64 clones cross the word of the table rows.
TEST(TrioMatches, AgreeWithThePlainLoopsForEverySparseLimitAndMaskForm) {
    const Shape shapes[] = {
        {"small data sets", 40, 3, 30, 8, 3},
        {"larger data sets", 4, 65, 140, 10, 4},
    };
    std::mt19937 random(31);
    int matches = 0;
    for (const Shape& shape : shapes) {
        for (int seed = 0; seed < shape.seeds; ++seed) {
            const auto data = random_data(random, shape);
            RelationOptions options;
            options.mismatches = static_cast<int>(random() % 4);
            options.min_loci = static_cast<int>(random() % 4);
            // Computed once per data set, outside the loops, since neither the sparse limit nor
            // the mask form may alter the result. All twelve combinations are held to this one
            // list.
            const auto expected = reference::find_trio_matches(*data, options);
            matches += static_cast<int>(expected.size());
            // The items are spelled out as optionals because a braced list in a range-for needs a
            // single type. The empty one leaves the limit unset and shows as -1 in the failure
            // message.
            for (const std::optional<int> limit :
                 {std::optional<int>{0}, std::optional<int>{1}, std::optional<int>{3}, std::optional<int>{}}) {
                for (const MaskForm form : {MaskForm::vector_bytes, MaskForm::word_bytes, MaskForm::values}) {
                    // The thread count, 1 to 4, is drawn in the innermost loop, so adding a limit
                    // or a form also shifts the data sets that follow.
                    const OrderedRunSettings settings{1 + static_cast<int>(random() % 4),
                                                      OrderedRunSettings::DEFAULT_HELD_LIMIT, InjectedFailure::none, 0};
                    // The tolerance goes into the tables when they are built, and the search
                    // receives options again; here both come from the same options.
                    const TrioTables tables =
                        build_trio_tables(*data, {options.mismatches, false, limit, form, false}, settings);
                    std::vector<TrioMatch> actual;
                    visit_trio_matches(tables, options, settings,
                                       [&](const TrioMatch& match) { actual.push_back(match); });
                    const std::string where = std::string(shape.what) + " " + std::to_string(seed) + ", limit " +
                                              std::to_string(limit.value_or(-1)) + ", form " +
                                              std::to_string(static_cast<int>(form)) + ", K " +
                                              std::to_string(options.mismatches);
                    ASSERT_NO_FATAL_FAILURE(expect_same_matches(actual, expected, where));
                }
            }
        }
    }
    // Without any match, all the comparisons above would have been between empty lists.
    EXPECT_GT(matches, 0);
}

// Unordered, the same matches in an order that no thread count changes.
TEST(TrioMatches, UnorderedTheSameMatchesInTheSameOrderOnEveryThreadCount) {
    std::mt19937 random(5);
    const auto data = random_data(random, {"larger", 1, 90, 100, 8, 3});
    RelationOptions options;
    options.mismatches = 2;
    const auto expected = reference::find_trio_matches(*data, options);
    // Besides making the order worth testing, a list that is not empty ensures that first is
    // filled by the run on one thread and stays filled, so that the later runs are compared with
    // it.
    ASSERT_GT(expected.size(), 1000u);
    std::vector<TrioMatch> first;
    for (const int threads : {1, 2, 3, 8}) {
        options.threads = threads;
        std::vector<TrioMatch> visited;
        visit_trio_matches_unordered(*data, options, [&](const TrioMatch& match) { visited.push_back(match); });
        if (first.empty()) {
            // Kept in the order visited, because that order is what the other thread counts must
            // repeat. Just the copy is sorted, to check the content against the reference list.
            first = visited;
            std::vector<TrioMatch> sorted = visited;
            std::sort(sorted.begin(), sorted.end(),
                      [](const TrioMatch& a, const TrioMatch& b) { return fields(a) < fields(b); });
            ASSERT_NO_FATAL_FAILURE(expect_same_matches(sorted, expected, "sorted"));
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(expect_same_matches(visited, first, std::to_string(threads) + " threads"));
    }
}

TEST(TrioMatches, SameMatchesOnEveryThreadCountAndHeldLimitAndAfterAThreadRunsOutOfMemory) {
    std::mt19937 random(7);
    const auto data = random_data(random, {"larger", 1, 90, 100, 8, 3});
    RelationOptions options;
    options.mismatches = 2;
    const auto expected = reference::find_trio_matches(*data, options);
    ASSERT_GT(expected.size(), 1000u);
    for (const int threads : {1, 2, 3, 8}) {
        // The smallest limit and the default must give the same list. Both items have to be
        // std::size_t for the braced list to have one type.
        for (const std::size_t held_limit : {std::size_t{1}, OrderedRunSettings::DEFAULT_HELD_LIMIT}) {
            // With several threads the search must still return the complete list despite the
            // injected lack of memory. A single thread runs without it.
            const InjectedFailure failure = threads > 1 ? InjectedFailure::out_of_memory : InjectedFailure::none;
            const auto actual = find_trio_matches(*data, options, {threads, held_limit, failure, 5});
            ASSERT_NO_FATAL_FAILURE(expect_same_matches(
                actual, expected, std::to_string(threads) + " threads, held limit " + std::to_string(held_limit)));
        }
        // Unlike running out of memory, this failure must reach the caller, on one thread as well
        // as on several.
        EXPECT_THROW(find_trio_matches(*data, options, {threads, 1, InjectedFailure::error, 3}), InjectedError);
    }
}

// The matches handed on one by one: their count first, then the same ones
// in the same order, never two visits at once, and a visitor's exception
// reaches the caller.
TEST(TrioMatches, VisitedOneAtATimeInTheOrderOfTheList) {
    std::mt19937 random(11);
    const auto data = random_data(random, {"larger", 1, 90, 100, 8, 3});
    RelationOptions options;
    options.mismatches = 1;
    const auto expected = reference::find_trio_matches(*data, options);
    ASSERT_GT(expected.size(), 1000u);
    for (const int threads : {1, 2, 3, 8}) {
        for (const std::size_t held_limit : {std::size_t{1}, OrderedRunSettings::DEFAULT_HELD_LIMIT}) {
            std::vector<TrioMatch> visited;
            // Raised on entry to a visit and lowered on leaving, so a value other than 1 after the
            // increment means that another visit is still running.
            std::atomic<int> visiting = 0;
            bool overlapped = false;
            // Stays empty if the count is never reported, and an empty optional differs from any
            // number, so the comparison below catches that case too.
            std::optional<std::size_t> told;
            visit_trio_matches(
                *data, options, {threads, held_limit, InjectedFailure::none, 0},
                [&](const TrioMatch& match) {
                    overlapped = overlapped || ++visiting != 1;
                    visited.push_back(match);
                    --visiting;
                },
                [&](std::size_t count) {
                    EXPECT_TRUE(visited.empty()) << "the count comes before the first visit";
                    told = count;
                });
            EXPECT_FALSE(overlapped) << threads << " threads";
            EXPECT_EQ(told, expected.size()) << threads << " threads";
            ASSERT_EQ(visited.size(), expected.size()) << threads << " threads, held limit " << held_limit;
            for (std::size_t m = 0; m < expected.size(); ++m)
                ASSERT_EQ(fields(visited[m]), fields(expected[m])) << threads << " threads, match " << m;
        }
        std::size_t seen = 0;
        // Throws at the 500th visit and at no other. If the search went on after the exception,
        // seen would pass 500, so the exact count proves that it stopped. More than 1000 matches
        // are required above, so the 500th exists.
        const auto stop_at_500 = [&](const TrioMatch&) {
            if (++seen == 500) throw std::runtime_error("visitor gives up");
        };
        EXPECT_THROW(visit_trio_matches(*data, options, {threads, 1, InjectedFailure::none, 0}, stop_at_500),
                     std::runtime_error);
        EXPECT_EQ(seen, 500u) << threads << " threads";
        // The lambda holds seen by reference; without the reset the second run would start from
        // 500 and never throw.
        seen = 0;
        EXPECT_THROW(visit_trio_matches(*data, options,
                                        {threads, OrderedRunSettings::DEFAULT_HELD_LIMIT, InjectedFailure::none, 0},
                                        stop_at_500),
                     std::runtime_error);
        EXPECT_EQ(seen, 500u) << threads << " threads";
    }
}

// A collection shaped like a real one, beyond morvanti's limit of clones:
// skewed frequencies, missing alleles, offspring of two earlier clones and
// duplicates.
std::unique_ptr<GenotypeData> collection(std::mt19937& random, std::size_t clones, int loci,
                                         std::vector<int>& planted) {
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = loci;
    data->clone_count = static_cast<int>(clones);
    // The index loop below writes straight into the clones, so the container must reach its full
    // size first. It is not resized afterwards, which keeps the references a and b valid.
    data->clones.resize(clones);
    std::vector<int> sizes(static_cast<std::size_t>(loci));
    // Each locus gets 8 to 20 possible sizes.
    for (int& count : sizes) count = 8 + below(13);
    // Size j of a locus with about twice the chance of size j + 1.
    const auto allele = [&](std::size_t k) {
        // Each step up is taken with chance one half: 100 comes up half the time, 102 a quarter,
        // 104 an eighth. The last size takes what is left, so with 8 sizes 112 and 114 each have 1
        // in 128.
        int j = 0;
        while (j + 1 < sizes[k] && below(2) == 0) ++j;
        return 100 + 2 * j;
    };
    for (std::size_t c = 0; c < clones; ++c) {
        CloneRecord& clone = data->clones[c];
        // The first ten clones are drawn independently, so that later ones have clones to descend
        // from and below(c) is not called with 0. After that about 1 in 20 is a duplicate and 1 in
        // 10 an offspring.
        const int kind = c < 10 ? 9 : below(20);
        if (kind == 0) {
            clone.alleles = data->clones[static_cast<std::size_t>(below(static_cast<int>(c)))].alleles;
        } else if (kind <= 2) {
            // The two draws are independent, so both parents can be the same clone.
            const auto& a = data->clones[static_cast<std::size_t>(below(static_cast<int>(c)))].alleles;
            const auto& b = data->clones[static_cast<std::size_t>(below(static_cast<int>(c)))].alleles;
            // One allele comes from each parent, picked by a coin toss at every locus. A parent's
            // missing allele can be passed on like any other.
            for (std::size_t k = 0; k < static_cast<std::size_t>(loci); ++k)
                clone.alleles[k] = {below(2) ? a[k].first : a[k].second, below(2) ? b[k].first : b[k].second};
            planted.push_back(static_cast<int>(c));
        } else {
            for (std::size_t k = 0; k < static_cast<std::size_t>(loci); ++k) clone.alleles[k] = {allele(k), allele(k)};
        }
        // Alleles are dropped after copying and crossing, so duplicates and offspring get gaps of
        // their own on top of the inherited ones. The typed loci are counted after the drop for
        // the same reason.
        for (std::size_t k = 0; k < static_cast<std::size_t>(loci); ++k) {
            if (below(33) == 0) clone.alleles[k].first = M;
            if (below(33) == 0) clone.alleles[k].second = M;
            if (clone.alleles[k].first > 0 || clone.alleles[k].second > 0) ++clone.typed_loci;
        }
    }
    code_alleles(*data);
    return data;
}

// On a few thousand clones the plain loops over every trio take too long, so
// they look at a sample of offspring, the planted ones among them, with every
// pair of parents; the fast search must give exactly their matches.
TEST(TrioMatches, AgreeWithThePlainLoopsOnSampledOffspringOfAFewThousandClones) {
    std::mt19937 random(99);
    std::vector<int> planted;
    const auto data = collection(random, 2000, 16, planted);
    // Needs at least eight planted offspring; about 200 are expected among 2000 clones.
    std::vector<int> sample(planted.begin(), planted.begin() + 8);
    // Adds clones 7, 407, 807, 1207 and 1607, whatever their kind. Clone 7 is among the first ten
    // and so was not bred from others.
    for (int o = 7; o < data->clone_count; o += 400) sample.push_back(o);
    std::sort(sample.begin(), sample.end());
    // A clone picked by the stride may also be a planted one; each offspring should be in the
    // sample once.
    sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
    std::vector<bool> sampled(static_cast<std::size_t>(data->clone_count), false);
    for (const int o : sample) sampled[static_cast<std::size_t>(o)] = true;
    RelationOptions options;
    options.mismatches = 1;
    options.min_loci = 8;
    // The slow loops run once, at the larger tolerance. The matches for tolerance 0 are those
    // among them with no failing locus, and filtering keeps their order, so the lists can be
    // compared position by position.
    const auto within_one = reference::find_trio_matches(*data, options, sample);
    for (const int tolerance : {0, 1}) {
        options.mismatches = tolerance;
        std::vector<TrioMatch> expected;
        for (const TrioMatch& match : within_one)
            if (tolerance == 1 || match.failing == 0) expected.push_back(match);
        std::vector<TrioMatch> actual;
        std::size_t all = 0;
        visit_trio_matches(*data, options, {4, OrderedRunSettings::DEFAULT_HELD_LIMIT, InjectedFailure::none, 0},
                           [&](const TrioMatch& match) {
                               ++all;
                               // The search covers all offspring, while the reference knows just
                               // the sampled ones, so the others are counted but not compared.
                               if (sampled[static_cast<std::size_t>(match.offspring)]) actual.push_back(match);
                           });
        ASSERT_GT(expected.size(), 8u) << "K " << tolerance;
        EXPECT_GE(all, expected.size());
        ASSERT_EQ(actual.size(), expected.size()) << "K " << tolerance;
        for (std::size_t m = 0; m < expected.size(); ++m)
            ASSERT_EQ(fields(actual[m]), fields(expected[m])) << "K " << tolerance << ", match " << m;
    }
}

TEST(TrioMatches, FewerThanThreeClonesOrANegativeToleranceGiveNone) {
    std::mt19937 random(3);
    auto data = random_data(random, {"small", 1, 10, 10, 3, 2});
    RelationOptions options;
    options.mismatches = -1;
    EXPECT_TRUE(find_trio_matches(*data, options).empty());
    // Lowers just the count and leaves the ten clones and their coding in place. With at most 3
    // loci, a tolerance of 3 rules out no trio, so failing loci cannot be what empties the list.
    data->clone_count = 2;
    options.mismatches = 3;
    EXPECT_TRUE(find_trio_matches(*data, options).empty());
}

}  // namespace
}  // namespace morvanti
