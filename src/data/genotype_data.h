#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvanti {

// Locus masks are 64 bits wide, so every program stays within 50 loci.
inline constexpr int MAX_LOCI = 50;
// The limits of the morvanti program itself (see ReadLimits).
inline constexpr int MAX_ALLELES = 60;
inline constexpr int MAX_CLONES = 1000;
// Room in each locus table: the most distinct allele sizes any reading allows.
inline constexpr int ALLELE_CAPACITY = 255;
static_assert(MAX_ALLELES <= ALLELE_CAPACITY);
// An allele absent from the line, empty, or not beginning with a number.
inline constexpr int MISSING_ALLELE = -1;

struct AllelePair {
    std::int32_t first = MISSING_ALLELE;
    std::int32_t second = MISSING_ALLELE;
};

struct LocusTable {
    std::string name;
    std::array<std::int32_t, ALLELE_CAPACITY> allele_sizes{};  // ascending, distinct
    std::int32_t allele_count = 0;
    std::array<std::int32_t, ALLELE_CAPACITY> copy_counts{};
    std::int32_t gene_count = 0;
    std::array<double, ALLELE_CAPACITY> frequencies{};
};

struct CloneRecord {
    std::string name;  // ends in '*' when incomplete
    std::array<AllelePair, MAX_LOCI> alleles{};
    std::int32_t typed_loci = 0;
    std::int32_t incomplete = 0;
    std::int32_t number = 0;
};

// True when one of the pair's two alleles is `allele`.
inline bool carries(const AllelePair& pair, std::int32_t allele) {
    return pair.first == allele || pair.second == allele;
}

// True for a value that is an allele index of the locus: coded, so neither
// MISSING_ALLELE nor another negative value the coding left as it was.
inline bool is_allele_index(const LocusTable& locus, std::int32_t allele) {
    return allele >= 0 && allele < locus.allele_count;
}

// The whole data set of a run, about 650 kilobytes: keep it on the heap. It
// starts with room for MAX_CLONES clones; a reading whose limits allow more
// adds records as it needs them, so clones.size() >= clone_count.
struct GenotypeData {
    std::int32_t locus_count = 0;
    std::int32_t clone_count = 0;
    std::array<LocusTable, MAX_LOCI> loci{};
    std::vector<CloneRecord> clones = std::vector<CloneRecord>(MAX_CLONES);
};

}  // namespace morvanti
