#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace morvanti {

inline constexpr int MAX_LOCI = 50;
inline constexpr int MAX_ALLELES = 60;
inline constexpr int MAX_CLONES = 1000;
// An allele absent from the line, empty, or not beginning with a number.
inline constexpr int MISSING_ALLELE = -1;

struct AllelePair {
    std::int32_t first = MISSING_ALLELE;
    std::int32_t second = MISSING_ALLELE;
};

struct LocusTable {
    std::string name;
    std::array<std::int32_t, MAX_ALLELES> allele_sizes{};  // ascending, distinct
    std::int32_t allele_count = 0;
    std::array<std::int32_t, MAX_ALLELES> copy_counts{};
    std::int32_t gene_count = 0;
    std::array<double, MAX_ALLELES> frequencies{};
};

struct CloneRecord {
    std::string name;  // ends in '*' when incomplete
    std::array<AllelePair, MAX_LOCI> alleles{};
    std::int32_t typed_loci = 0;
    std::int32_t incomplete = 0;
    std::int32_t number = 0;
};

// The whole data set of a run. About half a megabyte: keep it on the heap.
struct GenotypeData {
    std::int32_t locus_count = 0;
    std::int32_t clone_count = 0;
    std::array<LocusTable, MAX_LOCI> loci{};
    std::array<CloneRecord, MAX_CLONES> clones{};
};

}  // namespace morvanti
