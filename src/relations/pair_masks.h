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

// Bit sets over the clones of who holds which value at each locus; a row of
// one clone is then a few word operations and bit transposes per 64 clones.
class PairMasks {
   public:
    explicit PairMasks(const GenotypeData& data);

    // Loci at which neither allele of the clone is MISSING_ALLELE.
    LocusMask present(int clone) const { return present_[static_cast<std::size_t>(clone)]; }

    // Entry b of the row, for every clone b after a: the loci at which a and
    // b stand in the relation, among the loci where both are present. The
    // entries up to a are 0.
    void fill_row(int a, PairRelation relation, std::vector<LocusMask>& row) const;

   private:
    const std::uint64_t* first_is(int locus, int id) const;
    const std::uint64_t* second_is(int locus, int id) const;

    int clones_ = 0;
    int loci_ = 0;
    std::size_t words_ = 0;                   // 64-clone words of one bit set
    std::vector<LocusMask> present_;          // per clone
    std::vector<int> ids_;                    // clone * 2 * loci + 2 * locus + side: value id, -1 for missing
    std::vector<std::size_t> locus_offset_;   // first bit set of each locus
    std::vector<std::uint64_t> first_sets_;   // per locus and value id: clones whose first allele is it
    std::vector<std::uint64_t> second_sets_;  // the same for the second allele
};

}  // namespace morvanti
