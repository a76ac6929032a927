#include "relations/scoring.h"

#include <bit>
#include <cmath>
#include <cstddef>

#include "format/internal_error.h"

namespace morvanti {
namespace {

double frequency(const std::vector<double>& p, std::int32_t allele) { return p[static_cast<std::size_t>(allele)]; }

// n_x / 2: the chance that a clone of genotype a passes on allele x.
double passes(const AllelePair& a, std::int32_t allele) {
    return ((a.first == allele ? 1.0 : 0.0) + (a.second == allele ? 1.0 : 0.0)) / 2.0;
}

bool same_genotype(const AllelePair& x, const AllelePair& y) {
    return (x.first == y.first && x.second == y.second) || (x.first == y.second && x.second == y.first);
}

// numerator / denominator, and 0 where the numerator is 0 (also over a
// denominator of 0); a positive numerator over 0 is the limit, infinity.
double quotient(double numerator, double denominator) {
    if (numerator == 0.0) return 0.0;
    return numerator / denominator;
}

// weight x ratio, and 0 for a weight of 0 (also where the ratio is infinite:
// the term is then absent from the formula).
double weighted(double weight, double ratio) {
    if (weight == 0.0) return 0.0;
    return weight * ratio;
}

// T1(o | a) / P(o). While P(o) is positive as written, so that E = 0 gives
// the bits of duo_locus_ratio; otherwise (a frequency of 0, or an underflow)
// in its cancelled form, the limit: n_c / (2 p_c) for o = (c, c), and
// n_c / (4 p_c) + n_d / (4 p_d) for c != d, a term with n_x = 0 being 0.
double one_parent_ratio(const std::vector<double>& p, const AllelePair& a, const AllelePair& o) {
    const double chance = genotype_chance(p, o);
    if (chance > 0.0) return quotient(one_parent_chance(p, a, o), chance);
    const std::int32_t c = o.first;
    const std::int32_t d = o.second;
    if (c == d) return quotient(passes(a, c), frequency(p, c));
    return quotient(passes(a, c), 2.0 * frequency(p, c)) + quotient(passes(a, d), 2.0 * frequency(p, d));
}

// The error mixture of a pair of clones: (1 - E)^2 L + 1 - (1 - E)^2, the
// last two terms together so that E = 0 leaves L as it is.
double mixed_pair(double error_rate, double ratio) {
    const double kept = (1.0 - error_rate) * (1.0 - error_rate);
    return weighted(kept, ratio) + (1.0 - kept);
}

bool rated(const FrequencyTable& frequencies, int locus, const AllelePair& pair) {
    return frequencies.has(locus, pair.first) && frequencies.has(locus, pair.second);
}

}  // namespace

double genotype_chance(const std::vector<double>& p, const AllelePair& o) {
    const double pc = frequency(p, o.first);
    if (o.first == o.second) return pc * pc;
    return 2.0 * pc * frequency(p, o.second);
}

double one_parent_chance(const std::vector<double>& p, const AllelePair& a, const AllelePair& o) {
    const std::int32_t c = o.first;
    const std::int32_t d = o.second;
    if (c == d) return passes(a, c) * frequency(p, c);
    return passes(a, c) * frequency(p, d) + passes(a, d) * frequency(p, c);
}

double two_parent_chance(const AllelePair& m, const AllelePair& f, const AllelePair& o) {
    const std::int32_t c = o.first;
    const std::int32_t d = o.second;
    if (c == d) return passes(m, c) * passes(f, c);
    return passes(m, c) * passes(f, d) + passes(m, d) * passes(f, c);
}

double duo_locus_ratio_with_error(const std::vector<double>& p, double error_rate, const AllelePair& a,
                                  const AllelePair& o) {
    return mixed_pair(error_rate, one_parent_ratio(p, a, o));
}

double trio_locus_ratio_with_error(const std::vector<double>& p, double error_rate, const AllelePair& m,
                                   const AllelePair& f, const AllelePair& o) {
    const double e = error_rate;
    const double chance = genotype_chance(p, o);
    // T2 does not depend on the frequencies: over P(o) = 0 its limit is
    // infinite where it is positive.
    const double both = quotient(two_parent_chance(m, f, o), chance);
    const double one = chance > 0.0 ? quotient(one_parent_chance(p, m, o) + one_parent_chance(p, f, o), chance)
                                    : one_parent_ratio(p, m, o) + one_parent_ratio(p, f, o);
    return weighted((1.0 - e) * (1.0 - e) * (1.0 - e), both) + weighted(e * (1.0 - e) * (1.0 - e), one) +
           (e + e * e * (1.0 - e));
}

const char* relationship_text(Relationship relationship) {
    switch (relationship) {
        case Relationship::same_clone:
            return "same clone";
        case Relationship::parent_offspring:
            return "parent-offspring";
        case Relationship::full_sibs:
            return "full sibs";
        case Relationship::half_sibs:
            return "half sibs";
        case Relationship::unrelated:
            return "unrelated";
    }
    throw InternalError("relationship outside its classes");
}

double class_locus_ratio(const std::vector<double>& p, double error_rate, Relationship relationship,
                         const AllelePair& g1, const AllelePair& g2) {
    double k0 = 0, k1 = 0, k2 = 0;
    switch (relationship) {
        case Relationship::same_clone:
            k2 = 1.0;
            break;
        case Relationship::parent_offspring:
            k1 = 1.0;
            break;
        case Relationship::full_sibs:
            k0 = 0.25, k1 = 0.5, k2 = 0.25;
            break;
        case Relationship::half_sibs:
            k0 = 0.5, k1 = 0.5;
            break;
        case Relationship::unrelated:
            return 1.0;
        default:
            throw InternalError("relationship outside its classes");
    }
    const double one = k1 == 0.0 ? 0.0 : one_parent_ratio(p, g1, g2);
    const double two = k2 == 0.0 ? 0.0 : quotient(same_genotype(g1, g2) ? 1.0 : 0.0, genotype_chance(p, g2));
    return mixed_pair(error_rate, k0 + weighted(k1, one) + weighted(k2, two));
}

PairScore score_pair(const FrequencyTable& frequencies, double error_rate, const CloneRecord& a, const CloneRecord& b,
                     LocusMask loci) {
    PairScore score;
    for (LocusMask left = loci; left != 0; left &= left - 1) {
        const int k = std::countr_zero(left);
        if (k >= MAX_LOCI) break;
        const AllelePair& x = a.alleles[static_cast<std::size_t>(k)];
        const AllelePair& y = b.alleles[static_cast<std::size_t>(k)];
        if (!rated(frequencies, k, x) || !rated(frequencies, k, y)) continue;
        const std::vector<double>& p = frequencies.by_locus[static_cast<std::size_t>(k)];
        score.lod_same += std::log(class_locus_ratio(p, error_rate, Relationship::same_clone, x, y));
        score.lod_parent_offspring += std::log(class_locus_ratio(p, error_rate, Relationship::parent_offspring, x, y));
        score.lod_full_sibs += std::log(class_locus_ratio(p, error_rate, Relationship::full_sibs, x, y));
        score.lod_half_sibs += std::log(class_locus_ratio(p, error_rate, Relationship::half_sibs, x, y));
    }
    // In the order of the ties: a later class must do strictly better.
    double best = 0.0;  // unrelated
    const auto consider = [&](double lod, Relationship relationship) {
        if (lod > best) {
            best = lod;
            score.most_likely = relationship;
        }
    };
    consider(score.lod_half_sibs, Relationship::half_sibs);
    consider(score.lod_full_sibs, Relationship::full_sibs);
    consider(score.lod_parent_offspring, Relationship::parent_offspring);
    consider(score.lod_same, Relationship::same_clone);
    return score;
}

double trio_lod(const FrequencyTable& frequencies, double error_rate, const CloneRecord& m, const CloneRecord& f,
                const CloneRecord& o, LocusMask loci) {
    double lod = 0.0;
    for (LocusMask left = loci; left != 0; left &= left - 1) {
        const int k = std::countr_zero(left);
        if (k >= MAX_LOCI) break;
        const auto at = static_cast<std::size_t>(k);
        if (!rated(frequencies, k, m.alleles[at]) || !rated(frequencies, k, f.alleles[at]) ||
            !rated(frequencies, k, o.alleles[at]))
            continue;
        lod += std::log(trio_locus_ratio_with_error(frequencies.by_locus[at], error_rate, m.alleles[at], f.alleles[at],
                                                    o.alleles[at]));
    }
    return lod;
}

}  // namespace morvanti
