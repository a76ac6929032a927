#include "relations/pair_masks.h"

#include <algorithm>

namespace morvanti {
namespace {

// Transposes a 64 x 64 bit matrix in place: bit c of word r becomes bit r of
// word c.
void transpose_bits(LocusMask (&m)[64]) {
    LocusMask mask = 0x00000000FFFFFFFFULL;
    for (int width = 32; width != 0; width >>= 1, mask ^= mask << width) {
        for (int r = 0; r < 64; r = (r + width + 1) & ~width) {
            const LocusMask swap = ((m[r] >> width) ^ m[r + width]) & mask;
            m[r] ^= swap << width;
            m[r + width] ^= swap;
        }
    }
}

}  // namespace

PairMasks::PairMasks(const GenotypeData& data)
    : clones_(data.clone_count), loci_(std::clamp(data.locus_count, 0, MAX_LOCI)) {
    const auto n = static_cast<std::size_t>(clones_);
    const auto loci = static_cast<std::size_t>(loci_);
    words_ = (n + 63) / 64;
    present_.assign(n, 0);
    ids_.assign(n * 2 * loci, -1);
    locus_offset_.assign(loci + 1, 0);
    std::vector<std::int32_t> values;
    for (std::size_t k = 0; k < loci; ++k) {
        // Every value stored at the locus gets a dense id, its rank.
        values.clear();
        for (std::size_t c = 0; c < n; ++c) {
            const AllelePair& pair = data.clones[c].alleles[k];
            for (const std::int32_t v : {pair.first, pair.second})
                if (v != MISSING_ALLELE) values.push_back(v);
        }
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        for (std::size_t c = 0; c < n; ++c) {
            const AllelePair& pair = data.clones[c].alleles[k];
            const std::int32_t sides[2] = {pair.first, pair.second};
            for (std::size_t s = 0; s < 2; ++s) {
                if (sides[s] == MISSING_ALLELE) continue;
                ids_[(c * loci + k) * 2 + s] =
                    static_cast<int>(std::lower_bound(values.begin(), values.end(), sides[s]) - values.begin());
            }
            if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE) present_[c] |= LocusMask{1} << k;
        }
        locus_offset_[k + 1] = locus_offset_[k] + values.size();
    }
    first_sets_.assign(locus_offset_[loci] * words_, 0);
    second_sets_.assign(locus_offset_[loci] * words_, 0);
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t k = 0; k < loci; ++k) {
            const int first = ids_[(c * loci + k) * 2];
            const int second = ids_[(c * loci + k) * 2 + 1];
            const LocusMask bit = LocusMask{1} << (c % 64);
            if (first >= 0) first_sets_[(locus_offset_[k] + static_cast<std::size_t>(first)) * words_ + c / 64] |= bit;
            if (second >= 0)
                second_sets_[(locus_offset_[k] + static_cast<std::size_t>(second)) * words_ + c / 64] |= bit;
        }
    }
}

const std::uint64_t* PairMasks::first_is(int locus, int id) const {
    return first_sets_.data() +
           (locus_offset_[static_cast<std::size_t>(locus)] + static_cast<std::size_t>(id)) * words_;
}

const std::uint64_t* PairMasks::second_is(int locus, int id) const {
    return second_sets_.data() +
           (locus_offset_[static_cast<std::size_t>(locus)] + static_cast<std::size_t>(id)) * words_;
}

void PairMasks::fill_row(int a, PairRelation relation, std::vector<LocusMask>& row) const {
    const auto n = static_cast<std::size_t>(clones_);
    const auto loci = static_cast<std::size_t>(loci_);
    const auto at = static_cast<std::size_t>(a);
    row.assign(n, 0);
    const LocusMask present_a = present_[at];
    // Words from the one holding clone a + 1 on; the bits up to a are cleared
    // at the end.
    for (std::size_t w = (at + 1) / 64; w < words_; ++w) {
        // Word k of the block: which of these 64 clones stand in the relation
        // to clone a at locus k. Transposed, word c: the loci of clone 64w + c.
        LocusMask block[64] = {};
        for (std::size_t k = 0; k < loci; ++k) {
            if (!(present_a >> k & 1)) continue;
            const int locus = static_cast<int>(k);
            const int first = ids_[(at * loci + k) * 2];
            const int second = ids_[(at * loci + k) * 2 + 1];
            const std::uint64_t f1 = first_is(locus, first)[w];
            const std::uint64_t s1 = second_is(locus, first)[w];
            const std::uint64_t f2 = first_is(locus, second)[w];
            const std::uint64_t s2 = second_is(locus, second)[w];
            const std::uint64_t carry_first = f1 | s1;  // clones carrying a's first allele
            const std::uint64_t carry_second = f2 | s2;
            if (relation == PairRelation::shared_allele) {
                block[k] = carry_first | carry_second;
            } else {
                // The same unordered pair exactly when each allele of either
                // clone is one of the other's.
                block[k] = carry_first & carry_second & (f1 | f2) & (s1 | s2);
            }
        }
        transpose_bits(block);
        const std::size_t count = std::min<std::size_t>(64, n - 64 * w);
        for (std::size_t c = 0; c < count; ++c) row[64 * w + c] = block[c] & present_a & present_[64 * w + c];
    }
    for (std::size_t b = 0; b <= at && b < n; ++b) row[b] = 0;
}

}  // namespace morvanti
