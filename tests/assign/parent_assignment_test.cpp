/*
 * Checks the choice of the best parent pair and the best single parent for an offspring in two
 * ways: against likelihoods worked out by hand, and against a slow search that scores the
 * admissible pairs and singles one by one. The slow search calls the same score_pair and trio_lod
 * as its building blocks, so agreement with it tests which candidates are picked, ranked and
 * reported, while the hand-worked numbers test the scores themselves. Candidates share one
 * numbering throughout: clones of the collection first, then the extra records. Random and
 * simulated collections come from fixed seeds, so a failing comparison can be repeated.
 */
#include "assign/parent_assignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "relations/scoring.h"
#include "support/simulated_collection.h"

namespace morvanti::testing {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Fills a collection from literal genotypes, so a clone's place in the list is its candidate index
// in the expectations. Loci that a clone's list leaves out keep whatever GenotypeData gives them
// by default, so each list should have as many entries as loci.
std::unique_ptr<GenotypeData> indexed_clones(int loci, const std::vector<std::vector<AllelePair>>& clones) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = loci;
    data->clone_count = static_cast<int>(clones.size());
    // Grows the storage but never shrinks it: clone_count, not clones.size(), says how many
    // records are in use.
    if (data->clones.size() < clones.size()) data->clones.resize(clones.size());
    for (std::size_t c = 0; c < clones.size(); ++c)
        for (std::size_t k = 0; k < clones[c].size(); ++k) data->clones[c].alleles[k] = clones[c][k];
    return data;
}

// Bit k is set when locus k is fully typed. A genotype with one missing field counts as untyped,
// so {2, MISSING_ALLELE} leaves its bit at 0. Masks of several clones can then be joined with & to
// get the loci typed in all of them.
LocusMask present_loci(const CloneRecord& clone, int locus_count) {
    LocusMask mask = 0;
    for (int k = 0; k < locus_count; ++k) {
        const AllelePair& pair = clone.alleles[static_cast<std::size_t>(k)];
        if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE) mask |= LocusMask{1} << k;
    }
    return mask;
}

// Every pair and every single parent tried, the scores called for each.
struct Unit {
    double lod;
    // Candidate indices; second is -1 for a single parent.
    int first, second;
};

// Highest lod first, then the smaller first index, then the smaller second. No two units in a list
// share both indices, so the order is total and std::sort gives one possible result. Two lods of
// -Inf compare equal and go on to the indices; a NaN lod would break the strict ordering that
// std::sort requires.
bool ranks_before(const Unit& a, const Unit& b) {
    if (a.lod != b.lod) return a.lod > b.lod;
    return a.first != b.first ? a.first < b.first : a.second < b.second;
}

// The reference result: lists the candidates, scores each admissible single and pair, sorts both
// lists and reads winner and runner-up from the first two entries. Cost grows with the square of
// the number of candidates, hence the sampled offspring in the larger tests. A position of -1
// matches no candidate and so stands for an offspring outside the collection.
Assignment assign_by_trying_all(const CloneRecord& offspring, int position, const CandidateSet& set,
                                const FrequencyTable& frequencies, const AssignmentOptions& options) {
    const GenotypeData& collection = *set.collection;
    const int loci = collection.locus_count;
    // At least one shared locus is required even if the option is 0 or less; otherwise a candidate
    // with no typed locus in common would enter the ranking with an empty mask.
    const int min_loci = std::max(options.min_loci, 1);
    std::vector<int> candidates;
    const int extra = set.extra == nullptr ? 0 : static_cast<int>(set.extra->size());
    // One index range covers both sources. With 5 clones and 1 extra record, c runs from 0 to 5
    // and c = 5 is extra[0]. Exclusion flags exist for clones of the collection and not for
    // extras, so the bound on c must be tested before the flag is read.
    for (int c = 0; c < collection.clone_count + extra; ++c) {
        const bool excluded =
            c < collection.clone_count && set.excluded != nullptr && (*set.excluded)[static_cast<std::size_t>(c)] != 0;
        if (c != position && !excluded) candidates.push_back(c);
    }
    // Returns a reference into the collection or the extra list, undoing the shared numbering:
    // index 5 with clone_count 5 reads extra[0].
    const auto record = [&](int c) -> const CloneRecord& {
        return c < collection.clone_count ? collection.clones[static_cast<std::size_t>(c)]
                                          : (*set.extra)[static_cast<std::size_t>(c - collection.clone_count)];
    };
    const LocusMask offspring_loci = present_loci(offspring, loci);
    std::vector<Unit> pairs, singles;
    for (const int a : candidates) {
        const LocusMask with_a = present_loci(record(a), loci) & offspring_loci;
        // Too few loci here rules out the single, but the inner loop needs no separate exit: a
        // pair's mask is a subset of with_a, so its own test rejects it as well.
        if (std::popcount(with_a) >= min_loci)
            singles.push_back(
                {score_pair(frequencies, options.error_rate, record(a), offspring, with_a).lod_parent_offspring, a,
                 -1});
        for (const int b : candidates) {
            // Taking b from a upwards visits an unordered pair once, with first <= second. That
            // order is part of the expected result, since ties are settled on the indices. The
            // case b == a is the selfed pair.
            if (b < a || (b == a && !options.selfing)) continue;
            const LocusMask compared = with_a & present_loci(record(b), loci);
            if (std::popcount(compared) < min_loci) continue;
            pairs.push_back(
                {trio_lod(frequencies, options.error_rate, record(a), record(b), offspring, compared), a, b});
        }
    }
    std::sort(pairs.begin(), pairs.end(), ranks_before);
    std::sort(singles.begin(), singles.end(), ranks_before);

    Assignment result;
    PairChoice& pair = result.pair;
    // NaN marks a choice with no candidate at all, which differs from a lod of -Inf, a scored
    // candidate that cannot be the parent when E = 0.
    pair.lod = pair.delta = std::nan("");
    pair.runner_up_lod = -INF;
    if (!pairs.empty()) {
        pair.parent1 = pairs[0].first;
        pair.parent2 = pairs[0].second;
        pair.lod = pairs[0].lod;
        if (pairs.size() > 1) {
            pair.runner_up1 = pairs[1].first;
            pair.runner_up2 = pairs[1].second;
            pair.runner_up_lod = pairs[1].lod;
        }
        // The lead is measured against the runner-up or against 0, whichever is higher, 0 being
        // the lod of no relationship. With lods 2.85 and 2.79 delta is 0.06; with 2.79 and -1.5 it
        // is 2.79. The floor also keeps -Inf minus -Inf, which is NaN, from arising when both lods
        // are -Inf.
        pair.delta = pair.lod - std::max(pair.runner_up_lod, 0.0);
        pair.assigned = pair.lod > 0 && pair.delta > 0;
        const CloneRecord& m = record(pair.parent1);
        const CloneRecord& f = record(pair.parent2);
        // Rebuilt from the winners' records; it equals the mask the pair was scored with, because
        // & does not depend on order.
        pair.compared = present_loci(m, loci) & present_loci(f, loci) & offspring_loci;
        for (int k = 0; k < loci; ++k) {
            const auto at = static_cast<std::size_t>(k);
            const AllelePair& o = offspring.alleles[at];
            // The offspring's two alleles must come from different parents, in either arrangement.
            // For o = 0/1, parents 0/2 and 0/1 fit, 0 from the first and 1 from the second.
            // Parents 0/2 and 2/3 do not, since neither can give the 1.
            const bool fits = (carries(m.alleles[at], o.first) && carries(f.alleles[at], o.second)) ||
                              (carries(m.alleles[at], o.second) && carries(f.alleles[at], o.first));
            // The fit is worked out at untyped loci too, but the mask test discards it there, so
            // failing is always a subset of compared.
            if ((pair.compared >> k & 1) != 0 && !fits) pair.failing |= LocusMask{1} << k;
        }
    }
    SingleChoice& single = result.single;
    single.lod = single.delta = std::nan("");
    single.runner_up_lod = -INF;
    if (!singles.empty()) {
        single.parent = singles[0].first;
        single.lod = singles[0].lod;
        if (singles.size() > 1) {
            single.runner_up = singles[1].first;
            single.runner_up_lod = singles[1].lod;
        }
        single.delta = single.lod - std::max(single.runner_up_lod, 0.0);
        single.assigned = single.lod > 0 && single.delta > 0;
        const CloneRecord& a = record(single.parent);
        single.compared = present_loci(a, loci) & offspring_loci;
        for (int k = 0; k < loci; ++k) {
            const auto at = static_cast<std::size_t>(k);
            const AllelePair& o = offspring.alleles[at];
            // One shared allele is enough for a single parent, so a locus fails when the candidate
            // carries neither allele of the offspring: 2/3 against 0/1 fails, 0/2 against 0/1 does
            // not.
            if ((single.compared >> k & 1) != 0 && !carries(a.alleles[at], o.first) &&
                !carries(a.alleles[at], o.second))
                single.failing |= LocusMask{1} << k;
        }
    }
    return result;
}

// Two NaNs count as equal, as both sides use NaN for no candidate. Otherwise the comparison is
// exact, with no tolerance: a different order of summation that changes the last bit of a lod
// would fail, and could also turn a tie into a lead.
bool same_number(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Compares all fields of both choices with EXPECT rather than ASSERT, so one run shows every field
// that differs for an offspring.
void expect_same(const Assignment& got, const Assignment& want) {
    EXPECT_EQ(got.pair.parent1, want.pair.parent1);
    EXPECT_EQ(got.pair.parent2, want.pair.parent2);
    EXPECT_TRUE(same_number(got.pair.lod, want.pair.lod)) << got.pair.lod << " " << want.pair.lod;
    EXPECT_EQ(got.pair.runner_up1, want.pair.runner_up1);
    EXPECT_EQ(got.pair.runner_up2, want.pair.runner_up2);
    EXPECT_TRUE(same_number(got.pair.runner_up_lod, want.pair.runner_up_lod))
        << got.pair.runner_up_lod << " " << want.pair.runner_up_lod;
    EXPECT_TRUE(same_number(got.pair.delta, want.pair.delta));
    EXPECT_EQ(got.pair.compared, want.pair.compared);
    EXPECT_EQ(got.pair.failing, want.pair.failing);
    EXPECT_EQ(got.pair.assigned, want.pair.assigned);
    EXPECT_EQ(got.single.parent, want.single.parent);
    EXPECT_TRUE(same_number(got.single.lod, want.single.lod));
    EXPECT_EQ(got.single.runner_up, want.single.runner_up);
    EXPECT_TRUE(same_number(got.single.runner_up_lod, want.single.runner_up_lod));
    EXPECT_TRUE(same_number(got.single.delta, want.single.delta));
    EXPECT_EQ(got.single.compared, want.single.compared);
    EXPECT_EQ(got.single.failing, want.single.failing);
    EXPECT_EQ(got.single.assigned, want.single.assigned);
}

// Two loci; frequencies 0.1, 0.2, 0.3, 0.4 and 0.5, 0.25, 0.25. Clone 0 is
// the offspring o = 0/1, 1/2, so P(o) = 2 x .1 x .2 = .04 and 2 x .25 x .25
// = .125. At E = 0.1 a trio locus scores .729 T2/P + .081 (T1m + T1f)/P +
// .109, a duo locus .81 T1/P + .19. T1/P of each candidate, locus by locus:
//   1 A 0/2 1/1: .1/.04 = 2.5, .25/.125 = 2
//   2 B 1/3 2/0: 1.25, 1
//   3 C 0/1 1/2 (o's own genotype): 3.75, 2
//   4 D 2/3 0/0: 0, 0
struct HandWorked : ::testing::Test {
    std::unique_ptr<GenotypeData> data =
        indexed_clones(2, {{{0, 1}, {1, 2}}, {{0, 2}, {1, 1}}, {{1, 3}, {2, 0}}, {{0, 1}, {1, 2}}, {{2, 3}, {0, 0}}});
    // Indexed by locus, then by allele: allele 1 of the second locus has frequency 0.25.
    FrequencyTable frequencies{{{0.1, 0.2, 0.3, 0.4}, {0.5, 0.25, 0.25}}};
    // Error rate, minimum loci and selfing. GoogleTest builds a new fixture for each test, so a
    // test may change these without affecting the next.
    AssignmentOptions options{0.1, 1, true};

    Assignment assign(const CandidateSet& set) const {
        // Position 0 keeps the offspring from being its own candidate. Clone 3 has the same
        // genotype but another index, so it stays in.
        return assign_parents(data->clones[0], 0, set, frequencies, options);
    }
    Assignment assign() const { return assign(CandidateSet{data.get(), nullptr, nullptr}); }
};

// The pairs worth the lead, by hand:
//   A x C: T2 = 1/4 and 1/2: 4.55625 + .50625 + .109 = 5.1715, 2.916 + .324
//          + .109 = 3.349; 17.3193535
//   A x B: T2 = 1/4 and 1/2: 4.55625 + .30375 + .109 = 4.969, 2.916 + .243
//          + .109 = 3.268; 16.238692
//   C x C: T2 = 1/2 and 1/2: 9.1125 + .6075 + .109 = 9.829, 3.349; 32.917321
// B x C fits as well, with T2 = 1/4 and 1/4: 5.07025 x 1.81 = 9.1771525;
// every other pair lacks an allele somewhere.
TEST_F(HandWorked, BestPairRunnerUpAndDelta) {
    // Takes C x C out of the running; it would otherwise lead at 32.917321.
    options.selfing = false;
    const PairChoice pair = assign().pair;
    EXPECT_EQ(pair.parent1, 1);
    EXPECT_EQ(pair.parent2, 3);
    EXPECT_NEAR(pair.lod, std::log(17.3193535), 1e-12);
    EXPECT_EQ(pair.runner_up1, 1);
    EXPECT_EQ(pair.runner_up2, 2);
    EXPECT_NEAR(pair.runner_up_lod, std::log(16.238692), 1e-12);
    EXPECT_NEAR(pair.delta, std::log(17.3193535 / 16.238692), 1e-12);
    // Bits 0 and 1, both loci.
    EXPECT_EQ(pair.compared, LocusMask{3});
    EXPECT_EQ(pair.failing, LocusMask{0});
    EXPECT_TRUE(pair.assigned);
}

// With selfing on, C x C moves to the front and the former leader A x C becomes the runner-up,
// pushing A x B out of the result.
TEST_F(HandWorked, SelfedPairWhenSelfingIsOn) {
    const PairChoice pair = assign().pair;
    EXPECT_EQ(pair.parent1, 3);
    EXPECT_EQ(pair.parent2, 3);
    EXPECT_NEAR(pair.lod, std::log(32.917321), 1e-12);
    EXPECT_EQ(pair.runner_up1, 1);
    EXPECT_EQ(pair.runner_up2, 3);
    EXPECT_NEAR(pair.delta, std::log(32.917321 / 17.3193535), 1e-12);
    EXPECT_TRUE(pair.assigned);
}

// Duos: A 2.215 x 1.81 = 4.00915, B 1.2025 x 1, C 3.2275 x 1.81 = 5.841775,
// D .19 x .19, failing at both loci.
TEST_F(HandWorked, BestSingleParent) {
    const SingleChoice single = assign().single;
    EXPECT_EQ(single.parent, 3);
    EXPECT_NEAR(single.lod, std::log(5.841775), 1e-12);
    EXPECT_EQ(single.runner_up, 1);
    EXPECT_NEAR(single.runner_up_lod, std::log(4.00915), 1e-12);
    EXPECT_NEAR(single.delta, std::log(5.841775 / 4.00915), 1e-12);
    EXPECT_EQ(single.failing, LocusMask{0});
    EXPECT_TRUE(single.assigned);
}

// With C left out and put back as the extra record 5, the same choice names
// 5 instead; without C, A x B leads and the best selfed pair, A x A at
// (.081 x 5 + .109)(.081 x 4 + .109) = .514 x .433, is the runner-up.
TEST_F(HandWorked, ExcludedClonesAndExtraRecords) {
    // One flag per clone of the collection; the 1 at index 3 is C.
    const std::vector<char> excluded = {0, 0, 0, 1, 0};
    const std::vector<CloneRecord> extra = {data->clones[3]};
    const Assignment without = assign(CandidateSet{data.get(), &excluded, nullptr});
    EXPECT_EQ(without.pair.parent1, 1);
    EXPECT_EQ(without.pair.parent2, 2);
    EXPECT_NEAR(without.pair.lod, std::log(16.238692), 1e-12);
    EXPECT_EQ(without.pair.runner_up1, 1);
    EXPECT_EQ(without.pair.runner_up2, 1);
    EXPECT_NEAR(without.pair.runner_up_lod, std::log(0.514 * 0.433), 1e-12);
    // The runner-up's lod, ln(0.222562) or about -1.5, is below 0, so delta is measured from 0 and
    // equals the lod itself.
    EXPECT_NEAR(without.pair.delta, without.pair.lod, 1e-15);
    EXPECT_EQ(without.single.parent, 1);

    const Assignment moved = assign(CandidateSet{data.get(), &excluded, &extra});
    EXPECT_EQ(moved.pair.parent1, 5);
    EXPECT_EQ(moved.pair.parent2, 5);
    // A x C again, now named 1 x 5, with the smaller index still first.
    EXPECT_EQ(moved.pair.runner_up1, 1);
    EXPECT_EQ(moved.pair.runner_up2, 5);
    EXPECT_EQ(moved.single.parent, 5);
    EXPECT_EQ(moved.single.runner_up, 1);
}

// A second copy of A ties A x C with C x A', a second copy of C ties the
// duo of C: the smaller indices win, delta is 0 and nothing is assigned.
TEST_F(HandWorked, TieGivesDeltaZeroAndNoAssignment) {
    options.selfing = false;
    const std::vector<CloneRecord> copy_of_a = {data->clones[1]};
    const PairChoice pair = assign(CandidateSet{data.get(), nullptr, &copy_of_a}).pair;
    EXPECT_EQ(pair.parent1, 1);
    EXPECT_EQ(pair.parent2, 3);
    // C stands first in 3 x 5 and second in 1 x 3, so the exact equality below also demands a lod
    // that does not change when the parents swap places.
    EXPECT_EQ(pair.runner_up1, 3);
    EXPECT_EQ(pair.runner_up2, 5);
    EXPECT_EQ(pair.runner_up_lod, pair.lod);
    EXPECT_EQ(pair.delta, 0.0);
    EXPECT_FALSE(pair.assigned);

    const std::vector<CloneRecord> copy_of_c = {data->clones[3]};
    const SingleChoice single = assign(CandidateSet{data.get(), nullptr, &copy_of_c}).single;
    EXPECT_EQ(single.parent, 3);
    EXPECT_EQ(single.runner_up, 5);
    EXPECT_EQ(single.delta, 0.0);
    EXPECT_FALSE(single.assigned);
}

TEST_F(HandWorked, NoCandidateWithEnoughLoci) {
    // More loci than the two that exist, so no single and no pair can qualify and the results keep
    // their initial values.
    options.min_loci = 3;
    const Assignment none = assign();
    EXPECT_EQ(none.pair.parent1, -1);
    EXPECT_EQ(none.pair.parent2, -1);
    EXPECT_TRUE(std::isnan(none.pair.lod));
    EXPECT_TRUE(std::isnan(none.pair.delta));
    EXPECT_EQ(none.pair.runner_up1, -1);
    EXPECT_EQ(none.pair.runner_up_lod, -INF);
    EXPECT_FALSE(none.pair.assigned);
    EXPECT_EQ(none.single.parent, -1);
    EXPECT_TRUE(std::isnan(none.single.lod));
    EXPECT_FALSE(none.single.assigned);
}

// A lone pair and a lone single: no runner-up, delta = lod.
TEST_F(HandWorked, LoneCandidateHasNoRunnerUp) {
    const std::vector<char> excluded = {0, 0, 1, 1, 1};
    // A alone can form a pair only with itself, so without selfing there would be no pair to test.
    options.selfing = true;
    const Assignment lone = assign(CandidateSet{data.get(), &excluded, nullptr});
    EXPECT_EQ(lone.pair.parent1, 1);
    EXPECT_EQ(lone.pair.parent2, 1);
    EXPECT_EQ(lone.pair.runner_up1, -1);
    EXPECT_EQ(lone.pair.runner_up_lod, -INF);
    EXPECT_EQ(lone.pair.delta, lone.pair.lod);
    EXPECT_FALSE(lone.pair.assigned);  // .514 x .433 < 1
    EXPECT_EQ(lone.single.parent, 1);
    EXPECT_EQ(lone.single.runner_up, -1);
    EXPECT_EQ(lone.single.delta, lone.single.lod);
    // The two choices are judged separately: A as a single has ln 4.00915, above 0, although A x A
    // falls below it.
    EXPECT_TRUE(lone.single.assigned);
}

// Three pairs tie at ln .919 and every other pair scores less: Y (typed at
// the first locus only) with X0, X1 or X2, all 0/0 there like Y (T2 = 0,
// T1/P = 5 each: .081 x 10 + .109 = .919 at E = 0.1). X1 and X2 are 0/0 at
// the second locus too, X0 is 0/2, and 150 clones 0/2, 0/0 rank between X0
// and Y: X1 x Y and X2 x Y are found first, and X0 x Y, of the smallest
// indices, only once the mark has risen to its own lod, with a failing
// locus that the bounds must still allow.
TEST(ParentAssignment, PairTyingTheMarkIsStillFound) {
    const AllelePair zero{0, 0};
    const AllelePair other{0, 2};
    std::vector<std::vector<AllelePair>> clones = {
        {{0, 1}, {0, 1}},                          // 0 the offspring
        {zero, other},                             // 1 X0
        {zero, {MISSING_ALLELE, MISSING_ALLELE}},  // 2 Y
        {zero, zero},                              // 3 X1
        {zero, zero},                              // 4 X2
    };
    // These take indices 5 to 154.
    for (int c = 0; c < 150; ++c) clones.push_back({other, zero});
    const auto data = indexed_clones(2, clones);
    const FrequencyTable frequencies{{{0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3, 0.4}}};
    const CandidateSet set{data.get(), nullptr, nullptr};
    const AssignmentOptions options{0.1, 1, false};
    const PairChoice pair = assign_parents(data->clones[0], 0, set, frequencies, options).pair;
    EXPECT_EQ(pair.parent1, 1);
    EXPECT_EQ(pair.parent2, 2);
    // Below 0, so the tied winner is not assigned, and its delta is the lod itself rather than 0.
    EXPECT_NEAR(pair.lod, std::log(0.919), 1e-12);
    // Y x X1 comes before Y x X2 by the second index, 3 against 4.
    EXPECT_EQ(pair.runner_up1, 2);
    EXPECT_EQ(pair.runner_up2, 3);
    EXPECT_EQ(pair.runner_up_lod, pair.lod);
    expect_same(assign_parents(data->clones[0], 0, set, frequencies, options),
                assign_by_trying_all(data->clones[0], 0, set, frequencies, options));
}

// Random collections: allele indices with frequencies drawn at random, some
// genotypes missing (one field or both), some alleles -5, which compare as
// values but have no frequency.
struct Shape {
    int clones;
    int loci;
    int alleles;
    // Chance applied twice per locus, once to the second field and once to the whole genotype, so
    // 0.1 leaves a locus untyped with probability 1 - 0.9 x 0.9 = 0.19.
    double missing;
    double unrated;
    double error_rate;
    int min_loci;
    bool selfing;
    int extra;
    double excluded;
    int copies = 1;  // each genotype this many times in a row: ties everywhere
};

// The top 53 bits scaled by 2^-53 give an exact double in [0, 1), so a chance of 0 never hits. The
// standard fixes the output of mt19937_64 but not that of its distributions, so this draws the
// same values on every library.
double uniform(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

// Draws alleles from 0 to alleles - 1, which are also the indices into the frequency lists. Five
// numbers are used per locus whatever their outcome, so changing a probability in a shape does not
// shift the draws that follow.
CloneRecord random_clone(std::mt19937_64& random, const Shape& shape) {
    CloneRecord clone;
    for (int k = 0; k < shape.loci; ++k) {
        AllelePair& pair = clone.alleles[static_cast<std::size_t>(k)];
        // Few alleles per locus make many near ties and near-fitting pairs.
        pair.first = static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(shape.alleles));
        pair.second = static_cast<std::int32_t>(random() % static_cast<std::uint64_t>(shape.alleles));
        if (uniform(random) < shape.missing) pair.second = MISSING_ALLELE;
        if (uniform(random) < shape.missing) pair = {MISSING_ALLELE, MISSING_ALLELE};
        // Comes last and may overwrite the first field of a genotype just marked missing; its
        // second field stays MISSING_ALLELE, so present_loci still leaves the locus out.
        if (uniform(random) < shape.unrated) pair.first = -5;
    }
    return clone;
}

TEST(ParentAssignment, SameChoiceAsTryingEveryPair) {
    // Values follow the field order of Shape; rows without an eleventh value keep copies = 1.
    const Shape shapes[] = {
        {30, 4, 3, 0.1, 0.0, 0.01, 1, true, 0, 0.0},
        {40, 6, 4, 0.15, 0.05, 0.01, 3, false, 3, 0.2},
        {25, 5, 2, 0.2, 0.05, 0.0, 2, true, 1, 0.0},  // E = 0: failing pairs score -Inf
        {35, 3, 6, 0.3, 0.1, 0.3, 1, false, 0, 0.3},
        // More candidates than the pairs scored first.
        {200, 4, 3, 0.05, 0.02, 0.01, 2, true, 2, 0.1},
        {250, 6, 4, 0.1, 0.0, 0.02, 3, false, 0, 0.0},
        {150, 8, 3, 0.2, 0.05, 0.05, 4, true, 1, 0.0},
        {300, 5, 2, 0.02, 0.0, 0.01, 5, true, 0, 0.0},
        {120, 10, 6, 0.05, 0.0, 0.0, 6, true, 0, 0.0},
        {240, 4, 2, 0.05, 0.0, 0.01, 2, true, 0, 0.0, 3},
        {200, 3, 3, 0.0, 0.0, 0.05, 1, false, 2, 0.0, 4},
        {300, 6, 3, 0.02, 0.0, 0.01, 3, true, 0, 0.1, 2},
    };
    // One generator runs through all shapes, so inserting or resizing a row changes the data of
    // the rows after it.
    std::mt19937_64 random(20240611);
    for (const Shape& shape : shapes) {
        auto data = std::make_unique<GenotypeData>();
        data->locus_count = shape.loci;
        data->clone_count = shape.clones;
        // Clones must be filled in rising order, since a copy takes its genotype from the one
        // before. With copies = 3, clones 0, 1 and 2 are equal, then 3, 4 and 5.
        for (int c = 0; c < shape.clones; ++c)
            data->clones[static_cast<std::size_t>(c)] =
                c % shape.copies == 0 ? random_clone(random, shape) : data->clones[static_cast<std::size_t>(c - 1)];
        FrequencyTable frequencies;
        for (int k = 0; k < shape.loci; ++k) {
            std::vector<double> p;
            double sum = 0;
            // The added 0.05 keeps every frequency above 0 before the division by the sum makes
            // them total 1.
            for (int a = 0; a < shape.alleles; ++a) sum += p.emplace_back(0.05 + uniform(random));
            for (double& x : p) x /= sum;
            frequencies.by_locus.push_back(p);
        }
        std::vector<CloneRecord> extra;
        for (int e = 0; e < shape.extra; ++e) extra.push_back(random_clone(random, shape));
        std::vector<char> excluded;
        // The offspring under test may itself be flagged; that removes it as a candidate and does
        // not stop it from being assigned parents.
        for (int c = 0; c < shape.clones; ++c) excluded.push_back(uniform(random) < shape.excluded ? 1 : 0);
        const CandidateSet set{data.get(), &excluded, &extra};
        const AssignmentOptions options{shape.error_rate, shape.min_loci, shape.selfing};

        // The stride grows with the collection to limit the slow searches: 1 for 25 clones, 2 for
        // 40, 11 for 300, which tests 28 offspring.
        for (int o = 0; o < shape.clones; o += 1 + shape.clones / 30) {
            SCOPED_TRACE(::testing::Message() << "shape of " << shape.clones << " clones, offspring " << o);
            const CloneRecord& offspring = data->clones[static_cast<std::size_t>(o)];
            expect_same(assign_parents(offspring, o, set, frequencies, options),
                        assign_by_trying_all(offspring, o, set, frequencies, options));
        }
        // An offspring without an index: at position -1 no clone is skipped as the offspring
        // itself.
        const CloneRecord outside = random_clone(random, shape);
        expect_same(assign_parents(outside, -1, set, frequencies, options),
                    assign_by_trying_all(outside, -1, set, frequencies, options));
    }
}

// Families in a larger collection, where the bounds leave out most pairs.
TEST(ParentAssignment, SameChoiceAsTryingEveryPairAmongFamilies) {
    SimulationSettings settings;
    settings.founders = 160;
    settings.loci = 10;
    settings.families = 30;
    settings.missing = 0.05;
    settings.error_rate = 0.01;
    const SimulatedCollection simulated = simulate_collection(settings, 7);
    const GenotypeData& data = *simulated.data;
    const FrequencyTable frequencies = observed_frequencies(data);
    const AssignmentOptions options{0.01, 5, true};
    // Entry o holds the result for clone o. The comparison below passes o as position, so the run
    // over the whole collection must also leave each clone out of its own candidates.
    const std::vector<Assignment> all = assign_collection(data, frequencies, options, 2);
    const CandidateSet set{&data, nullptr, nullptr};
    for (int o = 0; o < data.clone_count; o += 11) {
        SCOPED_TRACE(::testing::Message() << "offspring " << o);
        expect_same(all[static_cast<std::size_t>(o)],
                    assign_by_trying_all(data.clones[static_cast<std::size_t>(o)], o, set, frequencies, options));
    }
}

// Shares one simulated collection between the tests below. The function-local static is built on
// first use and is const, so neither test can alter what the other sees.
struct Families : ::testing::Test {
    static const SimulatedCollection& simulated() {
        static const SimulatedCollection collection = [] {
            SimulationSettings settings;
            settings.founders = 300;
            settings.loci = 15;
            settings.families = 60;
            settings.missing = 0.03;
            settings.error_rate = 0.01;
            return simulate_collection(settings, 11);
        }();
        return collection;
    }
};

// Offspring whose parents are both in the collection get them as the best
// pair, nearly always, though full sibs and mistyped loci compete.
TEST_F(Families, TrueParentsAreTheAssignedPair) {
    const GenotypeData& data = *simulated().data;
    const std::vector<Assignment> all = assign_collection(data, observed_frequencies(data), {0.01, 8, true}, 4);
    int right = 0;
    for (const auto& [x, y, o] : simulated().trios) {
        const PairChoice& pair = all[static_cast<std::size_t>(o)].pair;
        // Order matters: the pair names its smaller index first, so a trio counts as right only if
        // x and y are listed that way too.
        if (pair.assigned && pair.parent1 == x && pair.parent2 == y) ++right;
    }
    // The cast rounds the threshold down: 55 trios would need 49, not 49.5.
    EXPECT_GE(right, static_cast<int>(0.9 * static_cast<double>(simulated().trios.size())));
    for (const Assignment& assignment : all) {
        const PairChoice& pair = assignment.pair;
        // Comparisons with NaN are false, so this also fails for a clone that found no pair at
        // all.
        EXPECT_GE(pair.lod, pair.runner_up_lod);
        EXPECT_FALSE(pair.parent1 == pair.runner_up1 && pair.parent2 == pair.runner_up2);
        // With no candidate both would be -1, so this requires that every clone has a best single
        // parent.
        EXPECT_NE(assignment.single.parent, assignment.single.runner_up);
    }
}

TEST_F(Families, SameResultOnAnyThreadCount) {
    const GenotypeData& data = *simulated().data;
    const FrequencyTable frequencies = observed_frequencies(data);
    const std::vector<Assignment> one = assign_collection(data, frequencies, {0.01, 8, false}, 1);
    const std::vector<Assignment> four = assign_collection(data, frequencies, {0.01, 8, false}, 4);
    // ASSERT stops here on a mismatch, because the loop uses the size of one to index four.
    ASSERT_EQ(one.size(), four.size());
    for (std::size_t o = 0; o < one.size(); ++o) {
        SCOPED_TRACE(::testing::Message() << "offspring " << o);
        expect_same(four[o], one[o]);
    }
}

}  // namespace
}  // namespace morvanti::testing
