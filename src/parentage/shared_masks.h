#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morvanti {

// What an offspring shares with a parent: `first` holds the loci at which the
// offspring's first allele is one of the parent's two alleles, `second` the
// same for its second allele. Only the loci at which both clones are complete
// count; the bits of other loci mean nothing.
struct SharedMasks {
    LocusMask first = 0;
    LocusMask second = 0;
};

// How the masks of a pair are computed; each gives the same bits at the loci
// where both clones are complete.
enum class MaskForm {
    vector_bytes,  // byte codes, sixteen loci per compare where the host has SSE2, else as word_bytes
    word_bytes,    // byte codes, eight loci per 64-bit word operation
    values,        // the allele values themselves, locus by locus
};

// The alleles of one clone as a byte per locus: the values of a locus that
// are not missing are numbered from 0 (the allele index itself for an index),
// so two alleles of a locus are equal exactly when their codes are. The code
// of a missing allele is 0 like any other: only complete loci are looked at.
struct alignas(16) AlleleCodes {
    std::array<std::uint8_t, 64> first{};
    std::array<std::uint8_t, 64> second{};
};

// The codes of every clone, or nothing when a locus holds more than 256
// distinct values (only other negative values or uncoded sizes can make that
// many).
std::optional<std::vector<AlleleCodes>> code_clone_alleles(const GenotypeData& data);

// The masks of the pair from their codes: `words` 64-bit words of loci
// (locus_count / 8 rounded up).
inline SharedMasks shared_by_words(const AlleleCodes& offspring, const AlleleCodes& parent, std::size_t words) {
    constexpr std::uint64_t LOW7 = 0x7F7F7F7F7F7F7F7FULL;
    // The high bit of every byte of t that is 0.
    const auto zero_bytes = [](std::uint64_t t) { return ~(((t & LOW7) + LOW7) | t | LOW7); };
    // The high bits of the eight bytes as bits 0 to 7 (byte i gives bit i):
    // the product has no carries, and bit 56 + i collects byte i.
    const auto byte_bits = [](std::uint64_t high) { return ((high >> 7) * 0x0102040810204080ULL) >> 56; };
    // Eight codes with code i in byte i (bits 8i to 8i+7) on hosts of either
    // byte order; compilers make it one load where the order is little-endian.
    const auto word = [](const std::array<std::uint8_t, 64>& codes, std::size_t w) {
        std::uint64_t value = 0;
        for (std::size_t b = 8; b-- > 0;) value = value << 8 | codes[8 * w + b];
        return value;
    };
    SharedMasks masks;
    for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t o1 = word(offspring.first, w);
        const std::uint64_t o2 = word(offspring.second, w);
        const std::uint64_t p1 = word(parent.first, w);
        const std::uint64_t p2 = word(parent.second, w);
        masks.first |= byte_bits(zero_bytes(o1 ^ p1) | zero_bytes(o1 ^ p2)) << (8 * w);
        masks.second |= byte_bits(zero_bytes(o2 ^ p1) | zero_bytes(o2 ^ p2)) << (8 * w);
    }
    return masks;
}

// The same with `chunks` chunks of sixteen loci (locus_count / 16 rounded up).
inline SharedMasks shared_by_vectors(const AlleleCodes& offspring, const AlleleCodes& parent, std::size_t chunks) {
#if defined(__SSE2__)
    SharedMasks masks;
    for (std::size_t c = 0; c < chunks; ++c) {
        const auto load = [c](const std::array<std::uint8_t, 64>& codes) {
            return _mm_load_si128(reinterpret_cast<const __m128i*>(codes.data() + 16 * c));
        };
        const __m128i o1 = load(offspring.first);
        const __m128i o2 = load(offspring.second);
        const __m128i p1 = load(parent.first);
        const __m128i p2 = load(parent.second);
        const auto bits = [](__m128i equal) {
            return static_cast<LocusMask>(static_cast<unsigned>(_mm_movemask_epi8(equal)));
        };
        masks.first |= bits(_mm_or_si128(_mm_cmpeq_epi8(o1, p1), _mm_cmpeq_epi8(o1, p2))) << (16 * c);
        masks.second |= bits(_mm_or_si128(_mm_cmpeq_epi8(o2, p1), _mm_cmpeq_epi8(o2, p2))) << (16 * c);
    }
    return masks;
#else
    return shared_by_words(offspring, parent, 2 * chunks);
#endif
}

// The masks of the pair from the allele values of the first `locus_count`
// loci; an allele that is missing shares nothing.
SharedMasks shared_by_values(const CloneRecord& offspring, const CloneRecord& parent, std::size_t locus_count);

}  // namespace morvanti
