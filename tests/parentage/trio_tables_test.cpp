#include "parentage/trio_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "data/allele_coding.h"
#include "stats/allele_frequencies.h"

namespace morvanti {
namespace {

constexpr std::int32_t M = MISSING_ALLELE;

// Loci at which the offspring lacks an allele of each parent, of those where
// all six alleles are present, counted locus by locus.
int failing_loci(const GenotypeData& data, std::size_t x, std::size_t y, std::size_t o) {
    int failing = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(data.locus_count); ++k) {
        const AllelePair& a = data.clones[x].alleles[k];
        const AllelePair& b = data.clones[y].alleles[k];
        const AllelePair& c = data.clones[o].alleles[k];
        if (a.first == M || a.second == M || b.first == M || b.second == M || c.first == M || c.second == M) continue;
        if (!((carries(a, c.first) && carries(b, c.second)) || (carries(b, c.first) && carries(a, c.second))))
            ++failing;
    }
    return failing;
}

// The masks of offspring o with parent p are right at every locus where both
// are complete.
void expect_shared(const GenotypeData& data, std::size_t o, std::size_t p, const SharedMasks& masks) {
    for (std::size_t k = 0; k < static_cast<std::size_t>(data.locus_count); ++k) {
        const AllelePair& a = data.clones[o].alleles[k];
        const AllelePair& b = data.clones[p].alleles[k];
        if (a.first == M || a.second == M || b.first == M || b.second == M) continue;
        ASSERT_EQ((masks.first >> k) & 1, carries(b, a.first) ? 1u : 0u) << o << " with " << p << " at " << k;
        ASSERT_EQ((masks.second >> k) & 1, carries(b, a.second) ? 1u : 0u) << o << " with " << p << " at " << k;
    }
}

// Clones that lack alleles at up to all loci in about equal numbers, so
// that sparse and other parents are both common whatever the limit.
std::unique_ptr<GenotypeData> random_data(std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = 1 + below(7);
    data->clone_count = 3 + below(70);
    for (std::size_t c = 0; c < static_cast<std::size_t>(data->clone_count); ++c) {
        CloneRecord& clone = data->clones[c];
        const int lacking = below(data->locus_count + 1);
        for (std::size_t k = 0; k < static_cast<std::size_t>(data->locus_count) + 1; ++k) {
            clone.alleles[k] = {100 + 2 * below(3), below(12) == 0 ? -5 : 100 + 2 * below(3)};
            if (static_cast<int>(k) < lacking) clone.alleles[k].second = M;
            if (clone.alleles[k].first > 0 || clone.alleles[k].second > 0) ++clone.typed_loci;
        }
        if (below(10) == 0) clone = {};  // untyped
    }
    code_alleles(*data);
    return data;
}

// For every pair of parents, the offspring visited include every one with no
// more failing loci than the tolerance, in ascending order, with the masks it
// shares with parent (1); whichever sparse limit, so that each of the three
// ways of finding them is taken, and in every form of the masks.
TEST(TrioTables, EveryOffspringWithinTheToleranceIsVisited) {
    int within = 0;
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        const auto data = random_data(seed);
        const std::size_t n = static_cast<std::size_t>(data->clone_count);
        for (const int tolerance : {0, 1, 3}) {
            for (const bool typed_only : {true, false}) {
                for (const auto& [limit, form] :
                     {std::pair<std::optional<int>, std::optional<MaskForm>>{std::nullopt, std::nullopt},
                      {0, MaskForm::word_bytes},
                      {2, MaskForm::values},
                      {std::nullopt, MaskForm::values}}) {
                    const TrioTables tables = build_trio_tables(*data, {tolerance, typed_only, limit, form},
                                                                {3, 1, InjectedFailure::none, 0});
                    GatheredCandidates gathered = gathered_room(tables);
                    for (std::size_t x = 0; x < n; ++x) {
                        gather_candidates(tables, x, gathered);
                        for (std::size_t y = x + 1; y < n; ++y) {
                            std::set<std::size_t> visited;
                            std::size_t last = 0;
                            for_each_possible_offspring(
                                tables, x, y, gathered,
                                [&](std::size_t o, const SharedMasks& with_x, const SharedMasks& with_y) {
                                    EXPECT_TRUE(visited.empty() || o > last);
                                    last = o;
                                    visited.insert(o);
                                    expect_shared(*data, o, x, with_x);
                                    expect_shared(*data, o, y, with_y);
                                });
                            for (std::size_t o = 0; o < n; ++o) {
                                if (o == x || o == y) continue;
                                const bool takes_part =
                                    !typed_only || (data->clones[x].typed_loci > 0 && data->clones[y].typed_loci > 0 &&
                                                    data->clones[o].typed_loci > 0);
                                if (!takes_part || failing_loci(*data, x, y, o) > tolerance) continue;
                                ++within;
                                ASSERT_EQ(visited.count(o), 1u) << "seed " << seed << ", trio " << x << " " << y << " "
                                                                << o << ", tolerance " << tolerance;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(within, 0);
}

// Where nearly every trio passes, a stretch of the loops holds one parent (2)
// and its output stays within what a unit keeps in memory; the same tables
// without output to weigh cut the loops by the offspring tried alone.
TEST(TrioTables, StretchesWhereMostTriosPassAreKeptShort) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = 6;
    data->clone_count = 300;
    for (std::size_t c = 0; c < 300; ++c) {
        for (std::size_t k = 0; k < 6; ++k) data->clones[c].alleles[k] = {100, 102};
        data->clones[c].typed_loci = 6;
    }
    code_alleles(*data);
    const TrioTables tables = build_trio_tables(*data, TrioTableOptions{}, OrderedRunSettings{});
    EXPECT_EQ(tables.sharing_candidates[0], 299u);
    const std::size_t block = 2000;
    const ParentStretches weighed(tables, block);
    const ParentStretches by_trials(tables);
    EXPECT_LT(by_trials.size(), weighed.size());
    std::size_t parents2 = 0;
    for (std::size_t s = 0; s < weighed.size(); ++s) {
        const ParentStretch stretch = weighed[s];
        const std::size_t count = stretch.end_parent2 - stretch.first_parent2;
        EXPECT_TRUE(count == 1 || count * 300 * block <= ParentStretches::OUTPUT_PER_STRETCH) << "stretch " << s;
        parents2 += count;
    }
    EXPECT_EQ(parents2, 300u * 299u / 2);
}

}  // namespace
}  // namespace morvanti
