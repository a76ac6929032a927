/*
 * Pins down the score of two genotypes and the two yes-or-no questions that stand in for it. A
 * locus takes part when all four alleles are present. It scores 0 for equal pairs, 1 when the
 * first alleles, the second alleles, or the first of a and the second of b agree, and 2 otherwise.
 * The result is the mean over those loci, or -1 when there are none. A table of cases fixes these
 * values, and a random run then holds same_genotype and genotypes_differ against the score.
 */
#include "compare/genotype_mismatch.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <utility>

namespace morvanti {
namespace {

constexpr int M = MISSING_ALLELE;

// Pair positions not named stay missing.
CloneRecord clone_with(std::initializer_list<std::pair<int, AllelePair>> pairs) {
    // A new record has its alleles missing, so an empty list gives a clone without any typed
    // locus.
    CloneRecord clone;
    for (const auto& [position, pair] : pairs) clone.alleles[static_cast<std::size_t>(position)] = pair;
    return clone;
}

// The order of a and b matters: (0, 1) against (1, 2) scores 2, but (1, 2) against (0, 1) scores
// 1, because the first of a then equals the second of b.
struct MismatchCase {
    std::string name;
    CloneRecord a;
    CloneRecord b;
    double expected;
};

// GoogleTest calls this to show the parameter; without it a failure would print the bytes of the
// struct.
void PrintTo(const MismatchCase& c, std::ostream* os) { *os << c.name; }

class GenotypeMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(GenotypeMismatch, ScoresTheComparableLoci) {
    const MismatchCase& c = GetParam();
    // Allows for rounding, which matters for a mean such as 1/3: loci scoring 1, 0 and 0, divided
    // by 3.
    EXPECT_DOUBLE_EQ(genotype_mismatch(c.a, c.b), c.expected);
}

// Allele indices 0, 1, 2 stand for the sizes 120, 124, 130 where a case is
// told in sizes.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenotypeMismatch,
    ::testing::Values(
        MismatchCase{"SameGenotype", clone_with({{0, {0, 1}}, {1, {2, 2}}}), clone_with({{0, {0, 1}}, {1, {2, 2}}}),
                     0.0},
        MismatchCase{"FirstDiffers", clone_with({{0, {0, 1}}}), clone_with({{0, {2, 1}}}), 1.0},
        MismatchCase{"SecondDiffers", clone_with({{0, {0, 1}}}), clone_with({{0, {0, 2}}}), 1.0},
        MismatchCase{"FirstOfAMatchesSecondOfB", clone_with({{0, {0, 1}}}), clone_with({{0, {2, 0}}}), 1.0},
        MismatchCase{"SwappedOrderDiffers", clone_with({{0, {0, 1}}}), clone_with({{0, {1, 0}}}), 1.0},
        MismatchCase{"NothingShared", clone_with({{0, {0, 1}}}), clone_with({{0, {2, 2}}}), 2.0},
        // (120, 124) against (124, 130): the second of a is never compared with the first of b.
        MismatchCase{"OnlySecondOfAMatchesFirstOfB", clone_with({{0, {0, 1}}}), clone_with({{0, {1, 2}}}), 2.0},
        MismatchCase{"ReversedPairUsesTheCrossComparison", clone_with({{0, {1, 2}}}), clone_with({{0, {0, 1}}}), 1.0},
        MismatchCase{"MeanOverComparableLoci", clone_with({{0, {0, 1}}, {1, {0, 0}}, {2, {3, 4}}}),
                     clone_with({{0, {0, 2}}, {1, {0, 0}}, {2, {3, 4}}}), 1.0 / 3.0},
        MismatchCase{"MissingAlleleLeavesTheLocusOut", clone_with({{0, {0, 1}}, {1, {0, M}}, {2, {M, M}}}),
                     clone_with({{0, {0, 1}}, {1, {2, 2}}, {2, {1, 1}}}), 0.0},
        MismatchCase{"MissingInSecondCloneLeavesTheLocusOut", clone_with({{0, {0, 1}}, {1, {2, 2}}}),
                     clone_with({{0, {0, 1}}, {1, {M, 0}}}), 0.0},
        MismatchCase{"NoComparableLocus", clone_with({{0, {0, M}}, {1, {M, M}}}),
                     clone_with({{0, {0, M}}, {1, {1, 1}}}), -1.0},
        MismatchCase{"AllMissing", clone_with({}), clone_with({}), -1.0},
        MismatchCase{"LastPairPositionCounts", clone_with({{0, {0, 1}}, {49, {555, 556}}}),
                     clone_with({{0, {0, 1}}, {49, {557, 558}}}), 1.0},
        MismatchCase{"LastPairPositionAloneIsComparable", clone_with({{49, {555, 556}}}),
                     clone_with({{49, {555, 556}}}), 0.0},
        MismatchCase{"OtherNegativesAreValues", clone_with({{0, {-5, 1}}}), clone_with({{0, {-5, 1}}}), 0.0},
        MismatchCase{"OtherNegativesDifferByValue", clone_with({{0, {-5, 1}}}), clone_with({{0, {-3, 1}}}), 1.0},
        MismatchCase{"NegativeAgainstMissingIsNotComparable", clone_with({{0, {-5, 1}}}), clone_with({{0, {M, 1}}}),
                     -1.0}),
    [](const auto& info) { return info.param.name; });

// The synonym step asks whether the score is exactly 0 and the trio search
// whether it is above 0; both ask without computing it.
TEST(GenotypeMismatch, ZeroAndAboveZeroAreAnsweredLikeTheScore) {
    // The fixed seed makes the sequence the same on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    // One roll in twelve gives a missing allele and one gives -5, a negative that still counts as
    // a value. The other ten give 0, 1 or 2, few enough for chance matches.
    const auto value = [&] {
        const int roll = static_cast<int>(random() % 12);
        return roll == 0 ? M : roll == 1 ? -5 : roll % 3;
    };
    for (int round = 0; round < 20000; ++round) {
        CloneRecord a;
        CloneRecord b;
        // Few positions in use, so that equal and incomparable pairs are common.
        for (std::size_t k = 0; k < MAX_LOCI; k += 1 + random() % 20) {
            a.alleles[k] = {value(), value()};
            // About a third of the pairs are copied from a. Without that, whole genotypes that
            // agree would be rare and same_genotype would seldom be true.
            b.alleles[k] = random() % 3 == 0 ? a.alleles[k] : AllelePair{value(), value()};
        }
        const double score = genotype_mismatch(a, b);
        // With no comparable locus the score is -1, and then both this and the next answer must be
        // false. The two functions are not each other's opposite.
        EXPECT_EQ(same_genotype(a, b), score == 0.0);
        EXPECT_EQ(genotypes_differ(a, b), score > 0.0);
        // The score can change when the clones are swapped, but whether it is above 0 cannot: a
        // locus scores 0 just when both positions agree.
        EXPECT_EQ(genotypes_differ(b, a), genotypes_differ(a, b));
    }
}

}  // namespace
}  // namespace morvanti
