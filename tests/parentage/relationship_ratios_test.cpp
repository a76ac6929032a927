/*
 * Checks the closed formulas for the five relationship ratios in three ways: against values worked
 * out by hand, against a transmission model that computes each likelihood directly, and by
 * symmetries that must hold for any trio. compatible_trios() supplies the model and symmetry tests
 * with their trios, and ratios_of() looks up the frequencies that belong to a trio's offspring.
 * The case numbers that occur are collected too, to show that no branch of the formulas went
 * untested.
 */
#include "parentage/relationship_ratios.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "format/internal_error.h"

namespace morvanti {
namespace {

RelationshipRatios ratios_of(std::int32_t o1, std::int32_t o2, std::int32_t x1, std::int32_t x2, std::int32_t y1,
                             std::int32_t y2, double f1, double f2) {
    RelationshipRatios r;
    relationship_ratios(o1, o2, x1, x2, y1, y2, f1, f2, r);
    return r;
}

struct RatioCase {
    const char* what;
    std::array<std::int32_t, 6> alleles;  // o1 o2 x1 x2 y1 y2
    double f1, f2;
    // For offspring (0 1) of (0 2) and (1 3) with frequencies 0.4 and 0.15, the trio has
    // likelihood 0.5 * 0.5 = 0.25. Two random parents give 2 * 0.4 * 0.15 = 0.12, hence 25/12;
    // parent (1) with a random one gives 0.5 * 0.15 = 0.075, hence 10/3.
    std::array<double, 5> expected;
};

// Alleles a = 0, b = 1, c = 2, d = 3.
const RatioCase ratio_cases[] = {
    {"homozygous trio at a fixed locus gives ones", {0, 0, 0, 0, 0, 0}, 1.0, 1.0, {1, 1, 1, 1, 1}},
    {"heterozygous case 4", {0, 1, 0, 2, 1, 3}, 0.4, 0.15, {25.0 / 12, 10.0 / 3, 20.0 / 13, 5.0 / 4, 10.0 / 9}},
    {"parent (2) lacking b passed on a (case 6)", {0, 1, 0, 1, 0, 0}, 0.4, 0.6, {25.0 / 24, 1, 1, 5.0 / 6, 10.0 / 11}},
    {"parent (1) lacking o1 passed on o2 (case 3)", {0, 1, 1, 2, 0, 0}, 0.25, 0.5, {2, 4, 8.0 / 5, 1, 1}},
    {"homozygous offspring, heterozygous parent (2) (case 1)", {2, 2, 2, 2, 2, 0}, 0.5, 0.9, {2, 1, 1, 2, 4.0 / 3}},
    {"homozygous offspring, both parents heterozygous (case 4)",
     {1, 1, 1, 0, 2, 1},
     0.25,
     0.9,
     {4, 2, 4.0 / 3, 2, 4.0 / 3}},
    {"homozygous parent (1), parent (2) of type same (case 2)",
     {3, 1, 1, 1, 1, 3},
     0.25,
     0.5,
     {2, 2, 4.0 / 3, 4.0 / 3, 8.0 / 7}},
    {"both parents of type same (case 8)", {0, 1, 1, 0, 0, 1}, 0.2, 0.3, {25.0 / 6, 2, 4.0 / 3, 2, 4.0 / 3}},
};

TEST(RelationshipRatios, ClosedFormsOfTheCaseTables) {
    for (const RatioCase& c : ratio_cases) {
        const auto& a = c.alleles;
        const RelationshipRatios r = ratios_of(a[0], a[1], a[2], a[3], a[4], a[5], c.f1, c.f2);
        for (std::size_t v = 0; v < 5; ++v) EXPECT_DOUBLE_EQ(r.values[v], c.expected[v]) << c.what << ", value " << v;
    }
}

// Every trio over four alleles that is compatible at the locus, in every order
// of the alleles, with unequal frequencies per allele.
struct Trio {
    std::int32_t o1, o2, x1, x2, y1, y2;
};
// The values add up to 1, as the model needs, and all differ, so a formula that takes the wrong
// allele's frequency gives a wrong ratio. None is 0, which keeps the model's divisors above 0.
constexpr std::array<double, 4> frequency = {0.1, 0.2, 0.3, 0.4};

bool carries(std::int32_t a1, std::int32_t a2, std::int32_t allele) { return a1 == allele || a2 == allele; }

// Goes through all 4^6 = 4096 combinations and keeps those where the parents can supply one
// offspring allele each. A heterozygous genotype appears in both orders, (0 1) and (1 0).
std::vector<Trio> compatible_trios() {
    std::vector<Trio> trios;
    for (int o1 = 0; o1 < 4; ++o1)
        for (int o2 = 0; o2 < 4; ++o2)
            for (int x1 = 0; x1 < 4; ++x1)
                for (int x2 = 0; x2 < 4; ++x2)
                    for (int y1 = 0; y1 < 4; ++y1)
                        for (int y2 = 0; y2 < 4; ++y2)
                            if ((carries(x1, x2, o1) && carries(y1, y2, o2)) ||
                                (carries(y1, y2, o1) && carries(x1, x2, o2)))
                                trios.push_back({o1, o2, x1, x2, y1, y2});
    return trios;
}

// The frequencies follow the offspring's alleles in their given order, so turning o1 and o2 turns
// f1 and f2 along with them.
RelationshipRatios ratios_of(const Trio& t) {
    return ratios_of(t.o1, t.o2, t.x1, t.x2, t.y1, t.y2, frequency[static_cast<std::size_t>(t.o1)],
                     frequency[static_cast<std::size_t>(t.o2)]);
}

// The transmission model the closed forms come from: a parent passes on each
// of its alleles with 1/2, a random parent an allele with its frequency, a
// relative of a clone one of that clone's alleles with 1/4 each, or else an
// allele with its frequency.
using Transmission = std::array<double, 4>;

Transmission from_parent(std::int32_t a1, std::int32_t a2) {
    Transmission t{};
    // Adding instead of assigning makes a homozygous parent come out right: (2 2) passes on allele
    // 2 with 0.5 + 0.5 = 1.
    t[static_cast<std::size_t>(a1)] += 0.5;
    t[static_cast<std::size_t>(a2)] += 0.5;
    return t;
}

Transmission from_random() { return frequency; }

// Half of the chance follows the frequencies and half the clone's own alleles. For a relative of
// (0 1) this gives {0.3, 0.35, 0.15, 0.2}, which again adds up to 1.
Transmission from_relative_of(std::int32_t a1, std::int32_t a2) {
    Transmission t{};
    for (std::size_t a = 0; a < 4; ++a) t[a] = frequency[a] / 2;
    t[static_cast<std::size_t>(a1)] += 0.25;
    t[static_cast<std::size_t>(a2)] += 0.25;
    return t;
}

double likelihood(const Trio& t, const Transmission& a, const Transmission& b) {
    const auto o1 = static_cast<std::size_t>(t.o1);
    const auto o2 = static_cast<std::size_t>(t.o2);
    // A homozygous offspring arises in one way only; the sum below would count it twice. A
    // heterozygous one can get either allele from either parent, so both ways are added.
    if (o1 == o2) return a[o1] * b[o1];
    return a[o1] * b[o2] + a[o2] * b[o1];
}

TEST(RelationshipRatios, EveryCaseAgreesWithTheTransmissionModel) {
    std::set<int> homozygous_cases;
    std::set<int> heterozygous_cases;
    for (const Trio& t : compatible_trios()) {
        const Transmission p1 = from_parent(t.x1, t.x2);
        const Transmission p2 = from_parent(t.y1, t.y2);
        const double trio = likelihood(t, p1, p2);
        // The entries must stand in the order of RelationshipRatios::values. No divisor is 0: in a
        // compatible trio each parent carries an allele of the offspring, and whatever stands in
        // for the other parent can pass on any allele.
        const std::array<double, 5> model = {
            trio / likelihood(t, from_random(), from_random()),     trio / likelihood(t, p1, from_random()),
            trio / likelihood(t, p1, from_relative_of(t.y1, t.y2)), trio / likelihood(t, p2, from_random()),
            trio / likelihood(t, p2, from_relative_of(t.x1, t.x2)),
        };
        const RelationshipRatios r = ratios_of(t);
        // The tolerance is relative to the model's value, since the two sides round along
        // different paths and the ratios differ in size.
        for (std::size_t v = 0; v < 5; ++v)
            EXPECT_NEAR(r.values[v], model[v], 1e-12 * model[v]) << "offspring " << t.o1 << t.o2 << ", parents " << t.x1
                                                                 << t.x2 << " x " << t.y1 << t.y2 << ", value " << v;

        // Type 0 is homozygous, 2 is the offspring's own genotype in either order, and 1 is any
        // other heterozygous genotype. Offspring (0 1) with parents (0 2) and (1 3) is thus case 3
        // * 1 + 1 = 4.
        const auto type = [&](std::int32_t a1, std::int32_t a2) {
            if (a1 == a2) return 0;
            return (a1 == t.o1 && a2 == t.o2) || (a1 == t.o2 && a2 == t.o1) ? 2 : 1;
        };
        if (t.o1 == t.o2)
            homozygous_cases.insert(3 * (t.x1 != t.x2) + (t.y1 != t.y2));
        else
            heterozygous_cases.insert(3 * type(t.x1, t.x2) + type(t.y1, t.y2));
    }
    // With a homozygous offspring a parent has only types 0 and 1, so 2 and 5 cannot occur. These
    // two checks fail if the list of trios stops reaching some case.
    EXPECT_EQ(homozygous_cases, (std::set<int>{0, 1, 3, 4}));
    EXPECT_EQ(heterozygous_cases, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(RelationshipRatios, OrderOfAllelesWithinAGenotypeDoesNotMatter) {
    for (const Trio& t : compatible_trios()) {
        const RelationshipRatios r = ratios_of(t);
        // Each variant turns one genotype. As the list already holds every order, single turns are
        // enough to link all orders of a trio.
        for (const Trio& turned : {Trio{t.o2, t.o1, t.x1, t.x2, t.y1, t.y2}, Trio{t.o1, t.o2, t.x2, t.x1, t.y1, t.y2},
                                   Trio{t.o1, t.o2, t.x1, t.x2, t.y2, t.y1}}) {
            const RelationshipRatios s = ratios_of(turned);
            for (std::size_t v = 0; v < 5; ++v) EXPECT_DOUBLE_EQ(s.values[v], r.values[v]);
        }
    }
}

TEST(RelationshipRatios, ExchangingTheParentsExchangesTheirColumns) {
    for (const Trio& t : compatible_trios()) {
        const RelationshipRatios r = ratios_of(t);
        const RelationshipRatios s = ratios_of(Trio{t.o1, t.o2, t.y1, t.y2, t.x1, t.x2});
        // Value 0 compares with two random parents and does not depend on which parent is which;
        // values 1 and 2 belong to parent (1), 3 and 4 to parent (2).
        EXPECT_DOUBLE_EQ(s.values[0], r.values[0]);
        EXPECT_DOUBLE_EQ(s.values[1], r.values[3]);
        EXPECT_DOUBLE_EQ(s.values[2], r.values[4]);
        EXPECT_DOUBLE_EQ(s.values[3], r.values[1]);
        EXPECT_DOUBLE_EQ(s.values[4], r.values[2]);
    }
}

TEST(RelationshipRatios, ParentsOfTheOffspringsOwnGenotypeHaveEqualColumns) {
    const RelationshipRatios r = ratios_of(0, 1, 1, 0, 0, 1, 0.3, 0.45);
    // Both parents have the same genotype in different order, so their columns must agree exactly,
    // without a tolerance.
    EXPECT_EQ(r.values[1], r.values[3]);
    EXPECT_EQ(r.values[2], r.values[4]);
}

TEST(RelationshipRatios, HomozygousOffspringIgnoresTheSecondFrequency) {
    for (const Trio& t : compatible_trios()) {
        if (t.o1 != t.o2) continue;
        // The two calls differ only in f2. A homozygous offspring has one allele, whose frequency
        // is f1, so the results must be equal to the last bit.
        const RelationshipRatios r = ratios_of(t.o1, t.o2, t.x1, t.x2, t.y1, t.y2, 0.3, 0.3);
        const RelationshipRatios s = ratios_of(t.o1, t.o2, t.x1, t.x2, t.y1, t.y2, 0.3, 0.77);
        EXPECT_EQ(r.values, s.values);
    }
}

TEST(RelationshipRatios, CaseOutsideItsTableIsAnInternalError) {
    // The first element names the pair type, which the bare braces after it take on. The numbers 2
    // and 5 are gaps in the homozygous table, while 9 and -1 lie just outside the ranges.
    for (const auto& [homozygous, case_number] : {std::pair{true, 2}, {true, 5}, {false, 9}, {true, -1}}) {
        RelationshipRatios r;
        // Called directly, because relationship_ratios() takes alleles and offers no way to pass a
        // case number.
        EXPECT_THROW(ratios_of_case(homozygous, case_number, 0.5, 0.5, r), InternalError)
            << "homozygous " << homozygous << ", case " << case_number;
    }
}

}  // namespace
}  // namespace morvanti
