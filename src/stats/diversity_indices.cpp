#include "stats/diversity_indices.h"

#include <cmath>
#include <cstddef>

#include "format/number_format.h"

namespace morvanti {
namespace {

const LocusTable& table(const GenotypeData& data, int locus) { return data.loci[static_cast<std::size_t>(locus)]; }

double frequency(const LocusTable& locus, int allele) { return locus.frequencies[static_cast<std::size_t>(allele)]; }

// Sum of the squared frequencies, in allele order.
double sum_of_squares(const LocusTable& locus) {
    double s2 = 0.0;
    for (int i = 0; i < locus.allele_count; ++i) {
        const double p = frequency(locus, i);
        s2 += p * p;
    }
    return s2;
}

}  // namespace

double expected_heterozygosity(const GenotypeData& data, int locus) { return 1.0 - sum_of_squares(table(data, locus)); }

double observed_heterozygosity(const GenotypeData& data, int locus) {
    int typed = 0;
    int heterozygous = 0;
    const auto k = static_cast<std::size_t>(locus);
    const auto clones = static_cast<std::size_t>(data.clone_count);
    for (std::size_t i = 0; i < clones; ++i) {
        const AllelePair& pair = data.clones[i].alleles[k];
        if (pair.first == MISSING_ALLELE) continue;
        ++typed;
        if (pair.first != pair.second) ++heterozygous;
    }
    // No clone typed: 0/0, made explicitly so the text does not depend on the host.
    if (typed == 0) return INDEFINITE;
    return static_cast<double>(heterozygous) / static_cast<double>(typed);
}

double null_allele_frequency(const GenotypeData& data, int locus) {
    const double expected = expected_heterozygosity(data, locus);
    const double observed = observed_heterozygosity(data, locus);
    // A not-a-number goes through unchanged, bits and all, as the first NaN
    // operand of the arithmetic would on x86; other hosts may not keep them.
    if (std::isnan(expected)) return expected;
    if (std::isnan(observed)) return observed;
    return (expected - observed) / (1.0 + expected);
}

double exclusion_probability(const GenotypeData& data, int locus) {
    const LocusTable& t = table(data, locus);
    double pe = 0.0;
    for (int i = 0; i < t.allele_count; ++i) {
        const double pi = frequency(t, i);
        pe += pi * (1.0 - pi) * (1.0 - pi);
        // Every unordered pair is met twice here, hence the factor one half.
        for (int j = 0; j < t.allele_count; ++j) {
            if (j == i) continue;
            const double pj = frequency(t, j);
            pe -= 0.5 * pi * pi * pj * pj * (4.0 - 3.0 * pi - 3.0 * pj);
        }
    }
    return pe;
}

double pi_unrelated(const GenotypeData& data, int locus) {
    const LocusTable& t = table(data, locus);
    double identity = 0.0;
    for (int i = 0; i < t.allele_count; ++i) {
        const double pi = frequency(t, i);
        for (int j = i + 1; j < t.allele_count; ++j) {
            const double heterozygote = 2.0 * pi * frequency(t, j);
            identity += heterozygote * heterozygote;
        }
        identity += pi * pi * pi * pi;
    }
    return identity;
}

double pi_sib(const GenotypeData& data, int locus) {
    const LocusTable& t = table(data, locus);
    double s2 = 0.0;
    double s4 = 0.0;
    for (int i = 0; i < t.allele_count; ++i) {
        const double p = frequency(t, i);
        s2 += p * p;
        s4 += p * p * p * p;
    }
    return 0.25 + 0.5 * s2 + 0.5 * s2 * s2 - 0.25 * s4;
}

}  // namespace morvanti
