#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "data/genotype_data.h"
#include "format/text_buffer.h"
#include "parentage/relationship_ratios.h"

namespace morvanti {

// The block of one trio: per locus the genotypes and the ratios with the
// observed frequencies and with their upper limits, then the products.
void write_trio_likelihoods(const GenotypeData& data, const CloneRecord& parent1, const CloneRecord& parent2,
                            const CloneRecord& offspring, TextBuffer& file);

// Writes the same blocks, remembering the three lines and the ratios of each
// locus genotype combination it meets: where few alleles make many trios
// share them, a block is mostly copied text. One writer per thread.
class LikelihoodBlockWriter {
   public:
    explicit LikelihoodBlockWriter(const GenotypeData& data) : data_(data) {}

    void write(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring, TextBuffer& file);

   private:
    struct LocusLines {
        std::string text;
        RelationshipRatios observed;
        RelationshipRatios upper;
        bool coded = false;
    };

    const GenotypeData& data_;
    std::unordered_map<std::uint64_t, LocusLines> remembered_;
    TextBuffer scratch_;
};

}  // namespace morvanti
