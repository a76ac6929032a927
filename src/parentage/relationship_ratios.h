#pragma once

#include <array>
#include <cstdint>

namespace morvanti {

// Likelihood ratios of one locus, in the column order of the likelihood file:
// XxY, (1)xX, rel(2)x(1), (2)xX, rel(1)x(2).
struct RelationshipRatios {
    std::array<double, 5> values{};
};

// o1, o2: the offspring's alleles; x1, x2 and y1, y2: parent (1)'s and parent
// (2)'s; f1 and f2: the frequencies to use for o1 and o2.
void relationship_ratios(std::int32_t o1, std::int32_t o2, std::int32_t x1, std::int32_t x2, std::int32_t y1,
                         std::int32_t y2, double f1, double f2, RelationshipRatios& ratios);

// How a locus of a trio is read: the case number of the offspring's table,
// and for a heterozygous offspring whether parent (1) passed on o1 (else o2).
// For a homozygous offspring parent1_gave_o1 is true.
struct RatioCase {
    bool homozygous_offspring = false;
    int case_number = 0;
    bool parent1_gave_o1 = true;
};

RatioCase classify_locus(std::int32_t o1, std::int32_t o2, std::int32_t x1, std::int32_t x2, std::int32_t y1,
                         std::int32_t y2);

// The closed forms of one case, 3 * (type of parent (1)) + (type of parent
// (2)). For a homozygous offspring p1 is the frequency of its allele and p2 is
// not used; otherwise p1 and p2 are the frequencies of the alleles parent (1)
// and parent (2) passed on. A case number outside its table throws an
// InternalError.
void ratios_of_case(bool homozygous_offspring, int case_number, double p1, double p2, RelationshipRatios& ratios);

}  // namespace morvanti
