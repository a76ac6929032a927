/*
 * Checks the likelihood ratios of single loci, and the log scores summed from them, in three ways:
 * against values worked by hand, against the error model summed over all true genotypes, and
 * against simulated families whose relations are known. The helpers in the middle rebuild the
 * model from its steps (drawing a genotype, passing alleles on, mistyping) without calling the
 * functions under test, so agreement is independent evidence. The tests of whole clones then cover
 * locus masks, missing alleles and alleles without frequencies.
 */
#include "relations/scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "parentage/relationship_ratios.h"
#include "relations/duos.h"
#include "support/simulated_collection.h"

namespace morvanti {
namespace {

// One locus of four alleles, indices 0..3.
const std::vector<double> FOUR = {0.1, 0.2, 0.3, 0.4};

// Fills only the allele count and the frequencies; the copy counts and gene count keep their
// initial values, so the table does not serve code that reads those.
LocusTable table_of(const std::vector<double>& p) {
    LocusTable locus;
    locus.allele_count = static_cast<std::int32_t>(p.size());
    for (std::size_t a = 0; a < p.size(); ++a) locus.frequencies[a] = p[a];
    return locus;
}

// Measured against y, the expected value. The floor avoids a division by 0: where y is 0 the gap
// is 0 for x = 0 and huge for practically any other x, so an expected 0 has to be met by 0.
double relative_gap(double x, double y) { return std::fabs(x - y) / std::max(std::fabs(y), 1e-300); }

TEST(Scoring, GenotypeAndTransmissionChances) {
    EXPECT_DOUBLE_EQ(genotype_chance(FOUR, {1, 1}), 0.04);
    EXPECT_DOUBLE_EQ(genotype_chance(FOUR, {1, 2}), 0.12);
    EXPECT_EQ(genotype_chance(FOUR, {2, 1}), genotype_chance(FOUR, {1, 2}));
    // Parent 0/1 to offspring 1/2: passes 1 (1/2), the 2 from the frequencies.
    EXPECT_DOUBLE_EQ(one_parent_chance(FOUR, {0, 1}, {1, 2}), 0.5 * 0.3);
    // The same clones with their alleles turned: the order within a pair must not matter.
    EXPECT_DOUBLE_EQ(one_parent_chance(FOUR, {1, 0}, {2, 1}), 0.5 * 0.3);
    // The parent passes a 1 for certain, so only the second 1 is drawn, with .2.
    EXPECT_DOUBLE_EQ(one_parent_chance(FOUR, {1, 1}, {1, 1}), 0.2);
    EXPECT_EQ(one_parent_chance(FOUR, {0, 0}, {2, 3}), 0.0);
    EXPECT_EQ(two_parent_chance({0, 1}, {1, 2}, {1, 1}), 0.25);
    EXPECT_EQ(two_parent_chance({1, 2}, {1, 2}, {2, 1}), 0.5);
    EXPECT_EQ(two_parent_chance({0, 0}, {3, 3}, {0, 3}), 1.0);
    EXPECT_EQ(two_parent_chance({0, 0}, {0, 0}, {0, 3}), 0.0);
}

// Worked by hand at E = 0.05: (1 - E)^2 = .9025, 1 - (1 - E)^2 = .0975,
// (1 - E)^3 = .857375, E (1 - E)^2 = .045125, E + E^2 (1 - E) = .052375.
TEST(Scoring, HandWorkedDuoRatios) {
    // With (1 - E)^2 both typings are right and the ratio is T1 / P. Otherwise at least one is a
    // random genotype, which says nothing about the relation, and the ratio is 1; that is the term
    // added at the end of each case.
    const double e = 0.05;
    struct Case {
        AllelePair a, o;
        double ratio;
    };
    const Case cases[] = {
        // T1 = p1 / 2 = .1, P = .04: 2.5 -> .9025 x 2.5 + .0975.
        {{0, 1}, {1, 1}, 2.35375},
        // T1 = p2 / 2 = .15, P = 2 p1 p2 = .12: 1.25 -> 1.128125 + .0975.
        {{0, 1}, {1, 2}, 1.225625},
        // The same clones the other way: T1 = p1 / 2 = .05, P = 2 p0 p1 = .04.
        {{1, 2}, {0, 1}, 1.225625},
        // T1 = p0 = .1, P = .01: 10 -> 9.025 + .0975.
        {{0, 0}, {0, 0}, 9.1225},
        // No shared allele: 2E - E^2.
        {{0, 1}, {2, 3}, 0.0975},
    };
    for (const Case& c : cases) {
        // Both directions must agree, since P(a) T1(o|a) = P(o) T1(a|o): the ratio cannot tell
        // parent from offspring.
        EXPECT_NEAR(duo_locus_ratio_with_error(FOUR, e, c.a, c.o), c.ratio, 1e-12);
        EXPECT_NEAR(duo_locus_ratio_with_error(FOUR, e, c.o, c.a), c.ratio, 1e-12);
    }
    EXPECT_NEAR(duo_locus_ratio_with_error(FOUR, e, {0, 1}, {2, 3}), 2 * e - e * e, 1e-15);
}

TEST(Scoring, HandWorkedTrioRatios) {
    // Three weights are at work: all typings right gives T2 / P; the offspring and one parent
    // right gives that parent's T1 / P; and a mistyped offspring, or two mistyped parents, gives
    // 1. The last has the weight E + E^2 (1 - E), the least a locus can score.
    const double e = 0.05;
    // Fits both (m 0/1 gives 1, f 2/3 gives 2): T2 = 1/4, P(1/2) = .12,
    // T1(o|m) = .15, T1(o|f) = p1 / 2 = .1: .857375 x 25/12 + .045125 x 25/12
    // + .052375 = 22.5625 / 12 + .052375.
    EXPECT_NEAR(trio_locus_ratio_with_error(FOUR, e, {0, 1}, {2, 3}, {1, 2}), 22.5625 / 12 + 0.052375, 1e-12);
    // Parents exchanged, and the alleles of one parent and of the offspring turned; the ratio
    // stays the same.
    EXPECT_NEAR(trio_locus_ratio_with_error(FOUR, e, {2, 3}, {1, 0}, {2, 1}), 22.5625 / 12 + 0.052375, 1e-12);
    // Fits the mother only (f 3/3): T2 = 0, T1(o|m) / P = 1.25: .045125 x 1.25 + .052375.
    EXPECT_NEAR(trio_locus_ratio_with_error(FOUR, e, {0, 1}, {3, 3}, {1, 2}), 0.10878125, 1e-12);
    // Fits neither: E + E^2 (1 - E).
    EXPECT_NEAR(trio_locus_ratio_with_error(FOUR, e, {0, 0}, {3, 3}, {1, 2}), 0.052375, 1e-15);
}

// E = 0: a passing duo locus gives duo_locus_ratio, a fitting trio locus the
// XxY ratio of the likelihood file, bit for bit, over a few tables.
TEST(Scoring, WithoutErrorsTheRatiosOfThePresentFiles) {
    const std::vector<std::vector<double>> tables = {FOUR, {0.5, 0.3, 0.2}, {0.07, 0.61, 0.13, 0.19}, {0.9, 0.1}};
    for (const std::vector<double>& p : tables) {
        const LocusTable locus = table_of(p);
        const int n = static_cast<int>(p.size());
        // Both orders of each pair are kept, so four alleles give 16 genotypes and 4096 trios, and
        // the exact comparisons also cover turned alleles.
        std::vector<AllelePair> genotypes;
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) genotypes.push_back({x, y});
        for (const AllelePair& a : genotypes) {
            for (const AllelePair& o : genotypes) {
                // One shared allele is all a duo needs to pass at a locus. Without errors a locus
                // that shares none rules the relation out, hence the exact 0.
                const bool shares = carries(o, a.first) || carries(o, a.second);
                if (shares) {
                    EXPECT_EQ(duo_locus_ratio_with_error(p, 0.0, a, o), duo_locus_ratio(locus, a, o));
                } else {
                    EXPECT_EQ(duo_locus_ratio_with_error(p, 0.0, a, o), 0.0);
                }
                for (const AllelePair& f : genotypes) {
                    const double ratio = trio_locus_ratio_with_error(p, 0.0, a, f, o);
                    // A trio that cannot arise scores 0 and is not compared further; the other
                    // ratio is checked for fitting trios only.
                    if (two_parent_chance(a, f, o) == 0.0) {
                        EXPECT_EQ(ratio, 0.0);
                        continue;
                    }
                    RelationshipRatios present;
                    // The offspring's alleles come first, then those of both parents; the two
                    // frequencies belong to the offspring's alleles.
                    relationship_ratios(o.first, o.second, a.first, a.second, f.first, f.second,
                                        p[static_cast<std::size_t>(o.first)], p[static_cast<std::size_t>(o.second)],
                                        present);
                    EXPECT_EQ(ratio, present.values[0]);
                }
            }
        }
    }
}

// ---- The error model summed out explicitly on a locus of three alleles ----

struct Genotype {
    AllelePair pair;
    // Chance of the unordered pair, so for two different alleles it holds both orders.
    double chance;
};

bool same(const AllelePair& x, const AllelePair& y) {
    // Compares the pairs sorted, so 1/2 equals 2/1. The sums over transmissions rely on this to
    // count both ways of forming a heterozygote.
    return std::minmax(x.first, x.second) == std::minmax(y.first, y.second);
}

// The true genotypes with their HWE chances (unordered, each once).
std::vector<Genotype> hwe_genotypes(const std::vector<double>& p) {
    std::vector<Genotype> all;
    // Starting d at c lists 0/1 but not 1/0, and the factor 2 makes up for it. For frequencies .5,
    // .3 and .2 the six chances are .25, .3, .2, .09, .12 and .04, which add up to 1.
    for (int c = 0; c < static_cast<int>(p.size()); ++c)
        for (int d = c; d < static_cast<int>(p.size()); ++d)
            all.push_back({{c, d}, (c == d ? 1.0 : 2.0) * p[static_cast<std::size_t>(c)] * p[static_cast<std::size_t>(d)]});
    return all;
}

double hwe(const std::vector<double>& p, const AllelePair& g) {
    for (const Genotype& t : hwe_genotypes(p))
        if (same(t.pair, g)) return t.chance;
    // Reached when g holds an allele outside the table.
    return 0;
}

std::int32_t allele(const AllelePair& g, int i) { return i == 0 ? g.first : g.second; }

// T1 by its transmissions: either allele of the parent with 1/2, any allele x with p_x.
double t1_by_transmissions(const std::vector<double>& p, const AllelePair& parent, const AllelePair& child) {
    // For parent 0/1 and child 0/1 with frequencies .5, .3 and .2: passing 0 and drawing 1 gives
    // .15, passing 1 and drawing 0 gives .25, together .4. A homozygous parent counts through both
    // of its copies, so its allele is passed with chance 1.
    double sum = 0;
    for (int i = 0; i < 2; ++i)
        for (int x = 0; x < static_cast<int>(p.size()); ++x)
            if (same({allele(parent, i), x}, child)) sum += 0.5 * p[static_cast<std::size_t>(x)];
    return sum;
}

double t2_by_transmissions(const AllelePair& m, const AllelePair& f, const AllelePair& child) {
    // Of the four equally likely transmissions, 0/1 x 0/1 gives a 0/1 child in two, so .5.
    double sum = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (same({allele(m, i), allele(f, j)}, child)) sum += 0.25;
    return sum;
}

// P(observed | true): typed right with 1 - E, or replaced by a random
// genotype of the population (which may be the true one again).
double typing(const std::vector<double>& p, double e, const AllelePair& observed, const AllelePair& truth) {
    // With E = .2 and frequencies .5, .3 and .2, a true 0/0 is seen as 0/0 with .8 + .2 x .25 =
    // .85 and as 2/2 with .2 x .04 = .008.
    return (1 - e) * (same(observed, truth) ? 1.0 : 0.0) + e * hwe(p, observed);
}

// Every observed genotype in both allele orders.
std::vector<AllelePair> observed_genotypes(int alleles) {
    // Unlike the true genotypes, which are summed over and must occur once, these are only inputs;
    // listing 0/1 and 1/0 checks that the result ignores allele order.
    std::vector<AllelePair> all;
    for (int c = 0; c < alleles; ++c)
        for (int d = 0; d < alleles; ++d) all.push_back({c, d});
    return all;
}

const std::vector<double> THREE = {0.5, 0.3, 0.2};
// The rate 0 covers the limit in which typing() is a plain test of equality and pairs that cannot
// be related must score 0.
const double ERROR_RATES[] = {0.0, 0.01, 0.07, 0.2};

TEST(Scoring, DuoRatioIsTheErrorModelSummedOut) {
    const std::vector<Genotype> truths = hwe_genotypes(THREE);
    for (const double e : ERROR_RATES) {
        for (const AllelePair& a : observed_genotypes(3)) {
            for (const AllelePair& o : observed_genotypes(3)) {
                // Joint chance of the two observed genotypes if a is the parent of o: the true
                // parent is drawn from the population, the true offspring follows from it, and
                // each is then typed independently.
                double related = 0;
                for (const Genotype& ta : truths)
                    for (const Genotype& to : truths)
                        related += ta.chance * t1_by_transmissions(THREE, ta.pair, to.pair) *
                                   typing(THREE, e, a, ta.pair) * typing(THREE, e, o, to.pair);
                // Dividing by the plain genotype chances is enough for unrelated clones, because a
                // mistyping draws from the same population: (1 - E) P(g) + E P(g) = P(g). Observed
                // genotypes are thus distributed like true ones.
                const double expected = related / (hwe(THREE, a) * hwe(THREE, o));
                EXPECT_LT(relative_gap(duo_locus_ratio_with_error(THREE, e, a, o), expected), 1e-12)
                    << e << " " << a.first << "/" << a.second << " " << o.first << "/" << o.second;
            }
        }
    }
}

TEST(Scoring, TrioRatioIsTheErrorModelSummedOut) {
    const std::vector<Genotype> truths = hwe_genotypes(THREE);
    for (const double e : ERROR_RATES) {
        for (const AllelePair& m : observed_genotypes(3)) {
            for (const AllelePair& f : observed_genotypes(3)) {
                for (const AllelePair& o : observed_genotypes(3)) {
                    // The true parents are drawn independently of each other, so the expected
                    // ratio holds for unrelated parents. For each rate this sums 6^3 true trios
                    // for each of 9^3 observed ones.
                    double related = 0;
                    for (const Genotype& tm : truths)
                        for (const Genotype& tf : truths)
                            for (const Genotype& to : truths)
                                related += tm.chance * tf.chance * t2_by_transmissions(tm.pair, tf.pair, to.pair) *
                                           typing(THREE, e, m, tm.pair) * typing(THREE, e, f, tf.pair) *
                                           typing(THREE, e, o, to.pair);
                    const double expected = related / (hwe(THREE, m) * hwe(THREE, f) * hwe(THREE, o));
                    EXPECT_LT(relative_gap(trio_locus_ratio_with_error(THREE, e, m, f, o), expected), 1e-12)
                        << e << " " << m.first << "/" << m.second << " " << f.first << "/" << f.second << " "
                        << o.first << "/" << o.second;
                }
            }
        }
    }
}

TEST(Scoring, ClassRatiosAreTheIbdStatesSummedOut) {
    struct Class {
        Relationship relationship;
        // Chances that the two clones share 0, 1 or 2 alleles by descent; each row adds up to 1.
        std::array<double, 3> k;
    };
    const Class classes[] = {
        {Relationship::same_clone, {0, 0, 1}},          {Relationship::parent_offspring, {0, 1, 0}},
        {Relationship::full_sibs, {0.25, 0.5, 0.25}},  {Relationship::half_sibs, {0.5, 0.5, 0}},
        {Relationship::unrelated, {1, 0, 0}},
    };
    const std::vector<Genotype> truths = hwe_genotypes(THREE);
    for (const double e : ERROR_RATES) {
        for (const Class& c : classes) {
            for (const AllelePair& g1 : observed_genotypes(3)) {
                for (const AllelePair& g2 : observed_genotypes(3)) {
                    // Without errors, for full sibs both typed 2/2 (frequency .2): ibd0 is .04 x
                    // .04 = .0016, ibd1 is .04 x .2 = .008 and ibd2 is .04. Weighted by 1/4, 1/2
                    // and 1/4 they give .0144, and divided by .0016 a ratio of 9.
                    double related = 0;
                    for (const Genotype& t1 : truths) {
                        for (const Genotype& t2 : truths) {
                            const double ibd0 = t1.chance * t2.chance;
                            // With one allele shared, the second clone relates to the first as an
                            // offspring does to its parent, so the same transmission applies.
                            const double ibd1 = t1.chance * t1_by_transmissions(THREE, t1.pair, t2.pair);
                            const double ibd2 = same(t1.pair, t2.pair) ? t1.chance : 0.0;
                            related += (c.k[0] * ibd0 + c.k[1] * ibd1 + c.k[2] * ibd2) *
                                       typing(THREE, e, g1, t1.pair) * typing(THREE, e, g2, t2.pair);
                        }
                    }
                    const double expected = related / (hwe(THREE, g1) * hwe(THREE, g2));
                    EXPECT_LT(relative_gap(class_locus_ratio(THREE, e, c.relationship, g1, g2), expected), 1e-12)
                        << relationship_text(c.relationship) << " " << e;
                }
            }
        }
    }
    // Parent-offspring is the duo; unrelated exactly 1.
    for (const AllelePair& g1 : observed_genotypes(3)) {
        for (const AllelePair& g2 : observed_genotypes(3)) {
            // Compared exactly, not within a tolerance: a pair scored as a duo and as a class must
            // not differ even in the last bit.
            EXPECT_EQ(class_locus_ratio(THREE, 0.03, Relationship::parent_offspring, g1, g2),
                      duo_locus_ratio_with_error(THREE, 0.03, g1, g2));
            EXPECT_EQ(class_locus_ratio(THREE, 0.03, Relationship::unrelated, g1, g2), 1.0);
        }
    }
}

TEST(Scoring, RelationshipTexts) {
    EXPECT_STREQ(relationship_text(Relationship::same_clone), "same clone");
    EXPECT_STREQ(relationship_text(Relationship::parent_offspring), "parent-offspring");
    EXPECT_STREQ(relationship_text(Relationship::full_sibs), "full sibs");
    EXPECT_STREQ(relationship_text(Relationship::half_sibs), "half sibs");
    EXPECT_STREQ(relationship_text(Relationship::unrelated), "unrelated");
}

// A frequency of 0 gives no NaN: 0 where the formula's numerator is 0, the
// limit (infinity) where a present allele has it.
TEST(Scoring, AFrequencyOfZeroGivesNoNan) {
    // Allele 0 has the frequency 0, so any genotype with it has the chance 0 and can put a 0 in
    // the denominator.
    const std::vector<double> p = {0.0, 0.6, 0.4};
    EXPECT_EQ(genotype_chance(p, {0, 0}), 0.0);
    EXPECT_EQ(genotype_chance(p, {0, 1}), 0.0);
    // Here the absent allele is only in the parent, which passes its 2 instead: T1 = .6 / 2 = .3
    // and P = .48 give .625, an ordinary ratio.
    EXPECT_NEAR(duo_locus_ratio_with_error(p, 0.1, {0, 2}, {1, 2}), 0.81 * 0.625 + 0.19, 1e-12);
    // T1 and P are both 0. The quotient has to count as 0, which leaves only the term for
    // mistyping, 1 - .81.
    EXPECT_NEAR(duo_locus_ratio_with_error(p, 0.1, {2, 2}, {0, 1}), 0.19, 1e-15);
    // T1 is .3 while P is 0, so the ratio grows without limit.
    EXPECT_EQ(duo_locus_ratio_with_error(p, 0.1, {0, 1}, {0, 1}), INFINITY);
    EXPECT_EQ(duo_locus_ratio_with_error(p, 0.0, {1, 1}, {0, 2}), 0.0);
    EXPECT_NEAR(trio_locus_ratio_with_error(p, 0.1, {1, 1}, {2, 2}, {0, 0}), 0.1 + 0.01 * 0.9, 1e-15);
    // At E = 0 the one-parent term is an infinite quotient with weight 0, and multiplying the two
    // would give NaN; the expected infinity comes from T2 / P alone.
    EXPECT_EQ(trio_locus_ratio_with_error(p, 0.0, {0, 1}, {2, 2}, {0, 2}), INFINITY);
    for (const Relationship r : {Relationship::same_clone, Relationship::full_sibs, Relationship::half_sibs}) {
        EXPECT_FALSE(std::isnan(class_locus_ratio(p, 0.0, r, {1, 1}, {0, 2})));
        EXPECT_FALSE(std::isnan(class_locus_ratio(p, 0.1, r, {0, 2}, {0, 2})));
    }
}

// ---- Whole clones ----

CloneRecord clone_of(const std::vector<AllelePair>& pairs) {
    // Sets nothing but the alleles. Loci beyond the list keep their initial alleles, so the masks
    // used with such a clone should cover the listed loci only.
    CloneRecord clone;
    for (std::size_t k = 0; k < pairs.size(); ++k) clone.alleles[k] = pairs[k];
    return clone;
}

TEST(Scoring, PairScoreSumsTheGivenLociAndLeavesOutThoseWithoutFrequencies) {
    const FrequencyTable table{{FOUR, FOUR, FOUR, FOUR}};
    // Locus 2 is missing here and the -5 at locus 3 has no frequency. The mask 0xF asks for all
    // four loci, yet only the first two may contribute.
    const CloneRecord a = clone_of({{0, 1}, {1, 2}, {MISSING_ALLELE, MISSING_ALLELE}, {-5, 1}});
    const CloneRecord b = clone_of({{1, 1}, {0, 3}, {1, 2}, {1, 1}});
    const double e = 0.02;
    const PairScore score = score_pair(table, e, a, b, 0xF);
    const auto sum = [&](Relationship r) {
        return std::log(class_locus_ratio(FOUR, e, r, a.alleles[0], b.alleles[0])) +
               std::log(class_locus_ratio(FOUR, e, r, a.alleles[1], b.alleles[1]));
    };
    // Loci count as independent, so the log ratios of the single loci add up.
    EXPECT_NEAR(score.lod_same, sum(Relationship::same_clone), 1e-12);
    EXPECT_NEAR(score.lod_parent_offspring, sum(Relationship::parent_offspring), 1e-12);
    EXPECT_NEAR(score.lod_full_sibs, sum(Relationship::full_sibs), 1e-12);
    EXPECT_NEAR(score.lod_half_sibs, sum(Relationship::half_sibs), 1e-12);
    // Only locus 0: parent-offspring .9604 x 2.5 + .0396 leads the sibs.
    const PairScore first = score_pair(table, e, a, b, 1);
    EXPECT_NEAR(first.lod_parent_offspring, std::log(2.4406), 1e-12);
    // Before the error terms the ratios at 0/1 against 1/1 are 2.5 for parent-offspring, .5 + .5 x
    // 2.5 = 1.75 for half sibs and .25 + .5 x 2.5 = 1.5 for full sibs. Same clone gets 0 because
    // the genotypes differ.
    EXPECT_EQ(first.most_likely, Relationship::parent_offspring);
    // No locus: all 0, and the tie goes to unrelated.
    const PairScore none = score_pair(table, e, a, b, 0b1100);
    // The mask picks loci 2 and 3, both left out, so each sum stays empty.
    EXPECT_EQ(none.lod_same, 0.0);
    EXPECT_EQ(none.lod_parent_offspring, 0.0);
    EXPECT_EQ(none.most_likely, Relationship::unrelated);
    // The same genotypes everywhere: the same clone.
    EXPECT_EQ(score_pair(table, e, b, b, 0xF).most_likely, Relationship::same_clone);
}

TEST(Scoring, TrioLodWithoutErrorsIsMinusInfinityAtAFailingLocus) {
    // Locus 0 is the trio worked by hand above. At locus 1 the parents 0/0 and 3/3 can only have a
    // 0/3 offspring, so 1/2 fails.
    const FrequencyTable table{{FOUR, FOUR}};
    const CloneRecord m = clone_of({{0, 1}, {0, 0}});
    const CloneRecord f = clone_of({{2, 3}, {3, 3}});
    const CloneRecord o = clone_of({{1, 2}, {1, 2}});
    EXPECT_NEAR(trio_lod(table, 0.0, m, f, o, 1), std::log(25.0 / 12.0), 1e-12);
    // The ratio 0 at locus 1 has the logarithm minus infinity, which no other locus can make up
    // for. With E above 0, as in the next check, the same locus costs log .052375 and the sum
    // stays finite.
    EXPECT_EQ(trio_lod(table, 0.0, m, f, o, 3), -INFINITY);
    EXPECT_NEAR(trio_lod(table, 0.05, m, f, o, 3), std::log(22.5625 / 12 + 0.052375) + std::log(0.052375), 1e-12);
    // An allele without frequency leaves its locus out.
    const CloneRecord unrated = clone_of({{1, 2}, {1, 7}});
    // Allele 7 lies beyond the four frequencies. Locus 1 would fail on its allele 1 alone, so a
    // finite result shows that the locus is left out and not scored as a misfit.
    EXPECT_NEAR(trio_lod(table, 0.0, m, f, unrated, 3), std::log(25.0 / 12.0), 1e-12);
}

// ---- Simulated families ----

// The frequencies stored in the loci of the data.
FrequencyTable stored_frequencies(const GenotypeData& data) {
    FrequencyTable table;
    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
        // Copies only the first allele_count entries, so the length of a row tells how many
        // alleles its locus has. Row k must belong to locus k, as the scores look both up by the
        // same index.
        table.by_locus.emplace_back(locus.frequencies.begin(), locus.frequencies.begin() + locus.allele_count);
    }
    return table;
}

// Sets the lowest count bits, 0x7FFF for 15 loci. The count must stay below the width of
// LocusMask, since a shift by the full width is undefined.
LocusMask all_loci(int count) { return (LocusMask{1} << count) - 1; }

TEST(Scoring, SimulatedFamiliesAreMostOftenClassedAsWhatTheyAre) {
    testing::SimulationSettings settings;
    settings.founders = 150;
    settings.families = 40;
    settings.offspring_per_family = 2;
    settings.loci = 15;
    settings.alleles = 8;
    settings.missing = 0.03;
    settings.error_rate = 0.01;
    // A fixed seed makes the collection, and with it the shares below, the same in every run.
    const testing::SimulatedCollection sim = testing::simulate_collection(settings, 20240611);
    const GenotypeData& data = *sim.data;
    const FrequencyTable table = stored_frequencies(data);
    // Equal to the error rate of the simulation, so the scores assume the rate the data were made
    // with.
    const double e = 0.01;
    const auto classed = [&](int x, int y) {
        return score_pair(table, e, data.clones[static_cast<std::size_t>(x)], data.clones[static_cast<std::size_t>(y)],
                          all_loci(settings.loci))
            .most_likely;
    };
    const auto share = [](int hits, std::size_t total) { return static_cast<double>(hits) / static_cast<double>(total); };

    int hits = 0;
    for (const auto& [parent, offspring] : sim.parent_offspring)
        hits += classed(parent, offspring) == Relationship::parent_offspring ? 1 : 0;
    // 40 families with two offspring each and two parents per offspring give 160 pairs.
    ASSERT_EQ(sim.parent_offspring.size(), 160u);
    EXPECT_GT(share(hits, sim.parent_offspring.size()), 0.75) << hits;

    hits = 0;
    ASSERT_GE(sim.full_sibs.size(), 40u);
    for (const auto& [x, y] : sim.full_sibs) hits += classed(x, y) == Relationship::full_sibs ? 1 : 0;
    // The bar is lower than for parents and offspring: full sibs may share 0, 1 or 2 alleles at a
    // locus, so their genotypes often resemble those of the neighbouring classes.
    EXPECT_GT(share(hits, sim.full_sibs.size()), 0.5) << hits << " of " << sim.full_sibs.size();

    std::mt19937 random(7);
    // Takes the founders to be the first clones of the collection; offspring among these indices
    // would bring related pairs into the sample.
    std::uniform_int_distribution<int> founder(0, settings.founders - 1);
    hits = 0;
    const int pairs = 400;
    for (int i = 0; i < pairs; ++i) {
        const int x = founder(random);
        int y = founder(random);
        while (y == x) y = founder(random);
        // The redraw above keeps a clone from being paired with itself, which would count as a
        // miss.
        hits += classed(x, y) == Relationship::unrelated ? 1 : 0;
    }
    EXPECT_GT(share(hits, pairs), 0.75) << hits;
}

TEST(Scoring, ASimulatedTrioScoresLowerWithAFailingLocus) {
    testing::SimulationSettings settings;
    settings.founders = 150;
    settings.families = 40;
    settings.loci = 15;
    settings.alleles = 8;
    settings.missing = 0.03;
    settings.error_rate = 0.01;
    const testing::SimulatedCollection sim = testing::simulate_collection(settings, 20240611);
    const GenotypeData& data = *sim.data;
    const FrequencyTable table = stored_frequencies(data);
    const double e = 0.01;
    const LocusMask loci = all_loci(settings.loci);
    int checked = 0;
    for (const auto& trio : sim.trios) {
        const CloneRecord& m = data.clones[static_cast<std::size_t>(trio[0])];
        const CloneRecord& f = data.clones[static_cast<std::size_t>(trio[1])];
        const CloneRecord& o = data.clones[static_cast<std::size_t>(trio[2])];
        // The score of the trio as simulated. It may already hold a failing locus from a
        // mistyping, so what is compared below is the effect of one changed locus, not a perfect
        // trio with a failing one.
        const double passing = trio_lod(table, e, m, f, o, loci);
        ASSERT_TRUE(std::isfinite(passing));
        // Looks for the first locus that is typed in all three clones and fits, changes it, and
        // stops there: one check per trio.
        for (int k = 0; k < settings.loci; ++k) {
            const auto at = static_cast<std::size_t>(k);
            if (m.alleles[at].first < 0 || f.alleles[at].first < 0 || o.alleles[at].first < 0) continue;
            if (two_parent_chance(m.alleles[at], f.alleles[at], o.alleles[at]) == 0.0) continue;  // a mistyping
            // An offspring of two alleles that neither parent carries.
            std::vector<std::int32_t> others;
            for (std::int32_t x = 0; x < data.loci[at].allele_count; ++x)
                if (!carries(m.alleles[at], x) && !carries(f.alleles[at], x)) others.push_back(x);
            ASSERT_FALSE(others.empty());
            CloneRecord changed = o;
            // Both alleles are foreign to the parents; if only one such allele exists, front and
            // back are the same and the offspring becomes homozygous, which fails as well.
            changed.alleles[at] = {others.front(), others.back()};
            ASSERT_EQ(two_parent_chance(m.alleles[at], f.alleles[at], changed.alleles[at]), 0.0);
            const double failing = trio_lod(table, e, m, f, changed, loci);
            // With E = .01 a failing locus still has the ratio .01 + .0001 x .99 = .010099, so its
            // logarithm is finite.
            EXPECT_TRUE(std::isfinite(failing));
            EXPECT_LT(failing, passing) << trio[2] << " " << k;
            ++checked;
            break;
        }
    }
    // A trio in which no locus qualified would pass the loop without any check; the count makes
    // that a failure.
    EXPECT_EQ(checked, static_cast<int>(sim.trios.size()));
}

}  // namespace
}  // namespace morvanti
