#pragma once

#include <cstdint>
#include <vector>

#include "data/genotype_data.h"

namespace morvanti {

// The chances of one locus that a random unrelated clone (pair of clones)
// passes a test by chance, from the observed frequencies: sums over the
// genotypes of the locus, so at a locus without any allele both
// non-exclusion chances are 0, as PI is. PI and PI(sib) are those of the
// statistics file.
struct LocusChances {
    double non_exclusion_pair = 1;    // NE_pp: a random pair not excluded as parents of a random offspring
    double non_exclusion_single = 1;  // NE_1: a random clone not excluded as a parent
    double identity_unrelated = 1;    // PI
    double identity_sibs = 1;         // PI(sib)
};

// One entry per locus below locus_count. Frequencies must be stored.
std::vector<LocusChances> locus_chances(const GenotypeData& data);

// Expected numbers of unrelated trios, duos and identical pairs that pass by
// chance: the tested count times the product over the loci that hold at least
// one allele (a locus without alleles is compared nowhere). The near figures
// are the tested count times the chance that at most `mismatches` of those
// loci fail, the loci failing independently, each with 1 minus its chance
// (equal to the exact figures for 0 mismatches).
struct ChanceExpectations {
    double tested_trios = 0;  // n (n - 1) (n - 2) / 2: unordered parents, any third clone as offspring
    double tested_duos = 0;   // n (n - 1) / 2
    double tested_pairs = 0;  // n (n - 1) / 2
    double trios = 0;
    double duos = 0;
    double identical_pairs = 0;
    int mismatches = 0;  // the K of the near figures
    double near_trios = 0;
    double near_duos = 0;
    double near_pairs = 0;
};

ChanceExpectations chance_expectations(const GenotypeData& data, const std::vector<LocusChances>& chances,
                                       int mismatches = 0);

// The chance that at most `failures` of independent tests fail, test i
// passing with chance passing[i] (a dynamic programme over the tests).
double chance_at_most_failing(const std::vector<double>& passing, int failures);

// Both fits below give 1 (the locus leaves a product alone) when c or d has
// no frequency (allele_has_frequency).
//
// The chance that a random clone carries an allele of offspring (c, d) at the
// locus, so that it cannot be excluded as its parent there:
// q_c = 1 - (1 - p_c)^2 for c = d, else 1 - (1 - p_c - p_d)^2.
double single_parent_fit(const LocusTable& locus, std::int32_t c, std::int32_t d);

// The chance that a random pair of clones can be the parents of offspring
// (c, d) at the locus: q_c^2 for c = d, else 2 q_c q_d - (2 p_c p_d)^2.
double parent_pair_fit(const LocusTable& locus, std::int32_t c, std::int32_t d);

// The same two fits from the frequencies p_c and p_d of an offspring (c, d),
// homozygous when c = d.
double single_fit_of(double pc, double pd, bool homozygous);
double pair_fit_of(double pc, double pd, bool homozygous);

// True for an allele index of the locus; MISSING_ALLELE, another negative
// value and any value beyond the locus' alleles have no frequency.
bool allele_has_frequency(const LocusTable& locus, std::int32_t allele);

// The number of allele indices of the locus: its allele_count, never more
// than its tables hold.
int coded_alleles(const LocusTable& locus);

}  // namespace morvanti
