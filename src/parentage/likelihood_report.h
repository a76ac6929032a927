#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/genotype_data.h"
#include "format/text_buffer.h"
#include "parentage/relationship_ratios.h"

namespace morvanti {

// Writes the likelihood block of one trio: per locus the genotypes and the
// ratios with the observed frequencies and with their upper limits, then the
// products. The texts that depend on a locus alone are made once, and the
// three lines of a locus are remembered for each way its six alleles can
// read, which few alleles make few. One writer per thread.
class LikelihoodBlockWriter {
   public:
    explicit LikelihoodBlockWriter(const GenotypeData& data);

    void write(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring, TextBuffer& file);

   private:
    struct LocusTexts {
        std::string name;                  // right-aligned in six
        std::vector<std::string> sizes;    // per allele index, right-aligned in three
        std::vector<double> upper_limits;  // of each allele's frequency
    };
    // The three lines of one locus of a trio, and the ratios they show.
    struct LocusLines {
        std::size_t offset = 0;  // of the text in texts_
        std::size_t length = 0;
        bool enters_products = false;  // all six alleles are allele indices
        RelationshipRatios observed;
        RelationshipRatios upper;
    };

    // The end of a block, from its closing rule to the two lines of products,
    // remembered for the products it shows.
    struct ProductLines {
        std::array<double, 10> products{};
        std::string text;
    };

    // The text of one product ("%6.2e"), remembered for its bits.
    struct ProductText {
        std::uint64_t bits = 0;
        std::uint8_t length = 0;  // 0: nothing remembered
        std::array<char, 15> text{};
    };

    void put_product(double product, TextBuffer& file);
    void put_product_line(std::string_view label, const RelationshipRatios& products, TextBuffer& file);
    void put_product_lines(const RelationshipRatios& observed, const RelationshipRatios& upper, TextBuffer& file);
    void make_lines(int locus, const AllelePair& o, const AllelePair& x, const AllelePair& y, LocusLines& lines);
    const LocusLines& remembered_lines(int locus, const AllelePair& o, const AllelePair& x, const AllelePair& y);
    void forget_all();

    const GenotypeData& data_;
    std::vector<LocusTexts> loci_;
    // The remembered lines: an open-addressed table from the key of a reading
    // to its entry in lines_, whose texts follow one another in texts_.
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> entries_;
    std::vector<LocusLines> lines_;
    std::string texts_;
    LocusLines passing_;                       // the lines of a reading that has no key
    std::vector<ProductLines> product_lines_;  // direct-mapped by the products' bits
    std::vector<ProductText> product_texts_;   // direct-mapped by a product's bits
    TextBuffer scratch_;
};

}  // namespace morvanti
