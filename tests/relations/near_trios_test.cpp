/*
 * Checks the search for trios of two parents and an offspring that fit at all but a few loci, and
 * what is reported about each: why a locus fails, the ratios over the passing loci and whether the
 * parents file has the trio. The rules for repeat steps and failure causes are tested alone first,
 * then on small families through find_near_trios. Larger data are compared with a plain reference
 * search and with the file that search_trios writes. The visiting form, visit_near_trios, is also
 * tested for order and repeats.
 */
#include "relations/near_trios.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <algorithm>
#include <bit>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>

#include "compare/genotype_mismatch.h"
#include "parentage/trio_search.h"
#include "reference_near_trios.h"
#include "relation_fixture.h"
#include "relations/chance.h"
#include "stats/allele_frequencies.h"
#include "support/run_program.h"

namespace morvanti {
namespace {

using testing::coded_data;
using testing::M;

// Fills only the sizes and their count, in the order given, so the index of a size in the list is
// the code that genotypes use for it. No frequencies are set.
LocusTable with_sizes(std::initializer_list<std::int32_t> sizes) {
    LocusTable locus;
    for (const std::int32_t size : sizes) locus.allele_sizes[static_cast<std::size_t>(locus.allele_count++)] = size;
    return locus;
}

TEST(RepeatStep, MostCommonNeighbourDifferenceTheSmallestOfATie) {
    struct Case {
        std::initializer_list<std::int32_t> sizes;
        int step;
    };
    // In the third case the differences are 3, 3 and 2, so 3 wins by number although 2 is smaller.
    // Fewer than two sizes have no difference at all and give 0, which stands for no repeat step.
    const Case cases[] = {
        {{100, 102, 104, 106}, 2},
        {{100, 104, 106, 110, 112}, 2},  // 4, 2, 4, 2: a tie
        {{100, 103, 106, 108}, 3},
        {{100, 104}, 4},
        {{100}, 0},
        {{}, 0},
        {{100, 104, 108, 110, 111}, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(repeat_step(with_sizes(c.sizes)), c.step) << *c.sizes.begin();
}

TEST(FailureCause, NullAlleleThenRepeatStepThenMismatch) {
    // Allele index i stands for size 100 + 2i; repeat step 2.
    const LocusTable locus = with_sizes({100, 102, 104, 106, 108, 110});
    struct Case {
        const char* what;
        AllelePair parent1, parent2, offspring;
        int step;
        FailureCause cause;
    };
    // Codes from 0 up are looked up in the sizes. In "104 a step from parent (2)'s 106" the
    // offspring is 100/104: parent (1), 100/110, supplies 100, and 104 lies 2 from the 106 of
    // parent (2), exactly one step. In "null allele before repeat step" the 100/100 parent is also
    // one step from the 102/102 offspring, but the null allele is decided first. In the last case
    // -3 and -5 are 2 apart and count as a step.
    const Case cases[] = {
        {"opposing homozygotes", {1, 1}, {0, 2}, {0, 0}, 2, FailureCause::null_allele},
        {"opposing homozygotes, parent (2)", {0, 2}, {3, 3}, {0, 0}, 2, FailureCause::null_allele},
        {"null allele before repeat step", {0, 0}, {1, 2}, {1, 1}, 2, FailureCause::null_allele},
        {"homozygous offspring, a step from parent (2)", {0, 1}, {1, 3}, {0, 0}, 2, FailureCause::repeat_step},
        {"homozygous offspring, two steps away", {0, 1}, {2, 3}, {0, 0}, 2, FailureCause::mismatch},
        {"104 a step from parent (2)'s 106", {0, 5}, {3, 4}, {0, 2}, 2, FailureCause::repeat_step},
        {"104 two steps from 108", {0, 5}, {4, 5}, {0, 2}, 2, FailureCause::mismatch},
        {"both alleles of one parent, the other a step off", {0, 2}, {1, 5}, {0, 2}, 2, FailureCause::repeat_step},
        {"both alleles of one parent, the other far", {0, 2}, {4, 5}, {0, 2}, 2, FailureCause::mismatch},
        {"no parent supplies either allele", {3, 4}, {3, 5}, {0, 1}, 2, FailureCause::mismatch},
        {"parents exchanged", {3, 4}, {0, 5}, {0, 2}, 2, FailureCause::repeat_step},
        {"offspring alleles turned", {0, 5}, {3, 4}, {2, 0}, 2, FailureCause::repeat_step},
        {"no repeat step at the locus", {0, 5}, {3, 4}, {0, 2}, 0, FailureCause::mismatch},
        {"a step of 3 at the locus", {0, 5}, {3, 4}, {0, 2}, 3, FailureCause::mismatch},
        {"other negative values by their value", {0, 5}, {-5, 5}, {0, -3}, 2, FailureCause::repeat_step},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure_cause(locus, c.step, c.parent1, c.parent2, c.offspring), c.cause) << c.what;
}

TEST(FailureCause, WrittenAsTheTablesShowIt) {
    // The characters are compared, not the pointers, so the wording itself is fixed here.
    EXPECT_STREQ(failure_cause_text(FailureCause::null_allele), "null allele");
    EXPECT_STREQ(failure_cause_text(FailureCause::repeat_step), "one repeat step");
    EXPECT_STREQ(failure_cause_text(FailureCause::mismatch), "mismatch");
}

// The parents must be given in the order the search uses, the lower position first in the calls
// here. The pointer leads into the vector passed in, so it may be followed only while that vector
// lives; a null pointer says that the trio is not there.
const NearTrio* find(const std::vector<NearTrio>& trios, int parent1, int parent2, int offspring) {
    for (const NearTrio& trio : trios)
        if (trio.parent1 == parent1 && trio.parent2 == parent2 && trio.offspring == offspring) return &trio;
    return nullptr;
}

// LocA: sizes 100, 102, 104, 106 with copy counts 5, 3, 8, 4. L2: 200 .5,
// 202 2/6, 204 1/6 from the first three clones only.
std::unique_ptr<GenotypeData> loca_data() {
    // The later clones lack L2 and serve only to bring the copies at the first locus to twenty:
    // 104 has 8/20 = .4 and 102 has 3/20 = .15.
    return coded_data(2, {
                             {{100, 104}, {202, 202}},  // parent (1)
                             {{102, 106}, {200, 204}},  // parent (2)
                             {{104, 102}, {200, 200}},  // offspring: opposing homozygotes at L2
                             {{100, 100}, {M, M}},
                             {{100, 100}, {M, M}},
                             {{102, 104}, {M, M}},
                             {{104, 104}, {M, M}},
                             {{104, 104}, {M, M}},
                             {{104, 106}, {M, M}},
                             {{106, 106}, {M, M}},
                         });
}

TEST(NearTrios, ATrioFailingByANullAlleleWithTheRatiosOfItsPassingLocus) {
    const auto data = loca_data();
    // The vector is a temporary that ends with this statement, which is enough because the pointer
    // is only tested for null. With no failure allowed, L2 keeps the trio out.
    EXPECT_EQ(find(find_near_trios(*data, {0, 1, 1}), 0, 1, 2), nullptr);
    const std::vector<NearTrio> trios = find_near_trios(*data, {1, 1, 1});
    const NearTrio* trio = find(trios, 0, 1, 2);
    ASSERT_NE(trio, nullptr);
    EXPECT_EQ(trio->compared, LocusMask{3});
    ASSERT_EQ(trio->failing.size(), 1u);
    EXPECT_EQ(trio->failing[0].locus, 1);
    EXPECT_EQ(trio->failing[0].cause, FailureCause::null_allele);
    // Case 4 with p1 = .4 and p2 = .15: 25/12, 10/3, 20/13, 5/4, 10/9; with
    // the upper limits .581459 and .321846, to six decimals:
    const double observed[] = {25.0 / 12, 10.0 / 3, 20.0 / 13, 5.0 / 4, 10.0 / 9};
    const double upper[] = {0.667948, 1.553539, 1.216773, 0.859905, 0.924676};
    for (std::size_t v = 0; v < 5; ++v) {
        EXPECT_NEAR(trio->observed.values[v], observed[v], 1e-12) << v;
        // Half a unit of the sixth decimal is the most that the rounded figures above can be off.
        EXPECT_NEAR(trio->upper.values[v], upper[v], 5e-7) << v;
    }
    EXPECT_EQ(trio->unrated, LocusMask{0});
    EXPECT_FALSE(trio->in_parents_file);
}

TEST(NearTrios, ATrioNeedsOnePassingLocusEvenWithoutMinimum) {
    // The third clone lacks an allele at L1; at L2 every trio fails.
    const auto failing = coded_data(2, {{{100, 102}, {200, 200}}, {{104, 106}, {200, 200}}, {{M, 104}, {202, 202}}});
    // The allowance goes up to the number of loci, so the failure at L2 is permitted; the trio is
    // still refused because no locus speaks for it.
    for (const int k : {0, 1, 2}) EXPECT_TRUE(find_near_trios(*failing, {k, 0, 1}).empty()) << k;
    // No locus compared at all: morvanti's parents file lists such trios.
    const auto blind = coded_data(2, {{{100, 102}, {200, 200}}, {{104, 106}, {200, 200}}, {{M, 104}, {M, 202}}});
    EXPECT_TRUE(find_near_trios(*blind, {0, 0, 1}).empty());
}

// L1 sizes 100, 102, 104, 106 (step 2); L2 200, 202, 204.
std::unique_ptr<GenotypeData> family_data() {
    // Clone 3 is 102/102 at L1 while clone 1 is 104/106. As clone 1 has two different alleles
    // there, these are not opposing homozygotes, and the failure falls to the repeat step.
    return coded_data(2, {
                             {{100, 102}, {200, 202}},  // 0
                             {{104, 106}, {202, 204}},  // 1
                             {{102, 104}, {200, 204}},  // 2: offspring of 0 and 1
                             {{102, 102}, {200, 204}},  // 3: 102 from 0, and 102 one step from 1's 104
                             {{100, 102}, {200, 202}},  // 4: the same as 0, offspring of 0 and 2
                         });
}

TEST(NearTrios, ExactTriosSayWhetherTheParentsFileListsThem) {
    const auto data = family_data();
    // One failure is allowed so that a single search returns the exact trios as well as the one
    // with a repeat step.
    const std::vector<NearTrio> trios = find_near_trios(*data, {1, 1, 1});
    const NearTrio* exact = find(trios, 0, 1, 2);
    ASSERT_NE(exact, nullptr);
    EXPECT_TRUE(exact->failing.empty());
    EXPECT_TRUE(exact->in_parents_file);
    // Clone 4 can take 100 from clone 0 and 102 from clone 2, then 202 and 200, so nothing fails.
    // An exact fit is therefore not enough to be in the parents file.
    const NearTrio* copy = find(trios, 0, 2, 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->failing.empty());
    EXPECT_FALSE(copy->in_parents_file);  // the offspring has the genotype of parent (1)
    const NearTrio* step = find(trios, 0, 1, 3);
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->failing.size(), 1u);
    EXPECT_EQ(step->failing[0].locus, 0);
    EXPECT_EQ(step->failing[0].cause, FailureCause::repeat_step);
    EXPECT_FALSE(step->in_parents_file);
}

TEST(NearTrios, APassingLocusWithoutFrequenciesLeavesTheRatiosAlone) {
    const auto data = coded_data(1, {{{-5, 100}}, {{102, 104}}, {{-5, 102}}});
    const std::vector<NearTrio> trios = find_near_trios(*data, {0, 1, 1});
    const NearTrio* trio = find(trios, 0, 1, 2);
    ASSERT_NE(trio, nullptr);
    // The -5 comes from parent (1) and has no frequency, so the only locus passes but cannot be
    // rated. Its bit is set here and no factor is applied.
    EXPECT_EQ(trio->unrated, LocusMask{1});
    // Exact equality is right here: the values keep their start at 1 and no arithmetic has touched
    // them.
    for (const double v : trio->observed.values) EXPECT_EQ(v, 1.0);
    for (const double v : trio->upper.values) EXPECT_EQ(v, 1.0);
    EXPECT_TRUE(trio->in_parents_file);
}

// The order of the trios and of the failing loci within a trio must agree, as well as each cause.
// Only the ten ratios are given room for rounding, relative to the reference value.
void expect_same_trios(const std::vector<NearTrio>& fast, const std::vector<NearTrio>& slow, const std::string& label) {
    ASSERT_EQ(fast.size(), slow.size()) << label;
    for (std::size_t t = 0; t < fast.size(); ++t) {
        const auto key = [](const NearTrio& n) {
            // The failing loci are copied into plain pairs, which compare by locus and then cause
            // and so fit into the tuple.
            std::vector<std::pair<int, FailureCause>> failing;
            for (const FailingLocus& f : n.failing) failing.emplace_back(f.locus, f.cause);
            return std::make_tuple(n.parent1, n.parent2, n.offspring, n.compared, n.unrated, failing,
                                   n.in_parents_file);
        };
        ASSERT_EQ(key(fast[t]), key(slow[t])) << label << " trio " << t;
        for (std::size_t v = 0; v < 5; ++v) {
            EXPECT_NEAR(fast[t].observed.values[v], slow[t].observed.values[v], 1e-9 * slow[t].observed.values[v]);
            EXPECT_NEAR(fast[t].upper.values[v], slow[t].upper.values[v], 1e-9 * slow[t].upper.values[v]);
        }
    }
}

// A trio holds its failing loci itself, up to a capacity above the largest K.
TEST(NearTrios, FailingLociKeepTheirOrderAndRefuseMoreThanTheyHold) {
    FailingLoci failing{{3, FailureCause::null_allele}, {63, FailureCause::repeat_step}};
    // Two entries are already held, so counting from 2 fills the list to exactly its capacity, and
    // the last locus number is one less than that.
    for (int k = 2; k < static_cast<int>(FailingLoci::CAPACITY); ++k) failing.push_back({k, FailureCause::mismatch});
    ASSERT_EQ(failing.size(), FailingLoci::CAPACITY);
    std::vector<std::pair<int, FailureCause>> seen;
    for (const FailingLocus& f : failing) seen.emplace_back(f.locus, f.cause);
    EXPECT_EQ(seen.front(), std::make_pair(3, FailureCause::null_allele));
    EXPECT_EQ(seen[1], std::make_pair(63, FailureCause::repeat_step));
    EXPECT_EQ(seen.back(), std::make_pair(static_cast<int>(FailingLoci::CAPACITY) - 1, FailureCause::mismatch));
    // One entry more must throw. Dropping it quietly would make a trio look better than it is.
    EXPECT_THROW(failing.push_back({0, FailureCause::mismatch}), std::length_error);
    EXPECT_GE(FailingLoci::CAPACITY, 5u);  // the largest K
}

TEST(NearTrios, AgreeWithStraightforwardLoopsOnRandomData) {
    std::mt19937 random(4242);
    for (int round = 0; round < 120; ++round) {
        const auto data = testing::random_data(random);
        // Round 6 gives {2, 1, 1}. The 120 rounds cover the 48 combinations of allowance, minimum
        // and threads more than twice.
        const RelationOptions options{round % 4, (round / 4) % 4, 1 + round % 3};
        expect_same_trios(find_near_trios(*data, options), reference::find_near_trios(*data, options),
                          "round " + std::to_string(round));
    }
}

// Collections too large for plain loops over every trio: every trio the
// search hands on comes once and in order, and the trios of a sample of
// offspring are those of the plain loops. Hundreds of thousands of trios, so
// that they come in many blocks from several threads.
TEST(NearTrios, AgreeWithStraightforwardLoopsOnLargeCollections) {
    const testing::CollectionCase cases[] = {
        {240, 4, {1, 2, 3}},
        {180, 3, {1, 1, 4}},
    };
    std::mt19937 random(79);
    for (const testing::CollectionCase& test : cases) {
        const auto data = testing::collection_data(random, test.clones, test.loci);
        // One mark for each clone, read by the visitor below and by the reference search, so that
        // both keep the trios of the same offspring. The same clone may be drawn twice, so twelve
        // is the most that can be marked.
        std::vector<char> sampled(static_cast<std::size_t>(data->clone_count), 0);
        for (int s = 0; s < 12; ++s)
            sampled[std::uniform_int_distribution<std::size_t>(0, sampled.size() - 1)(random)] = 1;
        std::vector<NearTrio> fast;
        std::size_t visited = 0;
        // Starts below any real trio, since positions begin at 0, so the first trio passes the
        // comparison.
        std::tuple<int, int, int> last{-1, -1, -1};
        bool ordered = true;
        // The visitor changes these variables without a lock, so it relies on being called for one
        // trio at a time even when several threads search.
        visit_near_trios(*data, test.options, [&](const NearTrio& trio) {
            ++visited;
            const std::tuple<int, int, int> key{trio.parent1, trio.parent2, trio.offspring};
            // The strict comparison catches a repeated trio as well as one out of order. The
            // result is gathered in one flag, so a fault gives one message instead of one for each
            // trio.
            ordered = ordered && last < key;
            last = key;
            if (sampled[static_cast<std::size_t>(trio.offspring)]) fast.push_back(trio);
        });
        EXPECT_TRUE(ordered) << testing::describe(test);
        // More than 131072 trios must come, or the case would no longer test what it is meant for:
        // a list too long for a single block.
        EXPECT_GT(visited, std::size_t{1} << 17) << testing::describe(test);
        expect_same_trios(fast, reference::find_near_trios(*data, test.options, sampled), testing::describe(test));
    }
}

TEST(NearTrios, ManyTriosComeInTheirOrderAcrossBlocks) {
    // Sixty clones of one genotype: every one of the 60 x 59 x 58 / 2 trios fits.
    const auto data = coded_data(1, std::vector<std::vector<AllelePair>>(60, {{100, 102}}));
    std::vector<std::tuple<int, int, int>> seen;
    visit_near_trios(*data, {0, 1, 3}, [&](const NearTrio& trio) {
        seen.emplace_back(trio.parent1, trio.parent2, trio.offspring);
        // Fitting everywhere, the trios are exact, but the offspring has the genotype of its
        // parents and so none is in the parents file.
        EXPECT_FALSE(trio.in_parents_file);
    });
    ASSERT_EQ(seen.size(), 60u * 59u * 58u / 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Sorting alone would let equal neighbours through; this finds a trio delivered twice, for
    // instance at the seam between two blocks.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

// The trios of morvanti's parents file, by clone number (here position + 1):
// (offspring, parent (1), parent (2)).
std::set<std::tuple<int, int, int>> parents_file_trios(const GenotypeData& data) {
    // The files go into a scratch directory that belongs to this call, so the rounds of the test
    // do not read each other's output.
    testing::ScratchDir dir;
    OutputFile parents;
    OutputFile likelihoods;
    // EXPECT is used throughout because ASSERT returns without a value, which a function that
    // returns a set does not allow.
    EXPECT_TRUE(parents.create((dir.path() / "x.par").string()));
    EXPECT_TRUE(likelihoods.create((dir.path() / "x.lik").string()));
    search_trios(data, parents, likelihoods);
    // The files are closed before reading, so that what is still buffered has reached the file.
    EXPECT_TRUE(parents.close());
    EXPECT_TRUE(likelihoods.close());
    std::istringstream lines(testing::read_file(dir.path() / "x.par"));
    std::set<std::tuple<int, int, int>> trios;
    for (std::string line; std::getline(lines, line);) {
        int o = 0, x = 0, y = 0;
        // The numbers stand in the last parenthesis of the line, so searching from the end passes
        // over any earlier one. From "(3 = 1 x 2)" come offspring 3 and parents 1 and 2.
        const std::size_t open = line.rfind('(');
        EXPECT_EQ(std::sscanf(line.c_str() + open, "(%d = %d x %d)", &o, &x, &y), 3) << line;
        trios.emplace(o, x, y);
    }
    return trios;
}

TEST(NearTrios, InParentsFileMatchesWhatMorvantiWrites) {
    std::mt19937 random(99);
    for (int round = 0; round < 80; ++round) {
        const auto data = testing::random_data(random);
        std::set<std::tuple<int, int, int>> expected;
        for (const auto& [o, x, y] : parents_file_trios(*data)) {
            // The list leaves out the trios without any compared locus.
            const LocusMask present = [&] {
                // Bit k is set when the offspring and both parents have both alleles at locus k.
                // Clone numbers in the file start at 1, hence the c - 1.
                LocusMask mask = 0;
                for (int k = 0; k < data->locus_count; ++k) {
                    bool complete = true;
                    for (const int c : {o, x, y}) {
                        const AllelePair& pair =
                            data->clones[static_cast<std::size_t>(c - 1)].alleles[static_cast<std::size_t>(k)];
                        complete = complete && pair.first != M && pair.second != M;
                    }
                    if (complete) mask |= LocusMask{1} << k;
                }
                return mask;
            }();
            // An empty mask means that no locus could be compared, and find_near_trios never
            // returns such a trio, so it must be taken out of the expected set as well.
            if (present != 0) expected.emplace(o, x, y);
        }
        std::set<std::tuple<int, int, int>> listed;
        // The allowance changes with the round but the expected set does not, so trios that come
        // in through a failing locus must not carry the flag. Positions get 1 added to match the
        // numbers in the file.
        for (const NearTrio& trio : find_near_trios(*data, {round % 3, 0, 2}))
            if (trio.in_parents_file) listed.emplace(trio.offspring + 1, trio.parent1 + 1, trio.parent2 + 1);
        EXPECT_EQ(listed, expected) << "round " << round;
    }
}

}  // namespace
}  // namespace morvanti
