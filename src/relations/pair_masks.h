#pragma once

#include <cstdint>
#include <vector>

#include "data/genotype_data.h"
#include "data/locus_mask.h"

namespace morvanti {

// What a row of masks holds for a pair of clones: the loci at which their
// genotypes are the same unordered pair, or at which they share an allele.
// Only the header's loci take part; values are compared as stored (other
// negative values like alleles), MISSING_ALLELE never.
enum class PairRelation { same_genotype, shared_allele };

// Whether the mask holds more than `count` loci. For the few loci a near
// search allows this is quicker than a full count of the bits, which without
// a target-specific build is a library call.
inline bool more_loci_than(LocusMask loci, int count) {
    for (int i = 0; i < count && loci != 0; ++i) loci &= loci - 1;
    return loci != 0;
}

// Who holds which value at each locus; a row of one clone is then a few word
// operations per locus and 64 clones. A value held by many clones
// has bit sets over all clones, a rarer one a list of its holders, so that
// the memory grows with the clones times the loci, whatever the values: at
// most about 128 values of a locus are common enough for bit sets.
class PairMasks {
   public:
    explicit PairMasks(const GenotypeData& data);

    // Loci at which neither allele of the clone is MISSING_ALLELE.
    LocusMask present(int clone) const { return present_[static_cast<std::size_t>(clone)]; }

    // One clone of a row and the loci at which it stands in the relation to
    // the row's clone, among the loci where both are present.
    struct RowEntry {
        int clone = 0;
        LocusMask loci = 0;
    };

    // The row of clone a: every clone b after a that fails the relation at no
    // more than `allowed` of the loci where both are present, in ascending
    // order (with 8 or more allowed, every clone after a). The failures are counted for 64 clones at a time in bit
    // slices, so that the loci of a clone are gathered only when it is in the row.
    void fill_row(int a, PairRelation relation, int allowed, std::vector<RowEntry>& row) const;

   private:
    // A holder of a rare value: clone * 4, plus 1 when its first allele is
    // the value, plus 2 when its second is.
    using Holder = std::uint64_t;

    // Where the words of one value come from, 64 clones at a time.
    struct ValueWords {
        const std::uint64_t* first = nullptr;  // bit sets of a common value, else null
        const std::uint64_t* second = nullptr;
        const Holder* next = nullptr;  // holders of a rare value not yet passed
        const Holder* end = nullptr;
    };

    ValueWords value_words(std::size_t value, std::size_t first_word) const;
    // The words of one value for the 64 clones of word w: who has it as first
    // allele, who as second. The words of a rare value must be asked for in
    // ascending order.
    static void words_at(ValueWords& value, std::size_t w, std::uint64_t& first, std::uint64_t& second);

    int clones_ = 0;
    int loci_ = 0;
    std::size_t words_ = 0;                    // 64-clone words of one bit set
    std::vector<LocusMask> present_;           // per clone
    std::vector<std::uint64_t> present_sets_;  // per locus: clones with both alleles there
    std::vector<int> ids_;                     // clone * 2 * loci + 2 * locus + side: value id, -1 for missing
    std::vector<std::size_t> locus_offset_;    // first value of each locus; value = offset + id
    std::vector<std::int64_t> set_of_;         // per value: its bit sets, -1 for a rare value
    std::vector<std::size_t> holders_from_;    // per value and one more: where its holders start
    std::vector<Holder> holders_;              // of the rare values, by value, then clone
    std::vector<std::uint64_t> first_sets_;    // per common value: clones whose first allele is it
    std::vector<std::uint64_t> second_sets_;   // the same for the second allele
};

}  // namespace morvanti
