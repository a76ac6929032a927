#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/genotype_data.h"
#include "format/text_buffer.h"
#include "parentage/relationship_ratios.h"

namespace morvanti {

// The block of one trio: per locus the genotypes and the ratios with the
// observed frequencies and with their upper limits, then the products.
void write_trio_likelihoods(const GenotypeData& data, const CloneRecord& parent1, const CloneRecord& parent2,
                            const CloneRecord& offspring, TextBuffer& file);

// Writes the same blocks faster: the texts that depend on a locus alone are
// made once, and the two lines of ratios are remembered for each way a locus
// of a trio can be read, which few alleles make few. One writer per thread.
class LikelihoodBlockWriter {
   public:
    explicit LikelihoodBlockWriter(const GenotypeData& data);

    void write(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring, TextBuffer& file);

   private:
    struct LocusTexts {
        std::string name;                                // right-aligned in six
        std::array<std::string, MAX_ALLELES> sizes;      // right-aligned in three
        std::array<double, MAX_ALLELES> upper_limits{};  // of each allele's frequency
    };
    struct RatioLines {
        std::string text;
        RelationshipRatios observed;
        RelationshipRatios upper;
    };

    void put_allele(TextBuffer& file, const LocusTexts& texts, int locus, std::int32_t allele) const;
    const RatioLines& ratio_lines(int locus, const AllelePair& offspring, const RatioCase& reading);

    const GenotypeData& data_;
    std::vector<LocusTexts> loci_;
    std::string ones_lines_;
    std::unordered_map<std::uint32_t, RatioLines> remembered_;
    TextBuffer scratch_;
};

}  // namespace morvanti
