/*
 * Turns the allele frequencies of each locus into the chance that unrelated clones pass as
 * identical, as a parent or as a parent pair, and scales these chances to expected counts over all
 * clones. locus_chances weights the fit of every offspring genotype by its probability;
 * chance_expectations then multiplies the results over the loci, or passes them to
 * chance_at_most_failing to allow mismatches. The two steps are matched by locus index alone, so
 * the chances must come from the same data.
 */
#include "relations/chance.h"

#include <algorithm>

#include "stats/diversity_indices.h"

namespace morvanti {
namespace {

double frequency(const LocusTable& locus, std::int32_t allele) {
    // No range check here: callers test the index with allele_has_frequency or loop below
    // coded_alleles.
    return locus.frequencies[static_cast<std::size_t>(allele)];
}

double tested_pairs_of(double n) { return n * (n - 1.0) / 2.0; }

// q_x: the chance that a random clone carries allele x.
double carrier_chance(double p) { return 1.0 - (1.0 - p) * (1.0 - p); }

}  // namespace

double single_fit_of(double pc, double pd, bool homozygous) {
    if (homozygous) return carrier_chance(pc);
    const double neither = 1.0 - pc - pd;
    return 1.0 - neither * neither;
}

double pair_fit_of(double pc, double pd, bool homozygous) {
    const double qc = carrier_chance(pc);
    if (homozygous) return qc * qc;
    // The pair fits if one clone gives c and the other d, in either order. Adding both orders
    // counts pairs of two c/d clones twice, so their chance comes off once: with pc = pd = 0.5, 2
    // * 0.75 * 0.75 - 0.25 = 0.875.
    const double both = 2.0 * pc * pd;
    return 2.0 * qc * carrier_chance(pd) - both * both;
}

bool allele_has_frequency(const LocusTable& locus, std::int32_t allele) {
    return allele >= 0 && allele < coded_alleles(locus);
}

int coded_alleles(const LocusTable& locus) {
    return std::clamp(locus.allele_count, 0, static_cast<int>(locus.frequencies.size()));
}

double single_parent_fit(const LocusTable& locus, std::int32_t c, std::int32_t d) {
    if (!allele_has_frequency(locus, c) || !allele_has_frequency(locus, d)) return 1.0;
    return single_fit_of(frequency(locus, c), frequency(locus, d), c == d);
}

double parent_pair_fit(const LocusTable& locus, std::int32_t c, std::int32_t d) {
    if (!allele_has_frequency(locus, c) || !allele_has_frequency(locus, d)) return 1.0;
    return pair_fit_of(frequency(locus, c), frequency(locus, d), c == d);
}

std::vector<LocusChances> locus_chances(const GenotypeData& data) {
    std::vector<LocusChances> chances(static_cast<std::size_t>(std::max(data.locus_count, 0)));
    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
        LocusChances& chance = chances[static_cast<std::size_t>(k)];
        chance.identity_unrelated = pi_unrelated(data, k);
        chance.identity_sibs = pi_sib(data, k);
        const int alleles = coded_alleles(locus);
        // Sum over the offspring genotypes (c, d), c <= d, of P(o) times the
        // chance that a random pair (clone) fits it: 0 at a locus without
        // alleles, as PI is there.
        double pair = 0;
        double single = 0;
        for (int c = 0; c < alleles; ++c) {
            const double pc = frequency(locus, c);
            // Starting at c visits each unordered genotype once, which is why heterozygotes weigh
            // 2 pc pd.
            for (int d = c; d < alleles; ++d) {
                const double pd = frequency(locus, d);
                const double genotype = c == d ? pc * pc : 2.0 * pc * pd;
                pair += genotype * pair_fit_of(pc, pd, c == d);
                single += genotype * single_fit_of(pc, pd, c == d);
            }
        }
        chance.non_exclusion_pair = pair;
        chance.non_exclusion_single = single;
    }
    return chances;
}

double chance_at_most_failing(const std::vector<double>& passing, int failures) {
    if (failures < 0) return 0.0;
    // at[f]: the chance that exactly f of the tests so far failed.
    std::vector<double> at(static_cast<std::size_t>(failures) + 1, 0.0);
    at[0] = 1.0;
    for (const double pass : passing) {
        // f runs downward so that at[f - 1] still excludes this test; upward, one test could fail
        // twice. For passing {0.9, 0.8} and failures = 1, at goes from {0.9, 0.1} to {0.72, 0.26},
        // sum 0.98. Chances of more failures drop off the end.
        for (std::size_t f = at.size(); f-- > 0;) at[f] = at[f] * pass + (f > 0 ? at[f - 1] * (1.0 - pass) : 0.0);
    }
    double sum = 0;
    for (const double chance : at) sum += chance;
    return sum;
}

ChanceExpectations chance_expectations(const GenotypeData& data, const std::vector<LocusChances>& chances,
                                       int mismatches) {
    ChanceExpectations expected;
    // Held as a double because n (n - 1) exceeds a 32-bit int from 46342 clones on.
    const double n = std::max(data.clone_count, 0);
    expected.tested_pairs = tested_pairs_of(n);
    expected.tested_duos = tested_pairs_of(n);
    expected.tested_trios = n < 3 ? 0.0 : tested_pairs_of(n) * (n - 2.0);
    expected.mismatches = mismatches;
    std::vector<double> pair_passing;
    std::vector<double> single_passing;
    std::vector<double> identity_passing;
    const std::size_t loci = std::min(chances.size(), static_cast<std::size_t>(std::max(data.locus_count, 0)));
    for (std::size_t k = 0; k < loci; ++k) {
        // Non-exclusion is 0 at a locus without alleles, and that factor would turn the whole
        // product into 0.
        if (data.loci[k].allele_count <= 0) continue;
        pair_passing.push_back(chances[k].non_exclusion_pair);
        single_passing.push_back(chances[k].non_exclusion_single);
        identity_passing.push_back(chances[k].identity_unrelated);
    }
    const auto product = [](const std::vector<double>& factors) {
        // With no usable locus the product stays 1, so every tested unit is expected to pass.
        double p = 1.0;
        for (const double f : factors) p *= f;
        return p;
    };
    expected.trios = expected.tested_trios * product(pair_passing);
    expected.duos = expected.tested_duos * product(single_passing);
    expected.identical_pairs = expected.tested_pairs * product(identity_passing);
    // A negative mismatches makes the near figures 0.
    expected.near_trios = expected.tested_trios * chance_at_most_failing(pair_passing, mismatches);
    expected.near_duos = expected.tested_duos * chance_at_most_failing(single_passing, mismatches);
    expected.near_pairs = expected.tested_pairs * chance_at_most_failing(identity_passing, mismatches);
    return expected;
}

}  // namespace morvanti
