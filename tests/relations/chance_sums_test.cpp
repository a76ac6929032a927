#include "relations/chance_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "relations/chance.h"
#include "relations/frequency_table.h"
#include "support/simulated_collection.h"

namespace morvanti::testing {
namespace {

// Budgets that force each way of summing: grouped by mask, over the subsets
// of the varying loci, and sampled.
constexpr ChanceBudget BY_GROUPS{1e15, -1, 1};
constexpr ChanceBudget BY_SUBSETS{0, 64, 1};
constexpr ChanceBudget BY_SAMPLES{0, -1, std::uint64_t{1} << 16};

LocusMask loci(std::initializer_list<int> list) {
    LocusMask mask = 0;
    for (const int k : list) mask |= LocusMask{1} << k;
    return mask;
}

std::vector<LocusMask> present_masks_of(const GenotypeData& data) {
    std::vector<LocusMask> masks;
    for (int c = 0; c < data.clone_count; ++c) {
        LocusMask mask = 0;
        for (int k = 0; k < data.locus_count; ++k) {
            const AllelePair& pair = data.clones[static_cast<std::size_t>(c)].alleles[static_cast<std::size_t>(k)];
            if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE) mask |= LocusMask{1} << k;
        }
        masks.push_back(mask);
    }
    return masks;
}

// Clones given by allele indices per locus, frequencies left to the caller.
std::unique_ptr<GenotypeData> indexed_clones(int loci, const std::vector<std::vector<AllelePair>>& clones) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = loci;
    data->clone_count = static_cast<int>(clones.size());
    for (std::size_t c = 0; c < clones.size(); ++c)
        for (std::size_t k = 0; k < clones[c].size(); ++k) data->clones[c].alleles[k] = clones[c][k];
    return data;
}

RelationOptions near_options(int mismatches, int min_loci) {
    RelationOptions options;
    options.mismatches = mismatches;
    options.min_loci = min_loci;
    return options;
}

TEST(LocusChancesFromATable, ObservedFrequenciesGiveTheStatisticsFigures) {
    SimulationSettings settings;
    settings.founders = 40;
    settings.loci = 4;
    settings.alleles = 5;
    settings.missing = 0.1;
    const SimulatedCollection simulated = simulate_collection(settings, 3);
    const std::vector<LocusChances> from_loci = locus_chances(*simulated.data);
    const std::vector<LocusChances> from_table = locus_chances(*simulated.data, observed_frequencies(*simulated.data));
    ASSERT_EQ(from_table.size(), from_loci.size());
    for (std::size_t k = 0; k < from_loci.size(); ++k) {
        EXPECT_EQ(from_table[k].non_exclusion_pair, from_loci[k].non_exclusion_pair) << k;
        EXPECT_EQ(from_table[k].non_exclusion_single, from_loci[k].non_exclusion_single) << k;
        EXPECT_EQ(from_table[k].identity_unrelated, from_loci[k].identity_unrelated) << k;
        EXPECT_EQ(from_table[k].identity_sibs, from_loci[k].identity_sibs) << k;
    }
}

TEST(LocusChancesFromATable, TheTableNotTheStoredFrequenciesCounts) {
    // Stored .8/.2 at both loci; the table says .5/.5 at the first and
    // nothing at the second. For .5/.5 (q = .75): NE_pp = 2 x .25 x .5625 +
    // .5 x (2 x .5625 - .25) = .71875, NE_1 = 2 x .25 x .75 + .5 = .875,
    // PI = 2 x .0625 + .5^2 = .375, PI(sib) = .25 + .25 + .125 - .03125.
    auto data = indexed_clones(2, {});
    for (LocusTable& locus : data->loci) {
        locus.allele_count = 2;
        locus.frequencies[0] = 0.8;
        locus.frequencies[1] = 0.2;
    }
    const FrequencyTable table{{{0.5, 0.5}}};
    const std::vector<LocusChances> chances = locus_chances(*data, table);
    ASSERT_EQ(chances.size(), 2u);
    EXPECT_NEAR(chances[0].non_exclusion_pair, 0.71875, 1e-15);
    EXPECT_NEAR(chances[0].non_exclusion_single, 0.875, 1e-15);
    EXPECT_NEAR(chances[0].identity_unrelated, 0.375, 1e-15);
    EXPECT_NEAR(chances[0].identity_sibs, 0.59375, 1e-15);
    // No frequencies: the sums over the genotypes are empty, 0 as PI is, as
    // for a locus without alleles.
    EXPECT_EQ(chances[1].non_exclusion_pair, 0.0);
    EXPECT_EQ(chances[1].non_exclusion_single, 0.0);
    EXPECT_EQ(chances[1].identity_unrelated, 0.0);
    EXPECT_EQ(chances[1].identity_sibs, 0.25);
}

TEST(IdentityTail, AtMostTheDifferingLociOfTheComparedOnes) {
    const std::vector<double> agree = {0.5, 0.2, 0.9};
    EXPECT_NEAR(identity_tail(agree, loci({0, 2}), 0), 0.45, 1e-15);
    EXPECT_NEAR(identity_tail(agree, loci({0, 2}), 1), 1 - 0.5 * 0.1, 1e-15);
    EXPECT_EQ(identity_tail(agree, loci({0, 2}), 2), 1.0);
    EXPECT_NEAR(identity_tail(agree, loci({0, 1, 2}), 1), 0.09 + 0.5 * 0.2 * 0.1 + 0.5 * 0.8 * 0.9 + 0.5 * 0.2 * 0.9,
                1e-15);
    EXPECT_EQ(identity_tail(agree, 0, 0), 1.0);
}

// Per locus (NE_pp, NE_1, PI): (.6, .9, .5), (.5, .8, .4), (.25, .7, .2).
std::vector<LocusChances> hand_chances() {
    std::vector<LocusChances> chances(3);
    const double pair[] = {0.6, 0.5, 0.25};
    const double single[] = {0.9, 0.8, 0.7};
    const double identity[] = {0.5, 0.4, 0.2};
    for (std::size_t k = 0; k < 3; ++k) {
        chances[k].non_exclusion_pair = pair[k];
        chances[k].non_exclusion_single = single[k];
        chances[k].identity_unrelated = identity[k];
        chances[k].identity_sibs = 0.9;
    }
    return chances;
}

struct RunCase {
    int min_loci;
    double tested_pairs, pairs_exact, pairs_near;
    double tested_duos, duos_exact, duos_near;
    double tested_trios, trios_exact, trios_near;
};

// Clones A {0,1,2}, B {0,1}, C {0,2}, D {0,1,2}, and for the pairs also
// E {0,1,2}; K = 1.
// Pairs: {0,1} x3 (AB BD BE), {0,2} x3 (AC CD CE), {0,1,2} x3 (AD AE DE), {0}
// (BC). PI: {0,1} .2, near 1 - .5 x .6 = .7; {0,2} .1, near .6; {0,1,2}
// .04, near .04 + .5 x .4 x .8 + .5 x .6 x .2 + .5 x .4 x .2 = .3; {0} .5,
// near 1. M = 2: .6 + .3 + .12 = 1.02, near 2.1 + 1.8 + .9 = 4.8.
// Duos (A-D): {0,1} x2, {0,2} x2, {0,1,2}, {0}. NE_1: {0,1} .72, near
// .98; {0,2} .63, near .97; {0,1,2} .504, near .504 + .056 + .126 + .216 =
// .902; {0} .9, near 1. M = 2: 1.44 + 1.26 + .504 = 3.204, near 4.802.
// Trios (A-D, offspring and pair): {0} x6, {0,1} x3, {0,2} x3. NE_pp: {0}
// .6, {0,1} .3 (near 1 - .4 x .5 = .8), {0,2} .15 (near 1 - .4 x .75 = .7).
// A trio needs M passing: with M = 2 no locus may fail at {0,1} or {0,2}.
const RunCase run_cases[] = {
    {0, 10, 1.52, 5.8, 6, 4.104, 5.802, 12, 4.95, 3.6 + 2.4 + 2.1},
    {1, 10, 1.52, 5.8, 6, 4.104, 5.802, 12, 4.95, 3.6 + 2.4 + 2.1},
    {2, 9, 1.02, 4.8, 5, 3.204, 4.802, 6, 1.35, 1.35},
    {3, 3, 0.12, 0.9, 1, 0.504, 0.902, 0, 0, 0},
};

void expect_estimate(const ChanceEstimate& estimate, double expected, const char* what) {
    if (!estimate.sampled) {
        EXPECT_NEAR(estimate.value, expected, 1e-12) << what;
        EXPECT_EQ(estimate.standard_error, 0.0) << what;
        return;
    }
    EXPECT_NEAR(estimate.value, expected, 5 * estimate.standard_error + 1e-12) << what;
}

struct Way {
    const char* what;
    ChanceBudget budget;
    bool sampled;
};
const Way run_ways[] = {
    {"the run's budget", RUN_BUDGET, false},
    {"by groups", BY_GROUPS, false},
    {"by subsets", BY_SUBSETS, false},
    {"by samples", BY_SAMPLES, true},
};

TEST(RunChances, HandWorkedSumsOverEachUnitsOwnLoci) {
    const LocusMask full = loci({0, 1, 2});
    const std::vector<LocusMask> folded = {full, loci({0, 1}), loci({0, 2}), full};
    std::vector<LocusMask> whole = folded;
    whole.push_back(full);
    for (const RunCase& c : run_cases) {
        for (const Way& way : run_ways) {
            SCOPED_TRACE(::testing::Message() << "M " << c.min_loci << ", " << way.what);
            const ChanceBudget& budget = way.budget;
            const bool sampled = way.sampled;
            const RunChances run = run_chances(whole, folded, hand_chances(), near_options(1, c.min_loci), 5, budget);
            expect_estimate(run.pairs_exact, c.pairs_exact, "pairs");
            expect_estimate(run.pairs_near, c.pairs_near, "near pairs");
            expect_estimate(run.duos_exact, c.duos_exact, "duos");
            expect_estimate(run.duos_near, c.duos_near, "near duos");
            expect_estimate(run.trios_exact, c.trios_exact, "trios");
            expect_estimate(run.trios_near, c.trios_near, "near trios");
            EXPECT_EQ(run.pairs_exact.sampled, sampled);
            EXPECT_EQ(run.trios_near.sampled, sampled);
            // A sampled count is a share of draws: a binomial error.
            const auto count_error = [&](double units) {
                return sampled ? 5 * units * std::sqrt(0.25 / static_cast<double>(budget.samples)) : 1e-9;
            };
            EXPECT_NEAR(run.tested_pairs, c.tested_pairs, count_error(10));
            EXPECT_NEAR(run.tested_duos, c.tested_duos, count_error(6));
            EXPECT_NEAR(run.tested_trios, c.tested_trios, count_error(12));
        }
    }
    // No failing locus allowed: the near figures are the exact ones.
    const RunChances exact = run_chances(whole, folded, hand_chances(), near_options(0, 1), 5);
    EXPECT_NEAR(exact.pairs_near.value, 1.52, 1e-12);
    EXPECT_NEAR(exact.duos_near.value, 4.104, 1e-12);
    EXPECT_NEAR(exact.trios_near.value, 4.95, 1e-12);
}

TEST(RunChances, TooFewClonesTestNothing) {
    for (const std::vector<LocusMask>& masks : {std::vector<LocusMask>{}, std::vector<LocusMask>{7}, {7, 7}}) {
        const RunChances run = run_chances(masks, masks, hand_chances(), near_options(1, 1), 5);
        EXPECT_EQ(run.tested_pairs, masks.size() == 2 ? 1.0 : 0.0);
        EXPECT_EQ(run.tested_trios, 0.0);
        EXPECT_EQ(run.trios_near.value, 0.0);
        EXPECT_FALSE(run.trios_near.sampled);
    }
}

TEST(RunChances, SampledUnitsHoldDistinctClones) {
    // Every pair of the first set and every trio of the second compares
    // locus 0 alone; a clone drawn twice would make a unit of more loci.
    const std::vector<LocusMask> pairs = {loci({0, 1}), loci({0, 2}), loci({0})};
    const std::vector<LocusMask> trios = {loci({0, 1, 2}), loci({0, 1, 2}), loci({0})};
    const RunChances run = run_chances(pairs, trios, hand_chances(), near_options(0, 1), 5, BY_SAMPLES);
    ASSERT_TRUE(run.pairs_exact.sampled);
    EXPECT_NEAR(run.pairs_exact.value, 3 * 0.5, 1e-12);
    EXPECT_NEAR(run.trios_exact.value, 3 * 0.6, 1e-12);
    EXPECT_NEAR(run.trios_exact.standard_error, 0.0, 1e-12);
}

// What a run passes among the units of a collection, by the tests of the
// searches: identical unordered genotypes, a shared allele, the exclusion
// test. Counted with at most 0 and at most K failing loci.
struct Passing {
    double tested_pairs = 0, pairs = 0, near_pairs = 0;
    double tested_duos = 0, duos = 0, near_duos = 0;
    double tested_trios = 0, trios = 0, near_trios = 0;
};

bool same_genotype(const AllelePair& a, const AllelePair& b) {
    return (a.first == b.first && a.second == b.second) || (a.first == b.second && a.second == b.first);
}

bool shares_allele(const AllelePair& a, const AllelePair& b) { return carries(b, a.first) || carries(b, a.second); }

bool fits_as_offspring(const AllelePair& x, const AllelePair& y, const AllelePair& o) {
    return (carries(x, o.first) && carries(y, o.second)) || (carries(x, o.second) && carries(y, o.first));
}

Passing count_passing(const GenotypeData& data, const RelationOptions& options) {
    const std::vector<LocusMask> present = present_masks_of(data);
    const auto at = [&](int clone, int k) -> const AllelePair& {
        return data.clones[static_cast<std::size_t>(clone)].alleles[static_cast<std::size_t>(k)];
    };
    const auto failing = [&](LocusMask compared, auto fails) {
        int count = 0;
        for (int k = 0; k < data.locus_count; ++k)
            if ((compared >> k & 1) != 0 && fails(k)) ++count;
        return count;
    };
    Passing passing;
    const int n = data.clone_count;
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) {
            const LocusMask compared = present[static_cast<std::size_t>(a)] & present[static_cast<std::size_t>(b)];
            if (std::popcount(compared) < options.min_loci) continue;
            const int differing = failing(compared, [&](int k) { return !same_genotype(at(a, k), at(b, k)); });
            const int unshared = failing(compared, [&](int k) { return !shares_allele(at(a, k), at(b, k)); });
            ++passing.tested_pairs;
            ++passing.tested_duos;
            passing.pairs += differing == 0 ? 1 : 0;
            passing.near_pairs += differing <= options.mismatches ? 1 : 0;
            passing.duos += unshared == 0 ? 1 : 0;
            passing.near_duos += unshared <= options.mismatches ? 1 : 0;
        }
    }
    for (int o = 0; o < n; ++o) {
        for (int x = 0; x < n; ++x) {
            for (int y = x + 1; y < n; ++y) {
                if (x == o || y == o) continue;
                const LocusMask compared = present[static_cast<std::size_t>(o)] & present[static_cast<std::size_t>(x)] &
                                           present[static_cast<std::size_t>(y)];
                const int loci_compared = std::popcount(compared);
                if (loci_compared < options.min_loci) continue;
                const int fails =
                    failing(compared, [&](int k) { return !fits_as_offspring(at(x, k), at(y, k), at(o, k)); });
                ++passing.tested_trios;
                passing.trios += fails == 0 ? 1 : 0;
                passing.near_trios += fails <= options.mismatches && loci_compared - fails >= options.min_loci ? 1 : 0;
            }
        }
    }
    return passing;
}

SimulationSettings unrelated_with_missing(int founders, int alleles = 5) {
    SimulationSettings settings;
    settings.founders = founders;
    settings.loci = 6;
    settings.alleles = alleles;
    settings.missing = 0.2;
    return settings;
}

// The frequencies the simulation draws from: allele number a (size 100 + 2a)
// in proportion to 1 / (a + 1). Figures with the observed frequencies of the
// same small collection run high (a frequency matched with itself), so the
// calibration takes the truth.
FrequencyTable drawn_frequencies(const GenotypeData& data, int alleles) {
    double total = 0;
    for (int a = 0; a < alleles; ++a) total += 1.0 / (a + 1);
    FrequencyTable table;
    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
        table.by_locus.emplace_back();
        for (int i = 0; i < locus.allele_count; ++i)
            table.by_locus.back().push_back(1.0 / ((locus.allele_sizes[static_cast<std::size_t>(i)] - 100) / 2 + 1) /
                                            total);
    }
    return table;
}

// Per seed of a simulation of unrelated clones: what passes, the figures
// over the units tested, the figures over every unit and locus, and the
// rows summed over all offspring (by failing loci allowed, 0 and 1).
struct SeedFigures {
    Passing observed;
    RunChances run;
    ChanceExpectations unpenalised;
    std::vector<double> single_rows = std::vector<double>(2), pair_rows = std::vector<double>(2);
};

const RelationOptions CALIBRATION_OPTIONS = near_options(1, 3);

const std::vector<SeedFigures>& calibration_seeds() {
    static const std::vector<SeedFigures> seeds = [] {
        constexpr int ALLELES = 4;
        std::vector<SeedFigures> figures;
        for (std::uint64_t seed = 1; seed <= 16; ++seed) {
            const SimulatedCollection simulated = simulate_collection(unrelated_with_missing(60, ALLELES), seed);
            const GenotypeData& data = *simulated.data;
            const FrequencyTable truth = drawn_frequencies(data, ALLELES);
            const std::vector<LocusChances> chances = locus_chances(data, truth);
            const std::vector<LocusMask> present = present_masks_of(data);
            SeedFigures seed_figures;
            seed_figures.observed = count_passing(data, CALIBRATION_OPTIONS);
            seed_figures.run = run_chances(present, present, chances, CALIBRATION_OPTIONS, seed);
            seed_figures.unpenalised = chance_expectations(data, chances, CALIBRATION_OPTIONS.mismatches);
            for (int o = 0; o < data.clone_count; ++o) {
                const std::vector<double> singles = expected_single_parents(data, truth, o, CALIBRATION_OPTIONS);
                const std::vector<double> pairs = expected_parent_pairs(data, truth, o, CALIBRATION_OPTIONS);
                for (std::size_t f = 0; f < 2; ++f) {
                    seed_figures.single_rows[f] += singles[f];
                    seed_figures.pair_rows[f] += pairs[f];
                }
            }
            figures.push_back(seed_figures);
        }
        return figures;
    }();
    return seeds;
}

// How far a figure misses the counts, in standard errors of the mean miss
// over the seeds. The units of a collection share clones, so their counts
// spread far more than Poisson counts would (the trios by several times
// over): the spread is taken from the seeds.
template <typename Miss>
double misses_by(Miss miss) {
    const std::vector<SeedFigures>& seeds = calibration_seeds();
    double sum = 0;
    double squares = 0;
    for (const SeedFigures& seed : seeds) {
        sum += miss(seed);
        squares += miss(seed) * miss(seed);
    }
    const auto n = static_cast<double>(seeds.size());
    const double mean = sum / n;
    const double variance = (squares - n * mean * mean) / (n - 1);
    return mean / std::sqrt(variance / n);
}

TEST(RunChances, CalibratedOnUnrelatedClonesWithMissingData) {
    for (const SeedFigures& seed : calibration_seeds()) {
        // Exact counts of the units tested.
        EXPECT_EQ(seed.run.tested_pairs, seed.observed.tested_pairs);
        EXPECT_EQ(seed.run.tested_duos, seed.observed.tested_duos);
        EXPECT_EQ(seed.run.tested_trios, seed.observed.tested_trios);
    }
    struct Figure {
        const char* what;
        double (*observed)(const SeedFigures&);
        double (*expected)(const SeedFigures&);
        double (*unpenalised)(const SeedFigures&);
    };
    const Figure figures[] = {
        {"pairs", [](const SeedFigures& s) { return s.observed.pairs; },
         [](const SeedFigures& s) { return s.run.pairs_exact.value; },
         [](const SeedFigures& s) { return s.unpenalised.identical_pairs; }},
        {"near pairs", [](const SeedFigures& s) { return s.observed.near_pairs; },
         [](const SeedFigures& s) { return s.run.pairs_near.value; },
         [](const SeedFigures& s) { return s.unpenalised.near_pairs; }},
        {"duos", [](const SeedFigures& s) { return s.observed.duos; },
         [](const SeedFigures& s) { return s.run.duos_exact.value; },
         [](const SeedFigures& s) { return s.unpenalised.duos; }},
        {"near duos", [](const SeedFigures& s) { return s.observed.near_duos; },
         [](const SeedFigures& s) { return s.run.duos_near.value; },
         [](const SeedFigures& s) { return s.unpenalised.near_duos; }},
        {"trios", [](const SeedFigures& s) { return s.observed.trios; },
         [](const SeedFigures& s) { return s.run.trios_exact.value; },
         [](const SeedFigures& s) { return s.unpenalised.trios; }},
        {"near trios", [](const SeedFigures& s) { return s.observed.near_trios; },
         [](const SeedFigures& s) { return s.run.trios_near.value; },
         [](const SeedFigures& s) { return s.unpenalised.near_trios; }},
    };
    for (const Figure& f : figures) {
        const double miss = misses_by([&](const SeedFigures& s) { return f.observed(s) - f.expected(s); });
        EXPECT_LT(std::abs(miss), 4.0) << f.what;
        // The figures over every unit and every locus miss by far.
        const double unpenalised = misses_by([&](const SeedFigures& s) { return f.observed(s) - f.unpenalised(s); });
        EXPECT_GT(std::abs(unpenalised), 4.0) << f.what;
    }
}

TEST(RunChances, AllWaysOfSummingAgreeOnASimulatedCollection) {
    const SimulatedCollection simulated = simulate_collection(unrelated_with_missing(40), 21);
    const GenotypeData& data = *simulated.data;
    const std::vector<LocusChances> chances = locus_chances(data, observed_frequencies(data));
    const std::vector<LocusMask> present = present_masks_of(data);
    const RelationOptions options = near_options(2, 2);
    const RunChances groups = run_chances(present, present, chances, options, 1, BY_GROUPS);
    const RunChances subsets = run_chances(present, present, chances, options, 1, BY_SUBSETS);
    const RunChances sampled = run_chances(present, present, chances, options, 1, BY_SAMPLES);
    const auto estimates_of = [](const RunChances& run) {
        return std::vector<const ChanceEstimate*>{&run.pairs_exact, &run.pairs_near,  &run.duos_exact,
                                                  &run.duos_near,   &run.trios_exact, &run.trios_near};
    };
    const auto by_groups = estimates_of(groups);
    const auto by_subsets = estimates_of(subsets);
    const auto by_samples = estimates_of(sampled);
    for (std::size_t i = 0; i < by_groups.size(); ++i) {
        EXPECT_FALSE(by_groups[i]->sampled);
        EXPECT_NEAR(by_subsets[i]->value, by_groups[i]->value, 1e-12 * by_groups[i]->value) << i;
        ASSERT_TRUE(by_samples[i]->sampled);
        EXPECT_GT(by_samples[i]->standard_error, 0.0);
        EXPECT_NEAR(by_samples[i]->value, by_groups[i]->value, 5 * by_samples[i]->standard_error) << i;
    }
    EXPECT_EQ(subsets.tested_trios, groups.tested_trios);
    EXPECT_EQ(subsets.tested_pairs, groups.tested_pairs);

    // The draws follow the seed alone: not the thread count.
    RelationOptions threaded = options;
    threaded.threads = 8;
    const RunChances again = run_chances(present, present, chances, threaded, 1, BY_SAMPLES);
    EXPECT_EQ(again.trios_near.value, sampled.trios_near.value);
    EXPECT_EQ(again.pairs_exact.standard_error, sampled.pairs_exact.standard_error);
    EXPECT_EQ(again.tested_duos, sampled.tested_duos);
    const RunChances other_seed = run_chances(present, present, chances, options, 2, BY_SAMPLES);
    EXPECT_NE(other_seed.trios_near.value, sampled.trios_near.value);
}

// Offspring O (0) is (0, 0) at locus 0 and (0, 1) at locus 1; candidates X
// and V are typed at both loci, Y at locus 1 only, Z at locus 0 only, W at
// neither. Frequencies .5/.5 and .6/.3/.1.
std::unique_ptr<GenotypeData> row_clones(std::int32_t second_allele_at_1) {
    const AllelePair none{MISSING_ALLELE, MISSING_ALLELE};
    const AllelePair some{1, 1};
    return indexed_clones(
        2, {{{0, 0}, {0, second_allele_at_1}}, {some, some}, {some, some}, {none, some}, {some, none}, {none, none}});
}

const FrequencyTable row_frequencies{{{0.5, 0.5}, {0.6, 0.3, 0.1}}};

struct RowCase {
    int min_loci;
    std::vector<double> singles, pairs;  // by failing loci allowed, 0 and 1
};

// Single fits: locus 0, q_0 = 1 - .5^2 = .75; locus 1, 1 - (1 - .6 - .3)^2 =
// .99. X, V: .7425, near 1 - .25 x .01 = .9975; Y .99 (near 1); Z .75 (1).
// Pair fits: locus 0, .75^2 = .5625; locus 1, 2 x .84 x .51 - .36^2 = .7272.
// Pairs: XV both loci, .40905, near 1 - .4375 x .2728 = .88065 when one may
// fail with M passing; XY, VY locus 1; XZ, VZ locus 0; the rest none.
const RowCase row_cases[] = {
    {0, {3.225, 3.995}, {2.98845, 3.46005}},
    {1, {3.225, 3.995}, {2.98845, 3.46005}},
    {2, {1.485, 1.995}, {0.40905, 0.40905}},
    {3, {0, 0}, {0, 0}},
};

void expect_near_all(const std::vector<double>& actual, const std::vector<double>& expected, double relative) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t f = 0; f < expected.size(); ++f)
        EXPECT_NEAR(actual[f], expected[f], relative * std::max(std::abs(expected[f]), 1.0)) << "f = " << f;
}

TEST(RowChances, HandWorkedFitsOverEachCandidatesOwnLoci) {
    const auto data = row_clones(1);
    for (const RowCase& c : row_cases) {
        SCOPED_TRACE(::testing::Message() << "M " << c.min_loci);
        const RelationOptions options = near_options(1, c.min_loci);
        expect_near_all(expected_single_parents(*data, row_frequencies, 0, options), c.singles, 1e-12);
        expect_near_all(expected_parent_pairs(*data, row_frequencies, 0, options), c.pairs, 1e-12);
        for (const ChanceBudget& budget : {BY_GROUPS, BY_SUBSETS})
            expect_near_all(expected_parent_pairs_within(*data, row_frequencies, 0, options, budget), c.pairs, 1e-12);
    }
    // An offspring allele without a frequency: locus 1 fits with chance 1.
    const auto odd = row_clones(7);
    const RelationOptions options = near_options(0, 1);
    expect_near_all(expected_single_parents(*odd, row_frequencies, 0, options), {0.75 + 0.75 + 1 + 0.75}, 1e-12);
    expect_near_all(expected_parent_pairs(*odd, row_frequencies, 0, options), {0.5625 * 3 + 2}, 1e-12);
}

// The row figures by a plain loop over the candidates, with the fits of the
// offspring's genotype by the frequencies stored in the loci. The spread of
// the pair chances gives the error of a sampled row.
struct PlainRow {
    std::vector<double> singles, pairs, pair_errors;
};

PlainRow plain_row(const GenotypeData& data, int offspring, const RelationOptions& options, std::uint64_t samples) {
    const std::vector<LocusMask> present = present_masks_of(data);
    const auto fits = [&](LocusMask compared, auto fit) {
        std::vector<double> passing;
        const CloneRecord& o = data.clones[static_cast<std::size_t>(offspring)];
        for (int k = 0; k < data.locus_count; ++k) {
            const AllelePair& pair = o.alleles[static_cast<std::size_t>(k)];
            if ((compared >> k & 1) != 0)
                passing.push_back(fit(data.loci[static_cast<std::size_t>(k)], pair.first, pair.second));
        }
        return passing;
    };
    const auto size = static_cast<std::size_t>(options.mismatches) + 1;
    PlainRow row{std::vector<double>(size), std::vector<double>(size), std::vector<double>(size)};
    std::vector<double> squares(size);
    double pairs = 0;
    const LocusMask mine = present[static_cast<std::size_t>(offspring)];
    for (int x = 0; x < data.clone_count; ++x) {
        if (x == offspring) continue;
        const LocusMask compared = mine & present[static_cast<std::size_t>(x)];
        if (std::popcount(compared) >= options.min_loci)
            for (std::size_t f = 0; f < size; ++f)
                row.singles[f] += chance_at_most_failing(fits(compared, single_parent_fit), static_cast<int>(f));
        for (int y = x + 1; y < data.clone_count; ++y) {
            if (y == offspring) continue;
            ++pairs;
            const LocusMask both = compared & present[static_cast<std::size_t>(y)];
            const int count = std::popcount(both);
            if (count < options.min_loci) continue;
            for (std::size_t f = 0; f < size; ++f) {
                const int allowed = std::min(static_cast<int>(f), count - options.min_loci);
                const double chance = chance_at_most_failing(fits(both, parent_pair_fit), allowed);
                row.pairs[f] += chance;
                squares[f] += chance * chance;
            }
        }
    }
    for (std::size_t f = 0; f < size; ++f) {
        const double mean = row.pairs[f] / pairs;
        const double variance = std::max(squares[f] / pairs - mean * mean, 0.0);
        row.pair_errors[f] = pairs * std::sqrt(variance / static_cast<double>(samples));
    }
    return row;
}

TEST(RowChances, GroupedSubsetAndSampledRowsMatchAPlainLoop) {
    SimulationSettings settings = unrelated_with_missing(30);
    settings.loci = 8;
    settings.missing = 0.3;
    const SimulatedCollection simulated = simulate_collection(settings, 31);
    const GenotypeData& data = *simulated.data;
    const FrequencyTable frequencies = observed_frequencies(data);
    const RelationOptions options = near_options(2, 3);
    for (int o = 0; o < data.clone_count; ++o) {
        SCOPED_TRACE(::testing::Message() << "offspring " << o);
        const PlainRow plain = plain_row(data, o, options, BY_SAMPLES.samples);
        expect_near_all(expected_single_parents(data, frequencies, o, options), plain.singles, 1e-12);
        expect_near_all(expected_parent_pairs(data, frequencies, o, options), plain.pairs, 1e-12);
        expect_near_all(expected_parent_pairs_within(data, frequencies, o, options, BY_GROUPS), plain.pairs, 1e-12);
        expect_near_all(expected_parent_pairs_within(data, frequencies, o, options, BY_SUBSETS), plain.pairs, 1e-12);
        const std::vector<double> sampled = expected_parent_pairs_within(data, frequencies, o, options, BY_SAMPLES);
        for (std::size_t f = 0; f < plain.pairs.size(); ++f)
            EXPECT_NEAR(sampled[f], plain.pairs[f], 5 * plain.pair_errors[f] + 1e-12) << "f = " << f;
    }
    // A sampled row depends on its offspring alone, not on the rows before.
    const std::vector<double> first = expected_parent_pairs_within(data, frequencies, 7, options, BY_SAMPLES);
    expected_parent_pairs_within(data, frequencies, 3, options, BY_SAMPLES);
    EXPECT_EQ(expected_parent_pairs_within(data, frequencies, 7, options, BY_SAMPLES), first);
}

TEST(RowChances, CalibratedOnUnrelatedClonesWithMissingData) {
    for (std::size_t f = 0; f < 2; ++f) {
        // Each duo is a candidate in the rows of both its clones.
        const double singles = misses_by([&](const SeedFigures& s) {
            return 2 * (f == 0 ? s.observed.duos : s.observed.near_duos) - s.single_rows[f];
        });
        EXPECT_LT(std::abs(singles), 4.0) << f;
        const double pairs = misses_by(
            [&](const SeedFigures& s) { return (f == 0 ? s.observed.trios : s.observed.near_trios) - s.pair_rows[f]; });
        EXPECT_LT(std::abs(pairs), 4.0) << f;
    }
}

}  // namespace
}  // namespace morvanti::testing
