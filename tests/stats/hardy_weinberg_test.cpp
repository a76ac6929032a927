// The exact test of Hardy-Weinberg proportions: p-values worked out by hand
// on samples small enough to list every table, the Monte Carlo estimate
// against them, and seeded populations in equilibrium (uniform p-values) and
// with a null allele (flagged).
#include "stats/hardy_weinberg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace morvanti {
namespace {

constexpr int A = 0;
constexpr int B = 1;
constexpr int C = 2;

// A sample and its p-value by hand. The chance of a table is
// n! 2^H prod c_i! / ((2n)! prod n_ij!); every table with the allele counts
// is listed in the comment.
struct HandCase {
    std::string name;
    std::vector<AllelePair> genotypes;
    double p_value;
    long long tables;
    int heterozygotes;
    double expected_heterozygotes;  // n - sum c_i (c_i - 1) / (2 (2n - 1))
};

void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

const std::vector<HandCase> hand_cases = {
    // c = (1, 1): AB only.
    {"OneHeterozygoteIsTheOnlyTable", {{A, B}}, 1.0, 1, 1, 1.0},
    // c = (2, 2): {AA, BB} 2! 2! 2! / 4! = 1/3; {AB, AB} 2! 4 2! 2! / (4! 2!) = 2/3.
    {"TwoHomozygotesOfTwoAlleles", {{A, A}, {B, B}}, 1.0 / 3.0, 2, 0, 2.0 - 4.0 / 6.0},
    {"TwoHeterozygotesOfTwoAlleles", {{A, B}, {B, A}}, 1.0, 2, 2, 2.0 - 4.0 / 6.0},
    // c = (4, 2): {AA, AA, BB} 3! 4! 2! / (6! 2!) = 1/5; {AA, AB, AB} 3! 4 4! 2! / (6! 2!) = 4/5.
    {"ThreeGenotypesAllHomozygous", {{A, A}, {B, B}, {A, A}}, 0.2, 2, 0, 3.0 - 14.0 / 10.0},
    // c = (2, 2, 2): the chance is 2^H / (15 prod n_ij!): {AA, BB, CC} 1/15;
    // {AA, BC, BC}, {BB, AC, AC}, {CC, AB, AB} 2/15 each; {AB, AC, BC} 8/15.
    {"ThreeHomozygotesOfThreeAlleles", {{A, A}, {B, B}, {C, C}}, 1.0 / 15.0, 5, 0, 3.0 - 6.0 / 10.0},
    // Equally likely tables count together: 1/15 + 3 x 2/15.
    {"EquallyLikelyTablesCountTogether", {{A, A}, {B, C}, {C, B}}, 7.0 / 15.0, 5, 2, 3.0 - 6.0 / 10.0},
    {"EveryGenotypeHeterozygous", {{A, B}, {A, C}, {B, C}}, 1.0, 5, 3, 3.0 - 6.0 / 10.0},
    // c = (6, 6): with 6!^3 / 12! = 60/77, H = 0, 2, 4, 6 have 5, 90, 120, 16 in 231.
    {"SixHomozygotesOfTwoAlleles",
     {{A, A}, {A, A}, {A, A}, {B, B}, {B, B}, {B, B}},
     5.0 / 231.0,
     4,
     0,
     6.0 - 60.0 / 22.0},
    {"TwoHeterozygotesAmongSix",
     {{A, A}, {A, A}, {A, B}, {A, B}, {B, B}, {B, B}},
     111.0 / 231.0,
     4,
     2,
     6.0 - 60.0 / 22.0},
    // Codes need not be dense or ordered; a pair with a missing allele is left out.
    {"CodesAreRecodedAndMissingLeftOut", {{7, 7}, {MISSING_ALLELE, 3}, {3, 3}}, 1.0 / 3.0, 2, 0, 2.0 - 4.0 / 6.0},
};

class HandWorked : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandWorked, ExactPValueIsTheSumOfTheTablesNoMoreLikely) {
    const HandCase& c = GetParam();
    const HardyWeinbergTest test = hardy_weinberg_test(c.genotypes, HardyWeinbergSettings{});
    EXPECT_EQ(test.method, HardyWeinbergMethod::exact);
    EXPECT_EQ(test.tables, c.tables);
    EXPECT_NEAR(test.p_value, c.p_value, 1e-12);
    EXPECT_EQ(test.heterozygotes, c.heterozygotes);
    EXPECT_NEAR(test.expected_heterozygotes, c.expected_heterozygotes, 1e-12);
    EXPECT_FALSE(test.deficit);
}

TEST_P(HandWorked, MonteCarloEstimateComesCloseToTheExactValue) {
    const HandCase& c = GetParam();
    HardyWeinbergSettings settings;
    settings.exact_limit = 0;
    settings.draws = 40000;
    const HardyWeinbergTest test = hardy_weinberg_test(c.genotypes, settings);
    EXPECT_EQ(test.method, HardyWeinbergMethod::monte_carlo);
    EXPECT_EQ(test.tables, 0);
    // Four standard errors of a share of 40000 draws.
    EXPECT_NEAR(test.p_value, c.p_value, 4 * std::sqrt(c.p_value * (1 - c.p_value) / 40000) + 1.0 / 40001);
}

INSTANTIATE_TEST_SUITE_P(Samples, HandWorked, ::testing::ValuesIn(hand_cases),
                         [](const auto& info) { return info.param.name; });

// 2k alleles seen once each: every table is one of the (2k - 1)!! perfect
// matchings, all equally likely.
std::vector<AllelePair> singletons(int alleles) {
    std::vector<AllelePair> genotypes;
    for (int a = 0; a + 1 < alleles; a += 2) genotypes.push_back({a, a + 1});
    return genotypes;
}

TEST(HardyWeinbergMethodChoice, EnumeratesUpToTheLimitAndDrawsBeyondIt) {
    const HardyWeinbergTest twelve = hardy_weinberg_test(singletons(12), HardyWeinbergSettings{});
    EXPECT_EQ(twelve.method, HardyWeinbergMethod::exact);
    EXPECT_EQ(twelve.tables, 10395);  // 11!!
    EXPECT_NEAR(twelve.p_value, 1.0, 1e-12);
    // 13!! = 135135 tables, more than 100000: drawn, and every draw ties.
    const HardyWeinbergTest fourteen = hardy_weinberg_test(singletons(14), HardyWeinbergSettings{});
    EXPECT_EQ(fourteen.method, HardyWeinbergMethod::monte_carlo);
    EXPECT_EQ(fourteen.p_value, 1.0);
    HardyWeinbergSettings wider;
    wider.exact_limit = 200000;
    const HardyWeinbergTest enumerated = hardy_weinberg_test(singletons(14), wider);
    EXPECT_EQ(enumerated.method, HardyWeinbergMethod::exact);
    EXPECT_EQ(enumerated.tables, 135135);
}

TEST(HardyWeinbergMethodChoice, NothingToTestWithoutTwoAlleles) {
    const HardyWeinbergTest empty = hardy_weinberg_test({}, HardyWeinbergSettings{});
    EXPECT_EQ(empty.method, HardyWeinbergMethod::untested);
    EXPECT_EQ(empty.genotypes, 0);
    EXPECT_TRUE(std::isnan(empty.p_value));
    EXPECT_TRUE(std::isnan(empty.expected_heterozygotes));
    const HardyWeinbergTest one = hardy_weinberg_test({{A, A}, {A, A}}, HardyWeinbergSettings{});
    EXPECT_EQ(one.method, HardyWeinbergMethod::untested);
    EXPECT_EQ(one.genotypes, 2);
    EXPECT_EQ(one.alleles, 1);
    EXPECT_TRUE(std::isnan(one.p_value));
    EXPECT_EQ(one.expected_heterozygotes, 0.0);
    EXPECT_FALSE(one.deficit);
    EXPECT_STREQ(hardy_weinberg_method_text(one.method), "NA");
    EXPECT_STREQ(hardy_weinberg_method_text(HardyWeinbergMethod::exact), "exact");
    EXPECT_STREQ(hardy_weinberg_method_text(HardyWeinbergMethod::monte_carlo), "monte carlo");
}

// n genotypes of alleles drawn from `frequencies`; an allele at or beyond
// `null_from` is a null allele: a copy of it is not seen, so its carriers
// look homozygous, and a clone with two of them is untyped (left out).
std::vector<AllelePair> population(std::mt19937_64& random, int n, const std::vector<double>& frequencies,
                                   int null_from) {
    std::discrete_distribution<int> allele(frequencies.begin(), frequencies.end());
    std::vector<AllelePair> genotypes;
    for (int i = 0; i < n; ++i) {
        int a = allele(random);
        int b = allele(random);
        if (a >= null_from && b >= null_from) continue;
        if (a >= null_from) a = b;
        if (b >= null_from) b = a;
        genotypes.push_back({a, b});
    }
    return genotypes;
}

struct Shares {
    double below_05 = 0;
    double below_01 = 0;
    double below_half = 0;
    double flagged = 0;
};

Shares p_value_shares(const std::vector<double>& frequencies, int null_from, int n, int samples,
                      const HardyWeinbergSettings& settings, HardyWeinbergMethod method, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    Shares shares;
    for (int s = 0; s < samples; ++s) {
        HardyWeinbergSettings own = settings;
        own.seed = seed + static_cast<std::uint64_t>(s);
        const HardyWeinbergTest test = hardy_weinberg_test(population(random, n, frequencies, null_from), own);
        EXPECT_EQ(test.method, method);
        shares.below_05 += test.p_value < 0.05 ? 1 : 0;
        shares.below_01 += test.p_value < 0.01 ? 1 : 0;
        shares.below_half += test.p_value < 0.5 ? 1 : 0;
        shares.flagged += test.deficit ? 1 : 0;
    }
    shares.below_05 /= samples;
    shares.below_01 /= samples;
    shares.below_half /= samples;
    shares.flagged /= samples;
    return shares;
}

// In equilibrium the p-values are uniform: the share below a level is the
// level, within four standard errors of the samples (less by a little on
// the side of a conservative test, whose p-values are discrete).
void expect_uniform(const Shares& shares, int samples) {
    const auto bound = [&](double level) { return 4 * std::sqrt(level * (1 - level) / samples); };
    EXPECT_NEAR(shares.below_05, 0.05, bound(0.05));
    EXPECT_NEAR(shares.below_01, 0.01, bound(0.01));
    EXPECT_NEAR(shares.below_half, 0.5, bound(0.5));
    EXPECT_LE(shares.flagged, shares.below_01);
}

TEST(HardyWeinbergCalibration, ExactPValuesOfPopulationsInEquilibriumAreUniform) {
    const int samples = 3000;
    const Shares shares =
        p_value_shares({0.5, 0.3, 0.2}, 99, 40, samples, HardyWeinbergSettings{}, HardyWeinbergMethod::exact, 11);
    expect_uniform(shares, samples);
}

TEST(HardyWeinbergCalibration, MonteCarloPValuesOfPopulationsInEquilibriumAreUniform) {
    const int samples = 1000;
    HardyWeinbergSettings settings;
    settings.exact_limit = 0;
    settings.draws = 1000;
    const Shares shares = p_value_shares({0.25, 0.2, 0.15, 0.15, 0.1, 0.1, 0.05}, 99, 60, samples, settings,
                                         HardyWeinbergMethod::monte_carlo, 12);
    expect_uniform(shares, samples);
}

TEST(HardyWeinbergCalibration, NullAlleleIsFlaggedAsAHeterozygoteDeficit) {
    const int samples = 200;
    HardyWeinbergSettings settings;
    settings.exact_limit = 0;
    settings.draws = 2000;
    // A null allele of frequency 0.25 beside four seen ones, 100 clones.
    const Shares shares =
        p_value_shares({0.3, 0.2, 0.15, 0.1, 0.25}, 4, 100, samples, settings, HardyWeinbergMethod::monte_carlo, 13);
    EXPECT_GE(shares.flagged, 0.9);
}

TEST(HardyWeinbergCalibration, MixtureOfTwoPopulationsIsFlaggedAsAHeterozygoteDeficit) {
    // 50 clones of each of two populations in equilibrium, with the common
    // allele of one rare in the other: together they lack heterozygotes.
    std::mt19937_64 random(14);
    HardyWeinbergSettings settings;
    settings.exact_limit = 0;
    settings.draws = 2000;
    int flagged = 0;
    const int samples = 100;
    for (int s = 0; s < samples; ++s) {
        std::vector<AllelePair> genotypes = population(random, 50, {0.8, 0.1, 0.1}, 99);
        for (const AllelePair& pair : population(random, 50, {0.1, 0.1, 0.8}, 99)) genotypes.push_back(pair);
        settings.seed = static_cast<std::uint64_t>(s);
        flagged += hardy_weinberg_test(genotypes, settings).deficit ? 1 : 0;
    }
    EXPECT_GE(flagged, 90);
}

TEST(HardyWeinbergCalibration, SameSeedSameDrawsAndEachLocusItsOwnStream) {
    std::mt19937_64 random(5);
    const std::vector<AllelePair> genotypes = population(random, 80, {0.3, 0.3, 0.2, 0.1, 0.1}, 99);
    HardyWeinbergSettings settings;
    settings.exact_limit = 0;
    settings.draws = 500;
    const HardyWeinbergTest first = hardy_weinberg_test(genotypes, settings);
    EXPECT_EQ(hardy_weinberg_test(genotypes, settings).p_value, first.p_value);
    GenotypeData data;
    data.locus_count = 2;
    data.clone_count = static_cast<int>(genotypes.size());
    for (int k = 0; k < 2; ++k) data.loci[static_cast<std::size_t>(k)].allele_count = 5;
    for (std::size_t i = 0; i < genotypes.size(); ++i)
        data.clones[i].alleles[0] = data.clones[i].alleles[1] = genotypes[i];
    const HardyWeinbergTest locus1 = locus_hardy_weinberg(data, 0, settings);
    const HardyWeinbergTest locus2 = locus_hardy_weinberg(data, 1, settings);
    EXPECT_EQ(locus_hardy_weinberg(data, 0, settings).p_value, locus1.p_value);
    EXPECT_NE(locus1.p_value, locus2.p_value);
    EXPECT_EQ(locus1.genotypes, static_cast<int>(genotypes.size()));
}

}  // namespace
}  // namespace morvanti
