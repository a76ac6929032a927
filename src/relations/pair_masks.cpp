#include "relations/pair_masks.h"

#include <algorithm>
#include <bit>

namespace morvanti {
namespace {

// Counters of failing loci for 64 clones at once, bit slice i holding bit i
// of each clone's count; counts from 8 on stick in `many`.
struct FailureCounts {
    std::uint64_t bits[3] = {};
    std::uint64_t many = 0;

    void add(std::uint64_t failing) {
        for (std::uint64_t& bit : bits) {
            const std::uint64_t carry = bit & failing;
            bit ^= failing;
            failing = carry;
        }
        many |= failing;
    }

    // The clones counted at no more than `allowed` (0 to 7).
    std::uint64_t at_most(int allowed) const {
        std::uint64_t within = 0;
        for (int count = 0; count <= allowed; ++count) {
            std::uint64_t equal = ~many;
            for (int i = 0; i < 3; ++i) equal &= (count >> i & 1) ? bits[i] : ~bits[i];
            within |= equal;
        }
        return within;
    }
};

}  // namespace

PairMasks::PairMasks(const GenotypeData& data)
    : clones_(data.clone_count), loci_(std::clamp(data.locus_count, 0, MAX_LOCI)) {
    const auto n = static_cast<std::size_t>(clones_);
    const auto loci = static_cast<std::size_t>(loci_);
    words_ = (n + 63) / 64;
    present_.assign(n, 0);
    present_sets_.assign(loci * words_, 0);
    ids_.assign(n * 2 * loci, -1);
    locus_offset_.assign(loci + 1, 0);
    std::vector<std::int32_t> others;
    for (std::size_t k = 0; k < loci; ++k) {
        // Every value stored at the locus gets a dense id: an allele index is
        // its own id, the other values (negative ones) follow in ascending
        // order.
        const std::int32_t alleles = std::max(data.loci[k].allele_count, 0);
        const auto is_index = [alleles](std::int32_t v) { return v >= 0 && v < alleles; };
        others.clear();
        for (std::size_t c = 0; c < n; ++c) {
            const AllelePair& pair = data.clones[c].alleles[k];
            for (const std::int32_t v : {pair.first, pair.second})
                if (v != MISSING_ALLELE && !is_index(v)) others.push_back(v);
        }
        std::sort(others.begin(), others.end());
        others.erase(std::unique(others.begin(), others.end()), others.end());
        for (std::size_t c = 0; c < n; ++c) {
            const AllelePair& pair = data.clones[c].alleles[k];
            const std::int32_t sides[2] = {pair.first, pair.second};
            for (std::size_t s = 0; s < 2; ++s) {
                const std::int32_t v = sides[s];
                if (v == MISSING_ALLELE) continue;
                ids_[(c * loci + k) * 2 + s] =
                    is_index(v) ? v
                                : alleles + static_cast<int>(std::lower_bound(others.begin(), others.end(), v) -
                                                             others.begin());
            }
            if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE) {
                present_[c] |= LocusMask{1} << k;
                present_sets_[k * words_ + c / 64] |= std::uint64_t{1} << (c % 64);
            }
        }
        locus_offset_[k + 1] = locus_offset_[k] + static_cast<std::size_t>(alleles) + others.size();
    }

    // The clones holding each value. A value held by at least one clone in
    // 64 on average gets bit sets; a locus has at most 2n / words_ <= 128
    // such values, so the bit sets take at most about 32 bytes per clone and
    // locus. The others keep a list of their holders.
    const std::size_t value_count = locus_offset_[loci];
    std::vector<std::size_t> held(value_count, 0);
    const auto value_of = [&](std::size_t c, std::size_t k, std::size_t s) -> std::int64_t {
        const int id = ids_[(c * loci + k) * 2 + s];
        return id < 0 ? -1 : static_cast<std::int64_t>(locus_offset_[k] + static_cast<std::size_t>(id));
    };
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t k = 0; k < loci; ++k) {
            const std::int64_t first = value_of(c, k, 0);
            const std::int64_t second = value_of(c, k, 1);
            if (first >= 0) ++held[static_cast<std::size_t>(first)];
            if (second >= 0 && second != first) ++held[static_cast<std::size_t>(second)];
        }
    }
    set_of_.assign(value_count, -1);
    holders_from_.assign(value_count + 1, 0);
    std::size_t sets = 0;
    for (std::size_t v = 0; v < value_count; ++v) {
        const bool common = held[v] >= std::max<std::size_t>(words_, 1);
        if (common) set_of_[v] = static_cast<std::int64_t>(sets++);
        holders_from_[v + 1] = holders_from_[v] + (common ? 0 : held[v]);
    }
    first_sets_.assign(sets * words_, 0);
    second_sets_.assign(sets * words_, 0);
    holders_.assign(holders_from_[value_count], 0);
    std::vector<std::size_t> filled(holders_from_.begin(), holders_from_.end() - 1);
    for (std::size_t c = 0; c < n; ++c) {
        const LocusMask bit = LocusMask{1} << (c % 64);
        for (std::size_t k = 0; k < loci; ++k) {
            const std::int64_t first = value_of(c, k, 0);
            const std::int64_t second = value_of(c, k, 1);
            // Each value of the clone once, both sides of a homozygote together.
            const std::int64_t own[2] = {first, second == first ? -1 : second};
            for (const std::int64_t value : own) {
                if (value < 0) continue;
                const auto v = static_cast<std::size_t>(value);
                if (set_of_[v] >= 0) {
                    const std::size_t at = static_cast<std::size_t>(set_of_[v]) * words_ + c / 64;
                    if (value == first) first_sets_[at] |= bit;
                    if (value == second) second_sets_[at] |= bit;
                } else {
                    holders_[filled[v]++] = Holder{c} * 4 + (value == first ? 1 : 0) + (value == second ? 2 : 0);
                }
            }
        }
    }
}

void PairMasks::words_at(ValueWords& value, std::size_t w, std::uint64_t& first, std::uint64_t& second) {
    if (value.first != nullptr) {
        first = value.first[w];
        second = value.second[w];
        return;
    }
    first = 0;
    second = 0;
    for (; value.next != value.end && *value.next / 4 / 64 == w; ++value.next) {
        const std::uint64_t bit = std::uint64_t{1} << (*value.next / 4 % 64);
        if (*value.next & 1) first |= bit;
        if (*value.next & 2) second |= bit;
    }
}

PairMasks::ValueWords PairMasks::value_words(std::size_t value, std::size_t first_word) const {
    ValueWords words;
    if (set_of_[value] >= 0) {
        const std::size_t at = static_cast<std::size_t>(set_of_[value]) * words_;
        words.first = first_sets_.data() + at;
        words.second = second_sets_.data() + at;
        return words;
    }
    const Holder* begin = holders_.data() + holders_from_[value];
    words.end = holders_.data() + holders_from_[value + 1];
    words.next = std::lower_bound(begin, words.end, Holder{first_word} * 64 * 4);
    return words;
}

void PairMasks::fill_row(int a, PairRelation relation, int allowed, std::vector<RowEntry>& row) const {
    const auto n = static_cast<std::size_t>(clones_);
    const auto loci = static_cast<std::size_t>(loci_);
    const auto at = static_cast<std::size_t>(a);
    row.clear();
    // Counts from 8 on are not told apart: with 8 failures allowed or more,
    // every clone is in the row.
    const bool everyone = allowed >= 8;
    const LocusMask present_a = present_[at];
    // Words from the one holding clone a + 1 on; the bits up to a are cleared.
    const std::size_t first_word = (at + 1) / 64;
    // The loci where a is present, those of two common values first: their
    // words come straight from the bit sets.
    std::size_t locus_of[MAX_LOCI];
    ValueWords first_value[MAX_LOCI];
    ValueWords second_value[MAX_LOCI];
    std::size_t common = 0;
    std::size_t present = 0;
    for (std::size_t k = 0; k < loci; ++k) {
        if (!(present_a >> k & 1)) continue;
        const ValueWords x =
            value_words(locus_offset_[k] + static_cast<std::size_t>(ids_[(at * loci + k) * 2]), first_word);
        const ValueWords y =
            value_words(locus_offset_[k] + static_cast<std::size_t>(ids_[(at * loci + k) * 2 + 1]), first_word);
        std::size_t slot = present++;
        if (x.first != nullptr && y.first != nullptr) {
            // Make room at the end of the common ones.
            locus_of[slot] = locus_of[common];
            first_value[slot] = first_value[common];
            second_value[slot] = second_value[common];
            slot = common++;
        }
        locus_of[slot] = k;
        first_value[slot] = x;
        second_value[slot] = y;
    }
    const auto relation_word = [relation](std::uint64_t f1, std::uint64_t s1, std::uint64_t f2, std::uint64_t s2) {
        const std::uint64_t carry_first = f1 | s1;  // clones carrying a's first allele
        const std::uint64_t carry_second = f2 | s2;
        if (relation == PairRelation::shared_allele) return carry_first | carry_second;
        // The same unordered pair exactly when each allele of either clone is
        // one of the other's.
        return carry_first & carry_second & (f1 | f2) & (s1 | s2);
    };
    std::uint64_t words[MAX_LOCI];  // per slot: which of the 64 clones stand in the relation there
    for (std::size_t w = first_word; w < words_; ++w) {
        FailureCounts failures;
        for (std::size_t i = 0; i < common; ++i) {
            words[i] = relation_word(first_value[i].first[w], first_value[i].second[w], second_value[i].first[w],
                                     second_value[i].second[w]);
            failures.add(present_sets_[locus_of[i] * words_ + w] & ~words[i]);
        }
        for (std::size_t i = common; i < present; ++i) {
            std::uint64_t f1 = 0, s1 = 0, f2 = 0, s2 = 0;
            words_at(first_value[i], w, f1, s1);
            words_at(second_value[i], w, f2, s2);
            words[i] = relation_word(f1, s1, f2, s2);
            failures.add(present_sets_[locus_of[i] * words_ + w] & ~words[i]);
        }
        std::uint64_t within = everyone ? ~std::uint64_t{0} : failures.at_most(std::max(allowed, 0));
        if (w == first_word) within &= ~std::uint64_t{0} << (at + 1) % 64;  // only the clones after a
        const std::size_t count = std::min<std::size_t>(64, n - 64 * w);
        if (count < 64) within &= (std::uint64_t{1} << count) - 1;
        for (; within != 0; within &= within - 1) {
            const int c = std::countr_zero(within);
            LocusMask loci_of_c = 0;
            for (std::size_t i = 0; i < present; ++i) loci_of_c |= (words[i] >> c & 1) << locus_of[i];
            const std::size_t b = 64 * w + static_cast<std::size_t>(c);
            row.push_back({static_cast<int>(b), loci_of_c & present_[b]});
        }
    }
}

}  // namespace morvanti
