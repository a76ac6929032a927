#include "relations/chance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace morvanti {
namespace {

// A data set whose loci carry the given frequencies, without clones.
std::unique_ptr<GenotypeData> with_frequencies(const std::vector<std::vector<double>>& loci, int clones = 0) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = static_cast<int>(loci.size());
    data->clone_count = clones;
    for (std::size_t k = 0; k < loci.size(); ++k) {
        LocusTable& locus = data->loci[k];
        locus.allele_count = static_cast<int>(loci[k].size());
        for (std::size_t a = 0; a < loci[k].size(); ++a) {
            locus.frequencies[a] = loci[k][a];
            locus.allele_sizes[a] = 100 + 2 * static_cast<int>(a);
        }
    }
    return data;
}

struct LocusCase {
    const char* what;
    std::vector<double> frequencies;
    double pair, single, unrelated, sibs;
};

// By hand from the sums over the offspring genotypes.
const LocusCase locus_cases[] = {
    // q = .75. Pair: 2 x .25 x .5625 + .5 x (2 x .5625 - .25) = .71875.
    // Single: 2 x .25 x .75 + .5 x 1 = .875.
    {"two alleles of .5", {0.5, 0.5}, 0.71875, 0.875, 0.375, 0.59375},
    // q = .96 and .36. Pair: .64 x .9216 + .04 x .1296 + .32 x (2 x .96 x
    // .36 - .32^2) = .783424. Single: .64 x .96 + .04 x .36 + .32 = .9488.
    // PI 2 x .68^2 - .4112 = .5136; PI(sib) .25 + .34 + .2312 - .1028.
    {"alleles of .8 and .2", {0.8, 0.2}, 0.783424, 0.9488, 0.5136, 0.7184},
    {"one allele", {1.0}, 1.0, 1.0, 1.0, 1.0},
    // No genotype to sum over: NE_pp and NE_1 are 0, as PI is; PI(sib) .25.
    {"no allele: the sums are empty", {}, 0.0, 0.0, 0.0, 0.25},
};

TEST(LocusChances, HandWorkedSums) {
    for (const LocusCase& c : locus_cases) {
        const auto data = with_frequencies({c.frequencies});
        const std::vector<LocusChances> chances = locus_chances(*data);
        ASSERT_EQ(chances.size(), 1u);
        EXPECT_NEAR(chances[0].non_exclusion_pair, c.pair, 1e-12) << c.what;
        EXPECT_NEAR(chances[0].non_exclusion_single, c.single, 1e-12) << c.what;
        EXPECT_NEAR(chances[0].identity_unrelated, c.unrelated, 1e-12) << c.what;
        EXPECT_NEAR(chances[0].identity_sibs, c.sibs, 1e-12) << c.what;
    }
}

TEST(LocusChances, FitsOfOneOffspringGenotype) {
    const auto data = with_frequencies({{0.8, 0.2}});
    const LocusTable& locus = data->loci[0];
    EXPECT_NEAR(single_parent_fit(locus, 0, 0), 0.96, 1e-12);
    EXPECT_NEAR(single_parent_fit(locus, 1, 0), 1.0, 1e-12);
    EXPECT_NEAR(parent_pair_fit(locus, 0, 0), 0.9216, 1e-12);
    EXPECT_NEAR(parent_pair_fit(locus, 0, 1), 0.5888, 1e-12);
    EXPECT_NEAR(parent_pair_fit(locus, 1, 0), 0.5888, 1e-12);
    // No frequency, no factor.
    for (const std::int32_t odd : {MISSING_ALLELE, -5, 2, 1000}) {
        EXPECT_EQ(single_parent_fit(locus, odd, 0), 1.0);
        EXPECT_EQ(parent_pair_fit(locus, 0, odd), 1.0);
    }
}

TEST(ChanceAtMostFailing, SumsTheWaysToFailAtMostKTimes) {
    EXPECT_NEAR(chance_at_most_failing({0.5, 0.8}, 0), 0.4, 1e-15);
    EXPECT_NEAR(chance_at_most_failing({0.5, 0.8}, 1), 1 - 0.5 * 0.2, 1e-15);
    EXPECT_NEAR(chance_at_most_failing({0.5, 0.8}, 2), 1.0, 1e-15);
    EXPECT_NEAR(chance_at_most_failing({0.9, 0.9, 0.9}, 1), 0.729 + 3 * 0.081 * 0.1 * 10, 1e-12);
    EXPECT_NEAR(chance_at_most_failing({0.9, 0.9, 0.9, 0.5}, 2),
                // Of the .9s at most two fail (.972 + 3 x .9 x .01 = .999) with the .5 passing, at most one
                // failing (.972) with it failing.
                0.5 * 0.999 + 0.5 * 0.972, 1e-12);
    EXPECT_EQ(chance_at_most_failing({}, 0), 1.0);
    EXPECT_EQ(chance_at_most_failing({0.5}, -1), 0.0);
}

TEST(ChanceExpectations, TestedCountsTimesTheProductsOverLociWithAlleles) {
    // Four clones; the third locus holds no allele and enters no product.
    const auto data = with_frequencies({{0.5, 0.5}, {0.8, 0.2}, {}}, 4);
    const ChanceExpectations expected = chance_expectations(*data, locus_chances(*data), 1);
    EXPECT_EQ(expected.tested_trios, 12.0);
    EXPECT_EQ(expected.tested_duos, 6.0);
    EXPECT_EQ(expected.tested_pairs, 6.0);
    EXPECT_NEAR(expected.trios, 12 * 0.71875 * 0.783424, 1e-12);
    EXPECT_NEAR(expected.duos, 6 * 0.875 * 0.9488, 1e-12);
    EXPECT_NEAR(expected.identical_pairs, 6 * 0.375 * 0.5136, 1e-12);
    EXPECT_EQ(expected.mismatches, 1);
    EXPECT_NEAR(expected.near_trios, 12 * (1 - 0.28125 * 0.216576), 1e-12);
    EXPECT_NEAR(expected.near_duos, 6 * (1 - 0.125 * 0.0512), 1e-12);
    EXPECT_NEAR(expected.near_pairs, 6 * (1 - 0.625 * 0.4864), 1e-12);

    const ChanceExpectations exact = chance_expectations(*data, locus_chances(*data));
    EXPECT_EQ(exact.near_trios, exact.trios);
    EXPECT_EQ(exact.near_pairs, exact.identical_pairs);
}

TEST(ChanceExpectations, FewClonesTestNothing) {
    for (const int clones : {0, 1, 2}) {
        const auto data = with_frequencies({{0.5, 0.5}}, clones);
        const ChanceExpectations expected = chance_expectations(*data, locus_chances(*data), 2);
        EXPECT_EQ(expected.tested_trios, 0.0);
        EXPECT_EQ(expected.near_trios, 0.0);
        EXPECT_EQ(expected.tested_pairs, clones == 2 ? 1.0 : 0.0);
    }
}

// A seeded simulation of random clones drawn from given frequencies. Each
// formula must fall within four standard errors of the simulated share, and
// a plausible wrong formula must fall outside them (else the check proves
// nothing).
class Simulation {
   public:
    explicit Simulation(std::vector<double> frequencies)
        : frequencies_(std::move(frequencies)), allele_(frequencies_.begin(), frequencies_.end()) {}

    AllelePair clone() { return sorted({allele_(random_), allele_(random_)}); }

    // A full sib pair: two clones from the same two random parents.
    std::pair<AllelePair, AllelePair> sibs() {
        const AllelePair x = clone();
        const AllelePair y = clone();
        const auto child = [&] { return sorted({pick(x), pick(y)}); };
        const AllelePair a = child();
        return {a, child()};
    }

    template <typename Event>
    double share(Event event) {
        int hits = 0;
        for (int i = 0; i < DRAWS; ++i) hits += event() ? 1 : 0;
        return static_cast<double>(hits) / DRAWS;
    }

    static void expect_tells_apart(double right, double wrong, double simulated, const char* what) {
        const double tolerance = 4 * std::sqrt(right * (1 - right) / DRAWS);
        EXPECT_NEAR(right, simulated, tolerance) << what;
        EXPECT_GT(std::abs(wrong - simulated), tolerance) << what << ": the simulation cannot tell the wrong formula";
    }

    static constexpr int DRAWS = 200000;

   private:
    static AllelePair sorted(AllelePair pair) {
        if (pair.first > pair.second) std::swap(pair.first, pair.second);
        return pair;
    }
    std::int32_t pick(const AllelePair& parent) { return coin_(random_) ? parent.first : parent.second; }

    std::vector<double> frequencies_;
    std::mt19937_64 random_{12345};
    std::discrete_distribution<std::int32_t> allele_;
    std::bernoulli_distribution coin_{0.5};
};

bool same(const AllelePair& a, const AllelePair& b) { return a.first == b.first && a.second == b.second; }

const std::vector<double> SIMULATED = {0.45, 0.3, 0.15, 0.1};

// Sum over the offspring genotypes of P(o) times fit(c, d).
template <typename Fit>
double over_genotypes(Fit fit) {
    double sum = 0;
    for (std::size_t c = 0; c < SIMULATED.size(); ++c)
        for (std::size_t d = c; d < SIMULATED.size(); ++d)
            sum += (c == d ? SIMULATED[c] * SIMULATED[c] : 2 * SIMULATED[c] * SIMULATED[d]) *
                   fit(SIMULATED[c], SIMULATED[d], c == d);
    return sum;
}

double carrier(double p) { return 1 - (1 - p) * (1 - p); }

TEST(ChanceSimulation, PairOfParentsNotExcluded) {
    const auto data = with_frequencies({SIMULATED});
    const double right = locus_chances(*data)[0].non_exclusion_pair;
    // Wrong: the chance that a pair fits a heterozygote counted without
    // taking off the pairs that fit it both ways.
    const double wrong = over_genotypes(
        [](double pc, double pd, bool hom) { return hom ? carrier(pc) * carrier(pc) : 2 * carrier(pc) * carrier(pd); });
    Simulation sim(SIMULATED);
    const double simulated = sim.share([&] {
        const AllelePair o = sim.clone();
        const AllelePair x = sim.clone();
        const AllelePair y = sim.clone();
        return (carries(x, o.first) && carries(y, o.second)) || (carries(y, o.first) && carries(x, o.second));
    });
    Simulation::expect_tells_apart(right, wrong, simulated, "NE_pp");
}

TEST(ChanceSimulation, PairFitsOneHeterozygousOffspring) {
    const auto data = with_frequencies({SIMULATED});
    const double right = parent_pair_fit(data->loci[0], 0, 1);
    const double wrong = 2 * carrier(0.45) * carrier(0.3);
    Simulation sim(SIMULATED);
    const double simulated = sim.share([&] {
        const AllelePair x = sim.clone();
        const AllelePair y = sim.clone();
        return (carries(x, 0) && carries(y, 1)) || (carries(y, 0) && carries(x, 1));
    });
    Simulation::expect_tells_apart(right, wrong, simulated, "pair fit of (0, 1)");
}

TEST(ChanceSimulation, SingleParentNotExcluded) {
    const auto data = with_frequencies({SIMULATED});
    const double right = locus_chances(*data)[0].non_exclusion_single;
    // Wrong: carrying c and carrying d taken as independent.
    const double wrong = over_genotypes([](double pc, double pd, bool hom) {
        return hom ? carrier(pc) : 1 - (1 - pc) * (1 - pc) * (1 - pd) * (1 - pd);
    });
    Simulation sim(SIMULATED);
    const double simulated = sim.share([&] {
        const AllelePair o = sim.clone();
        const AllelePair x = sim.clone();
        return carries(x, o.first) || carries(x, o.second);
    });
    Simulation::expect_tells_apart(right, wrong, simulated, "NE_1");
}

TEST(ChanceSimulation, UnrelatedAndSibIdentity) {
    const auto data = with_frequencies({SIMULATED});
    const LocusChances chances = locus_chances(*data)[0];
    double s2 = 0, s4 = 0;
    for (const double p : SIMULATED) {
        s2 += p * p;
        s4 += p * p * p * p;
    }
    Simulation sim(SIMULATED);
    const double unrelated = sim.share([&] { return same(sim.clone(), sim.clone()); });
    // Wrong: heterozygotes taken at p_i p_j rather than 2 p_i p_j.
    Simulation::expect_tells_apart(chances.identity_unrelated, (s2 * s2 + s4) / 2, unrelated, "PI");
    const double sibs = sim.share([&] {
        const auto pair = sim.sibs();
        return same(pair.first, pair.second);
    });
    Simulation::expect_tells_apart(chances.identity_sibs, 0.25 + 0.5 * s2 + 0.5 * s2 * s2 - 0.5 * s4, sibs, "PI(sib)");
}

}  // namespace
}  // namespace morvanti
