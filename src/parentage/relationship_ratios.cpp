#include "parentage/relationship_ratios.h"

#include "format/internal_error.h"

namespace morvanti {
namespace {

// Parent types towards a heterozygous offspring (o1, o2).
constexpr int HOMOZYGOUS = 0;
constexpr int OTHER = 1;
constexpr int SAME = 2;

int parent_type(std::int32_t a1, std::int32_t a2, std::int32_t o1, std::int32_t o2) {
    if (a1 == a2) return HOMOZYGOUS;
    if ((a1 == o1 && a2 == o2) || (a1 == o2 && a2 == o1)) return SAME;
    return OTHER;
}

void set(RelationshipRatios& ratios, double xy, double one_x, double rel_two, double two_x, double rel_one) {
    ratios.values = {xy, one_x, rel_two, two_x, rel_one};
}

[[noreturn]] void internal_error() { throw InternalError("likelihood ratio case outside its table"); }

// Homozygous offspring (a, a) with p the frequency of a. A homozygous parent
// passes a on with certainty, a heterozygous one with probability 1/2.
void homozygous_case(int case_number, double p, RelationshipRatios& r) {
    switch (case_number) {
        case 0:
            set(r, 1.0 / (p * p), 1.0 / p, 2.0 / (p + 1.0), 1.0 / p, 2.0 / (p + 1.0));
            return;
        case 1:
            set(r, 1.0 / (2.0 * p * p), 1.0 / (2.0 * p), 2.0 / (2.0 * p + 1.0), 1.0 / p, 2.0 / (p + 1.0));
            return;
        case 3:
            set(r, 1.0 / (2.0 * p * p), 1.0 / p, 2.0 / (p + 1.0), 1.0 / (2.0 * p), 2.0 / (2.0 * p + 1.0));
            return;
        case 4:
            set(r, 1.0 / (4.0 * p * p), 1.0 / (2.0 * p), 2.0 / (2.0 * p + 1.0), 1.0 / (2.0 * p), 2.0 / (2.0 * p + 1.0));
            return;
        default:
            internal_error();
    }
}

// Heterozygous offspring: p1 and p2 are the frequencies of the alleles that
// parent (1) and parent (2) passed on. A parent of type same could have passed
// on either allele, so its column has p1 + p2 where the others have one of them.
void heterozygous_case(int case_number, double p1, double p2, RelationshipRatios& r) {
    const double s = p1 + p2;
    switch (case_number) {
        case 0:
            set(r, 1.0 / (2.0 * p1 * p2), 1.0 / p2, 2.0 / (p2 + 1.0), 1.0 / p1, 2.0 / (p1 + 1.0));
            return;
        case 1:
            set(r, 1.0 / (4.0 * p1 * p2), 1.0 / (2.0 * p2), 2.0 / (2.0 * p2 + 1.0), 1.0 / p1, 2.0 / (p1 + 1.0));
            return;
        case 2:
            set(r, 1.0 / (4.0 * p1 * p2), 1.0 / (2.0 * p2), 2.0 / (2.0 * p2 + 1.0), 1.0 / s, 2.0 / (s + 1.0));
            return;
        case 3:
            set(r, 1.0 / (4.0 * p1 * p2), 1.0 / p2, 2.0 / (p2 + 1.0), 1.0 / (2.0 * p1), 2.0 / (2.0 * p1 + 1.0));
            return;
        case 4:
            set(r, 1.0 / (8.0 * p1 * p2), 1.0 / (2.0 * p2), 2.0 / (2.0 * p2 + 1.0), 1.0 / (2.0 * p1),
                2.0 / (2.0 * p1 + 1.0));
            return;
        case 5:
            set(r, 1.0 / (8.0 * p1 * p2), 1.0 / (2.0 * p2), 2.0 / (2.0 * p2 + 1.0), 1.0 / (2.0 * s),
                2.0 / (2.0 * s + 1.0));
            return;
        case 6:
            set(r, 1.0 / (4.0 * p1 * p2), 1.0 / s, 2.0 / (s + 1.0), 1.0 / (2.0 * p1), 2.0 / (2.0 * p1 + 1.0));
            return;
        case 7:
            set(r, 1.0 / (8.0 * p1 * p2), 1.0 / (2.0 * s), 2.0 / (2.0 * s + 1.0), 1.0 / (2.0 * p1),
                2.0 / (2.0 * p1 + 1.0));
            return;
        case 8:
            set(r, 1.0 / (4.0 * p1 * p2), 1.0 / s, 2.0 / (s + 1.0), 1.0 / s, 2.0 / (s + 1.0));
            return;
        default:
            internal_error();
    }
}

}  // namespace

void ratios_of_case(bool homozygous_offspring, int case_number, double p1, double p2, RelationshipRatios& ratios) {
    if (homozygous_offspring)
        homozygous_case(case_number, p1, ratios);
    else
        heterozygous_case(case_number, p1, p2, ratios);
}

RatioCase classify_locus(std::int32_t o1, std::int32_t o2, std::int32_t x1, std::int32_t x2, std::int32_t y1,
                         std::int32_t y2) {
    if (o1 == o2) {
        // Only whether each parent is heterozygous matters here.
        const int t1 = x1 != x2 ? 1 : 0;
        const int t2 = y1 != y2 ? 1 : 0;
        return {true, 3 * t1 + t2, true};
    }
    const int t1 = parent_type(x1, x2, o1, o2);
    const int t2 = parent_type(y1, y2, o1, o2);
    // Which parent passed on which allele: a parent (1) of type same could
    // have given either, so parent (2) decides then.
    const bool parent1_gave_o1 = t1 == SAME ? (y1 == o2 || y2 == o2) : (x1 == o1 || x2 == o1);
    return {false, 3 * t1 + t2, parent1_gave_o1};
}

void relationship_ratios(std::int32_t o1, std::int32_t o2, std::int32_t x1, std::int32_t x2, std::int32_t y1,
                         std::int32_t y2, double f1, double f2, RelationshipRatios& ratios) {
    const RatioCase locus = classify_locus(o1, o2, x1, x2, y1, y2);
    const double p1 = locus.parent1_gave_o1 ? f1 : f2;
    const double p2 = locus.parent1_gave_o1 ? f2 : f1;
    ratios_of_case(locus.homozygous_offspring, locus.case_number, p1, p2, ratios);
}

}  // namespace morvanti
