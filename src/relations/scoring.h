#pragma once

#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "relations/frequency_table.h"

namespace morvanti {

// The scores of duos, trios and pairs: likelihood ratios against unrelated
// clones under an error model in which any clone's genotype at a locus may be
// typed wrongly with chance E, replaced by a random genotype of the
// population. Genotypes are unordered allele pairs of allele indices; p holds
// the frequencies of the locus (p[allele]). Clones are assumed outbred and in
// Hardy-Weinberg proportions.

// P(o): p_c^2 for c = d, else 2 p_c p_d.
double genotype_chance(const std::vector<double>& p, const AllelePair& o);

// T1(o | a): the chance of offspring o given one parent a, which passes on
// each of its two alleles with chance 1/2, the other allele drawn from the
// frequencies.
double one_parent_chance(const std::vector<double>& p, const AllelePair& a, const AllelePair& o);

// T2(o | m, f): the Mendelian chance of offspring o given both parents.
double two_parent_chance(const AllelePair& m, const AllelePair& f, const AllelePair& o);

// (1 - E)^2 T1(o | a) / P(o) + 1 - (1 - E)^2; 2E - E^2 where o and a share no
// allele. The same value with a and o exchanged.
double duo_locus_ratio_with_error(const std::vector<double>& p, double error_rate, const AllelePair& a,
                                  const AllelePair& o);

// (1 - E)^3 T2(o | m, f) / P(o) + E (1 - E)^2 [T1(o | m) + T1(o | f)] / P(o)
//   + E + E^2 (1 - E).
double trio_locus_ratio_with_error(const std::vector<double>& p, double error_rate, const AllelePair& m,
                                   const AllelePair& f, const AllelePair& o);

// The classes of a pair of clones, by their IBD coefficients (k0, k1, k2).
enum class Relationship { same_clone, parent_offspring, full_sibs, half_sibs, unrelated };

// "same clone", "parent-offspring", "full sibs", "half sibs", "unrelated".
const char* relationship_text(Relationship relationship);

// L = k0 + k1 T1(g2 | g1) / P(g2) + k2 [g1 = g2] / P(g2), mixed with the error
// model: (1 - E)^2 L + 1 - (1 - E)^2. 1 for unrelated.
double class_locus_ratio(const std::vector<double>& p, double error_rate, Relationship relationship,
                         const AllelePair& g1, const AllelePair& g2);

// What the genotypes of two clones say of their relationship over the given
// loci (natural logs of products of class_locus_ratio; each against
// unrelated). A locus at which one of the four alleles has no frequency is
// left out.
struct PairScore {
    double lod_same = 0;
    double lod_parent_offspring = 0;  // the duo's lod
    double lod_full_sibs = 0;
    double lod_half_sibs = 0;
    Relationship most_likely = Relationship::unrelated;  // ties: unrelated, half sibs, full sibs, parent-offspring, same clone
};

PairScore score_pair(const FrequencyTable& frequencies, double error_rate, const CloneRecord& a, const CloneRecord& b,
                     LocusMask loci);

// The natural log of the product of trio_locus_ratio_with_error over the
// given loci, failing ones included; a locus at which one of the six alleles
// has no frequency is left out.
double trio_lod(const FrequencyTable& frequencies, double error_rate, const CloneRecord& m, const CloneRecord& f,
                const CloneRecord& o, LocusMask loci);

}  // namespace morvanti
