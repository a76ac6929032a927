/*
 * Checks the list of trios that is kept in order of strength and read back by position. DenseCase
 * builds a collection with copied clones and folds it; list_trios makes the list from that, and
 * read_trios and trios_at return its trios, which are compared with a direct search or, written
 * out as text by fields, with another reading. The lods and rates of a list run parallel to its
 * positions, so a rate belongs to whichever trio stands at its index.
 */
#include "relations/listed_trios.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "relations/near_identity.h"
#include "relations/near_trios.h"
#include "relations/relation_scores.h"
#include "relations/synonym_folding.h"
#include "stats/allele_frequencies.h"
#include "support/simulated_collection.h"

namespace morvanti {
namespace {

// Every field of a read trio, so that two reads can be compared whole.
std::string fields(const NearTrio& t) {
    std::string text;
    char buffer[64];
    const auto add = [&](double value) {
        // Seventeen significant digits tell any two different doubles apart, so equal text means
        // equal values. A NaN also compares equal to a NaN this way, which == would deny.
        std::snprintf(buffer, sizeof buffer, " %.17g", value);
        text += buffer;
    };
    for (const int value : {t.offspring, t.parent1, t.parent2, t.offspring_group, t.parent1_group, t.parent2_group})
        text += " " + std::to_string(value);
    text += " " + std::to_string(t.compared) + " " + std::to_string(t.unrated);
    for (const FailingLocus& failing : t.failing)
        text += " f" + std::to_string(failing.locus) + ":" + failure_cause_text(failing.cause);
    for (const double value : t.observed.values) add(value);
    for (const double value : t.upper.values) add(value);
    add(t.expected_pairs);
    add(t.lod);
    add(t.rate.null_at_least);
    add(t.rate.fdr);
    // Each flag has a fixed place and shows a dash when unset, so two different sets of flags
    // cannot give the same text.
    text += std::string(" ") + (t.rate.fdr_bound ? "b" : "-") + (t.in_parents_file ? "p" : "-") +
            (t.direction_open ? "o" : "-") + (t.reciprocal ? "r" : "-");
    return text;
}

std::vector<std::string> read_all(const ListedTrios& list, std::size_t from, std::size_t to) {
    std::vector<std::string> rows;
    // The range is half open, from included and to left out, and a row is written while its trio
    // is being handed over.
    read_trios(list, from, to, [&](const NearTrio& trio) { rows.push_back(fields(trio)); });
    return rows;
}

// A small collection of few alleles, where thousands of trios pass (more
// than one block of reading), with three clones typed twice under other
// names, so that the list is made on a folded collection.
struct DenseCase {
    testing::SimulatedCollection sim;
    FoldedCollection folded;

    DenseCase() {
        testing::SimulationSettings settings;
        settings.founders = 50;
        settings.loci = 5;
        settings.alleles = 3;
        settings.families = 12;
        settings.missing = 0.05;
        sim = testing::simulate_collection(settings, 11);
        GenotypeData& data = *sim.data;
        // Clone 7 takes the genotypes of clone 3, 30 those of 12 and 41 those of 40, at every
        // locus.
        for (const auto& [copy, of] : {std::array<int, 2>{7, 3}, {30, 12}, {41, 40}})
            data.clones[static_cast<std::size_t>(copy)].alleles = data.clones[static_cast<std::size_t>(of)].alleles;
        // The copied genotypes change how often alleles occur, so copies are counted anew before
        // the frequencies of each locus are stored, and both come before the search and the
        // folding.
        count_allele_copies(data);
        for (int locus = 0; locus < data.locus_count; ++locus) store_allele_frequencies(data, locus);
        // No differing locus is allowed and three must be compared, so only clones that agree
        // wherever both are typed are grouped.
        folded = fold_synonyms(data, synonym_groups(find_near_identical_pairs(data, {0, 3, 1})));
    }
};

TEST(ListedTrios, EveryNearTrioOnceStrongestFirstWithTiesByPosition) {
    const DenseCase c;
    ASSERT_LT(c.folded.data->clone_count, c.sim.data->clone_count) << "the copies should fold";
    const RelationOptions options{1, 2, 2};
    const ListedTrios list = list_trios(c.folded, options, 0.01);
    ASSERT_GT(trio_count(list), std::size_t{5000});
    std::set<std::array<int, 3>> expected;
    std::size_t exact = 0;
    for (const NearTrio& t : find_near_trios(*c.folded.data, options)) {
        // The direct search numbers clones by their place in the folded collection, while the list
        // reports the numbers they had before folding. Without this translation the two sets could
        // not agree.
        const auto original = [&](int clone) { return c.folded.original[static_cast<std::size_t>(clone)]; };
        expected.insert({original(t.offspring), original(t.parent1), original(t.parent2)});
        exact += t.failing.empty() ? 1 : 0;
    }
    std::set<std::array<int, 3>> listed;
    std::vector<NearTrio> trios;
    read_trios(list, 0, trio_count(list), [&](const NearTrio& t) {
        listed.insert({t.offspring, t.parent1, t.parent2});
        trios.push_back(t);
    });
    EXPECT_EQ(listed, expected);
    // A set hides repeats, so the plain count is compared too; a trio read twice would show only
    // here.
    EXPECT_EQ(trios.size(), expected.size());
    EXPECT_EQ(list.exact, exact);
    std::size_t ties = 0;
    for (std::size_t i = 0; i < trios.size(); ++i) {
        EXPECT_EQ(trio_exact(list, i), trios[i].failing.empty()) << i;
        EXPECT_EQ(trios[i].lod, list.lods[i]) << i;
        if (i == 0) continue;
        const NearTrio& a = trios[i - 1];
        const NearTrio& b = trios[i];
        ASSERT_GE(a.lod, b.lod) << i;
        if (a.lod != b.lod) continue;
        ++ties;
        // Among equal lods the smaller offspring number comes first, then the smaller parents,
        // which leaves no two trios free to change places between runs.
        EXPECT_LT((std::array<int, 3>{a.offspring, a.parent1, a.parent2}),
                  (std::array<int, 3>{b.offspring, b.parent1, b.parent2}))
            << i;
    }
    EXPECT_GT(ties, 100u) << "few alleles should give many equal lods";
}

TEST(ListedTrios, ReadInPiecesAtPositionsOrOnOtherThreadCountsTheTriosAreTheSame) {
    const DenseCase c;
    ListedTrios one = list_trios(c.folded, {1, 2, 1}, 0.01);
    const ListedTrios three = list_trios(c.folded, {1, 2, 3}, 0.01);
    const std::size_t n = trio_count(one);
    // Rates as a null would give them, to see them read with their trios.
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<double>(i);
        // The rate depends on the position, so a trio read with its neighbour's rate is noticed:
        // position 17 has 8.5, 0.017 and no bound flag.
        one.rates.push_back({0.5 * x, 0.001 * x, i % 2 == 0});
    }
    std::vector<std::string> whole = read_all(one, 0, n);
    ASSERT_EQ(whole.size(), n);
    // The cut at 4097 lets the second piece start at an odd place, and its end, ten past the last
    // trio, must be cut back to the end of the list.
    std::vector<std::string> pieces = read_all(one, 0, 4097);
    for (const std::string& row : read_all(one, 4097, n + 10)) pieces.push_back(row);
    EXPECT_EQ(pieces, whole);
    EXPECT_TRUE(read_all(one, n, n + 1).empty());
    // The positions are out of order and lie on both sides of 4096; the trios must come back in
    // the order asked for, not in list order.
    const std::vector<std::size_t> positions = {n - 1, 0, 4096, 4095, 17};
    const std::vector<NearTrio> picked = trios_at(one, positions);
    ASSERT_EQ(picked.size(), positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        EXPECT_EQ(fields(picked[i]), whole[positions[i]]) << i;
        EXPECT_EQ(picked[i].rate.fdr, one.rates[positions[i]].fdr) << i;
        EXPECT_EQ(picked[i].rate.fdr_bound, one.rates[positions[i]].fdr_bound) << i;
    }
    // Without rates the trios of three threads are those of one.
    one.rates.clear();
    EXPECT_EQ(read_all(three, 0, trio_count(three)), read_all(one, 0, n));
}

TEST(ListedTrios, TriosGivenWholeAreListedStrongestFirstAndTakeTheRatesGiven) {
    NearTrio weak;
    weak.offspring = 4;
    weak.lod = -2;
    NearTrio tied_later = weak;
    tied_later.offspring = 6;
    tied_later.lod = 3;
    NearTrio tied_earlier = tied_later;
    tied_earlier.offspring = 2;
    NearTrio unknown = weak;
    unknown.offspring = 1;
    // A NaN is neither above nor below any number, so ordering by plain comparison would leave its
    // place undefined. The expected order puts it after every known lod.
    unknown.lod = std::nan("");
    NearTrio near = weak;
    near.offspring = 0;
    near.lod = 9;
    near.failing = {{1, FailureCause::mismatch}};
    // Lods of 9, 3, 3, -2 and NaN give offspring 0, 2, 6, 4, 1. The two threes are handed over
    // with offspring 6 before 2, so the tie must be settled by number and not by arrival.
    ListedTrios list = held_trios({weak, tied_later, unknown, near, tied_earlier});
    std::vector<int> order;
    read_trios(list, 0, trio_count(list), [&](const NearTrio& t) { order.push_back(t.offspring); });
    EXPECT_EQ(order, (std::vector<int>{0, 2, 6, 4, 1}));
    EXPECT_EQ(list.exact, 4u);
    EXPECT_FALSE(trio_exact(list, 0));
    ASSERT_EQ(list.lods.size(), 5u);
    EXPECT_EQ(list.lods[1], 3);
    list.rates.assign(5, DiscoveryRate{1, 0.25, false});
    EXPECT_EQ(trios_at(list, {3})[0].rate.fdr, 0.25);
}

}  // namespace
}  // namespace morvanti
