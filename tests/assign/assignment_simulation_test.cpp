#include "assign/assignment_simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "assign/parent_assignment.h"
#include "relations/frequency_table.h"
#include "stats/allele_frequencies.h"
#include "support/simulated_collection.h"

namespace morvanti::testing {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Equal, NaN counting as equal to NaN: the rows are compared bit for bit.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

void expect_same_rows(const SimulationResult& a, const SimulationResult& b) {
    ASSERT_EQ(a.rows.size(), b.rows.size());
    EXPECT_EQ(a.simulations, b.simulations);
    for (std::size_t r = 0; r < a.rows.size(); ++r) {
        EXPECT_TRUE(same(a.rows[r].critical_delta, b.rows[r].critical_delta)) << r;
        EXPECT_TRUE(same(a.rows[r].assigned_share, b.rows[r].assigned_share)) << r;
        EXPECT_TRUE(same(a.rows[r].correct_share, b.rows[r].correct_share)) << r;
    }
}

std::vector<std::vector<int>> no_partners(const GenotypeData& data) {
    return std::vector<std::vector<int>>(static_cast<std::size_t>(data.clone_count));
}

TEST(ConfidenceOfAnAssignment, StrictThenRelaxedAtOrAboveTheirDeltasNeverAtInf) {
    EXPECT_EQ(confidence_of(true, 5, 4, 2), Confidence::strict);
    EXPECT_EQ(confidence_of(true, 4, 4, 2), Confidence::strict);
    EXPECT_EQ(confidence_of(true, 3.9, 4, 2), Confidence::relaxed);
    EXPECT_EQ(confidence_of(true, 2, 4, 2), Confidence::relaxed);
    EXPECT_EQ(confidence_of(true, 1.9, 4, 2), Confidence::none);
    EXPECT_EQ(confidence_of(false, 5, 4, 2), Confidence::none);
    EXPECT_EQ(confidence_of(true, 100, INF, 2), Confidence::relaxed);
    EXPECT_EQ(confidence_of(true, INF, INF, INF), Confidence::none);
    EXPECT_STREQ(confidence_text(Confidence::strict), "strict");
    EXPECT_STREQ(confidence_text(Confidence::relaxed), "relaxed");
    EXPECT_STREQ(confidence_text(Confidence::none), "none");
}

TEST(CriticalDelta, SmallestDeltaAtTheLevelWithTiesTogetherAndDipsPassed) {
    // Ten offspring, seven assigned. From the largest delta down, the share
    // right among those at or above d: 5 -> 1/1, 4 -> 2/2, 3 -> 3/4 (the tie
    // goes in whole), 2 -> 4/5, 1 -> 4/6, 0.5 -> 4/7.
    // 0.95: reached at 5 and 4, so 4, with 2 of 10 assigned, both right.
    // 0.80: reached at 5, 4 and 2 (past the dip at 3), so 2, with 5 of 10
    // assigned, 4 of them right.
    std::vector<SimulatedOutcome> outcomes{{3, false},   {5, true}, {1, false}, {2, true},
                                           {0.5, false}, {3, true}, {4, true}};
    for (int order = 0; order < 2; ++order) {
        const CriticalDelta strict = critical_delta("pair", 0.95, outcomes, 10);
        EXPECT_STREQ(strict.kind, "pair");
        EXPECT_EQ(strict.level, 0.95);
        EXPECT_EQ(strict.critical_delta, 4);
        EXPECT_DOUBLE_EQ(strict.assigned_share, 0.2);
        EXPECT_DOUBLE_EQ(strict.correct_share, 1.0);
        const CriticalDelta relaxed = critical_delta("single", 0.80, outcomes, 10);
        EXPECT_EQ(relaxed.critical_delta, 2);
        EXPECT_DOUBLE_EQ(relaxed.assigned_share, 0.5);
        EXPECT_DOUBLE_EQ(relaxed.correct_share, 0.8);
        std::reverse(outcomes.begin(), outcomes.end());  // the tie the other way round
    }

    // 19 of 20 right is 0.95 exactly: reached.
    std::vector<SimulatedOutcome> nineteen(20, {1.5, true});
    nineteen[7].right = false;
    EXPECT_EQ(critical_delta("pair", 0.95, nineteen, 40).critical_delta, 1.5);

    // Never at the level: Inf, none assigned at it, no share right.
    for (const std::vector<SimulatedOutcome>& never :
         {std::vector<SimulatedOutcome>{{6, false}, {2, true}}, std::vector<SimulatedOutcome>{}}) {
        const CriticalDelta row = critical_delta("pair", 0.8, never, 10);
        EXPECT_EQ(row.critical_delta, INF);
        EXPECT_EQ(row.assigned_share, 0);
        EXPECT_TRUE(std::isnan(row.correct_share));
    }
}

// Informative genotypes: 20 loci of 12 alleles, typed everywhere, no errors.
SimulatedCollection clear_collection() {
    SimulationSettings settings;
    settings.founders = 80;
    settings.loci = 20;
    settings.alleles = 12;
    return simulate_collection(settings, 11);
}

TEST(SimulatedAssignments, SampledParentsOfClearGenotypesAreNamedSelfedOnesAsOneClone) {
    const SimulatedCollection simulated = clear_collection();
    const GenotypeData& data = *simulated.data;
    AssignmentOptions assignment;
    assignment.min_loci = 10;
    for (const double selfing : {0.0, 1.0}) {
        SimulationOptions options;
        options.simulations = 200;
        options.parents_sampled = 1;
        options.selfing = selfing;
        options.error_rate = 0;
        const SimulationResult result =
            simulate_assignments(data, observed_frequencies(data), no_partners(data), assignment, options, 2);
        EXPECT_EQ(result.simulations, 200);
        ASSERT_EQ(result.rows.size(), 4u);
        const char* kinds[] = {"pair", "pair", "single", "single"};
        const double levels[] = {0.95, 0.80, 0.95, 0.80};
        for (std::size_t r = 0; r < 4; ++r) {
            const CriticalDelta& row = result.rows[r];
            EXPECT_STREQ(row.kind, kinds[r]);
            EXPECT_EQ(row.level, levels[r]);
            EXPECT_LT(row.critical_delta, INF) << selfing << " " << r;
            EXPECT_GT(row.assigned_share, 0.9) << selfing << " " << r;
        }
    }
}

TEST(SimulatedAssignments, WithoutSampledParentsNothingIsRightSoNoDeltaIsCritical) {
    const SimulatedCollection simulated = clear_collection();
    const GenotypeData& data = *simulated.data;
    for (const double outside : {0.0, 1.0}) {
        SimulationOptions options;
        options.simulations = 100;
        options.parents_sampled = 0;
        options.outside_parents = outside;
        options.sibs = 0.5;
        const SimulationResult result =
            simulate_assignments(data, observed_frequencies(data), no_partners(data), AssignmentOptions{}, options, 2);
        ASSERT_EQ(result.rows.size(), 4u);
        for (const CriticalDelta& row : result.rows) {
            EXPECT_EQ(row.critical_delta, INF) << outside;
            EXPECT_EQ(row.assigned_share, 0) << outside;
        }
    }
}

TEST(SimulatedAssignments, SameSeedSameFiguresForAnyThreadCount) {
    SimulationSettings settings;
    settings.founders = 60;
    settings.families = 30;
    settings.missing = 0.1;
    settings.error_rate = 0.02;
    const SimulatedCollection simulated = simulate_collection(settings, 5);
    const GenotypeData& data = *simulated.data;
    SimulationOptions options;
    options.simulations = 300;
    options.outside_parents = 0.5;
    options.selfing = 0.1;
    options.seed = 9;
    const FrequencyTable frequencies = observed_frequencies(data);
    const SimulationResult one = simulate_assignments(data, frequencies, no_partners(data), {}, options, 1);
    const SimulationResult four = simulate_assignments(data, frequencies, no_partners(data), {}, options, 4);
    expect_same_rows(one, four);
    expect_same_rows(one, simulate_assignments(data, frequencies, no_partners(data), {}, options, 3));
}

// A collection of founders and their offspring with only a share of the
// founders kept, the others being parents that were not sampled, and the
// offspring's true parents by their positions in it (-1 for one left out).
struct PartlySampled {
    std::unique_ptr<GenotypeData> data = std::make_unique<GenotypeData>();
    std::vector<int> offspring;
    std::vector<std::array<int, 2>> parents;
};

PartlySampled partly_sampled(const SimulatedCollection& simulated, int founders, double sampled, std::uint64_t seed) {
    const GenotypeData& full = *simulated.data;
    std::mt19937_64 random(seed);
    std::vector<int> position(static_cast<std::size_t>(full.clone_count), -1);
    PartlySampled result;
    GenotypeData& data = *result.data;
    data.locus_count = full.locus_count;
    data.loci = full.loci;
    data.clones.clear();
    for (int c = 0; c < full.clone_count; ++c) {
        const bool kept = c >= founders || static_cast<double>(random() >> 11) * 0x1.0p-53 < sampled;
        if (!kept) continue;
        position[static_cast<std::size_t>(c)] = static_cast<int>(data.clones.size());
        data.clones.push_back(full.clones[static_cast<std::size_t>(c)]);
    }
    data.clone_count = static_cast<std::int32_t>(data.clones.size());
    count_allele_copies(data);
    for (int k = 0; k < data.locus_count; ++k) store_allele_frequencies(data, k);
    for (const std::array<int, 3>& trio : simulated.trios) {
        result.offspring.push_back(position[static_cast<std::size_t>(trio[2])]);
        result.parents.push_back(
            {position[static_cast<std::size_t>(trio[0])], position[static_cast<std::size_t>(trio[1])]});
    }
    return result;
}

TEST(SimulatedAssignments, CriticalDeltasHoldForRealOffspringAndAgreeAcrossSeeds) {
    // 600 founders, 150 families of two full sibs, 16 loci with 5% of the
    // genotypes missing and 1% mistyped; four in five founders kept, so that
    // some 190 of the 300 offspring have both parents in the collection and
    // some 100 one of them.
    SimulationSettings settings;
    settings.founders = 600;
    settings.families = 150;
    settings.offspring_per_family = 2;
    settings.loci = 16;
    settings.alleles = 10;
    settings.missing = 0.05;
    settings.error_rate = 0.01;
    const SimulatedCollection simulated = simulate_collection(settings, 21);
    const PartlySampled sample = partly_sampled(simulated, settings.founders, 0.8, 4);
    const GenotypeData& data = *sample.data;
    const FrequencyTable frequencies = observed_frequencies(data);

    AssignmentOptions assignment;
    assignment.min_loci = 8;
    assignment.selfing = false;
    SimulationOptions options;
    options.simulations = 1000;
    options.parents_sampled = 0.8;
    options.outside_parents = 0.5;
    options.sibs = 1;  // every real offspring has its full sib in the collection
    options.error_rate = 0.01;
    const SimulationResult first = simulate_assignments(data, frequencies, no_partners(data), assignment, options, 4);
    options.seed = 2;
    const SimulationResult second = simulate_assignments(data, frequencies, no_partners(data), assignment, options, 4);
    ASSERT_EQ(first.rows.size(), 4u);
    ASSERT_EQ(second.rows.size(), 4u);

    // The real offspring against the rest of the collection: per row, those
    // at or above its critical delta, and of them the right ones.
    const CandidateSet candidates{&data, nullptr, nullptr};
    std::array<int, 4> reaching{};
    std::array<int, 4> right{};
    const auto names = [](int candidate, int truth) { return truth >= 0 && candidate == truth; };
    for (std::size_t i = 0; i < sample.offspring.size(); ++i) {
        const int o = sample.offspring[i];
        const Assignment made =
            assign_parents(data.clones[static_cast<std::size_t>(o)], o, candidates, frequencies, assignment);
        const auto [x, y] = sample.parents[i];
        const bool pair_right = (names(made.pair.parent1, x) && names(made.pair.parent2, y)) ||
                                (names(made.pair.parent1, y) && names(made.pair.parent2, x));
        const bool single_right = names(made.single.parent, x) || names(made.single.parent, y);
        for (std::size_t r = 0; r < 4; ++r) {
            const bool pair = r < 2;
            const bool assigned = pair ? made.pair.assigned : made.single.assigned;
            const double delta = pair ? made.pair.delta : made.single.delta;
            if (!assigned || !(delta >= first.rows[r].critical_delta)) continue;
            ++reaching[r];
            if (pair ? pair_right : single_right) ++right[r];
        }
    }
    // Right at least about as often as the level: no more than three
    // standard errors below it. A single parent's strict delta rests on the
    // few offspring with one parent in the collection and no close relative
    // in its place; at this size it is too rough a figure to check.
    for (const std::size_t r : {0u, 1u, 3u}) {
        const double level = first.rows[r].level;
        const double n = reaching[r];
        ASSERT_GE(n, 100) << r;
        EXPECT_GE(right[r] / n, level - 3 * std::sqrt(level * (1 - level) / n)) << r << ": " << right[r] << " of " << n;
    }

    // Independent seeds give other figures, but close ones.
    bool any_different = false;
    for (const std::size_t r : {0u, 1u, 3u}) {
        const CriticalDelta& a = first.rows[r];
        const CriticalDelta& b = second.rows[r];
        EXPECT_NEAR(a.critical_delta, b.critical_delta, 0.25 * std::max({a.critical_delta, b.critical_delta, 1.0}))
            << r;
        EXPECT_NEAR(a.assigned_share, b.assigned_share, 0.1) << r;
        any_different = any_different || a.critical_delta != b.critical_delta || a.assigned_share != b.assigned_share;
    }
    EXPECT_TRUE(any_different);
}

}  // namespace
}  // namespace morvanti::testing
