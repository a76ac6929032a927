/*
 * Writes the text block of one trio: a head with the names, three lines per locus, and the
 * products over the loci. write_locus_lines() computes a locus's ratios twice, with the observed
 * allele frequencies and with their upper confidence limits, prints both and hands them back.
 * write_trio_likelihoods() multiplies them into two running products, which put_block_tail()
 * prints last. All text goes straight to the buffer, so the order of the calls is the layout.
 */
#include "reference_likelihoods.h"

#include <string_view>

#include "parentage/relationship_ratios.h"
#include "stats/allele_frequencies.h"

namespace morvanti::reference {
namespace {

constexpr std::string_view RULE = "================================================================================\n";
// The heads follow the order of RelationshipRatios::values: two random parents, parent 1 with a
// random one, parent 1 with a relative of parent 2, then the same two for parent 2. A change of
// order there must be made here too.
constexpr std::string_view COLUMN_HEADS = "    XxY   (1)xX   rel(2)x(1) (2)xX  rel(1)x(2)\n";
// Takes the place of the locus name and the three genotypes, so that the ratios stand below their
// heads.
constexpr std::string_view VALUE_INDENT = "                                         ";

// Five ratios of 1: the empty product, and the ratios of a locus without
// frequencies.
RelationshipRatios ones() {
    RelationshipRatios ratios;
    ratios.values.fill(1.0);
    return ratios;
}

// The size of a coded allele; a value that is no index is shown as stored.
void put_allele(TextBuffer& file, const LocusTable& locus, std::int32_t allele) {
    // The index test must come before the lookup, since a missing allele would index outside the
    // table. With sizes {180, 184, 188}, allele 2 is written as 188.
    file.put_int(is_allele_index(locus, allele) ? locus.allele_sizes[static_cast<std::size_t>(allele)] : allele, 3);
}

void put_pair(TextBuffer& file, const LocusTable& locus, const AllelePair& pair) {
    file.put('(');
    put_allele(file, locus, pair.first);
    file.put(' ');
    put_allele(file, locus, pair.second);
    file.put(')');
}

void put_ratio_line(TextBuffer& file, const RelationshipRatios& ratios) {
    file.put(VALUE_INDENT);
    for (std::size_t v = 0; v < ratios.values.size(); ++v) {
        // The space goes before each value but the first, so the line has no blank at its end.
        if (v > 0) file.put(' ');
        file.put_fixed(ratios.values[v], 6, 5);
    }
    file.put('\n');
}

void put_product_line(TextBuffer& file, std::string_view label, const RelationshipRatios& products) {
    file.put(label);
    for (std::size_t v = 0; v < products.values.size(); ++v) {
        if (v > 0) file.put(' ');
        file.put_exponent(products.values[v], 2, 6);
    }
    file.put('\n');
}

// The three lines of locus k; true when all six alleles are allele indices,
// and the ratios then enter the products. A missing or uncoded allele has no
// frequency: the locus shows ratios of 1 and leaves the products as they are.
bool write_locus_lines(const GenotypeData& data, int k, const CloneRecord& parent1, const CloneRecord& parent2,
                       const CloneRecord& offspring, TextBuffer& file, RelationshipRatios& observed,
                       RelationshipRatios& upper) {
    const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
    const AllelePair& o = offspring.alleles[static_cast<std::size_t>(k)];
    const AllelePair& x = parent1.alleles[static_cast<std::size_t>(k)];
    const AllelePair& y = parent2.alleles[static_cast<std::size_t>(k)];

    // Both results are set before anything can be skipped, so the caller may pass them in unset,
    // and an uncoded locus still has values to print.
    observed = ones();
    upper = ones();
    bool coded = true;
    // The offspring's alleles are used as indices below, so they must be checked first. The
    // parents' alleles are checked as well, because one unknown allele in any of the three
    // genotypes leaves the ratios undefined.
    for (const std::int32_t allele : {o.first, o.second, x.first, x.second, y.first, y.second})
        if (!is_allele_index(locus, allele)) coded = false;
    if (coded) {
        const auto o1 = static_cast<std::size_t>(o.first);
        const auto o2 = static_cast<std::size_t>(o.second);
        relationship_ratios(o.first, o.second, x.first, x.second, y.first, y.second, locus.frequencies[o1],
                            locus.frequencies[o2], observed);
        // The limits are computed from the allele's copy count and the number of genes at the
        // locus, not from the stored frequency. Apart from the two frequencies, both calls get the
        // same arguments, so any difference between the two printed lines comes from them.
        const double genes = static_cast<double>(locus.gene_count);
        const double u1 = upper_confidence_limit(static_cast<double>(locus.copy_counts[o1]), genes);
        const double u2 = upper_confidence_limit(static_cast<double>(locus.copy_counts[o2]), genes);
        relationship_ratios(o.first, o.second, x.first, x.second, y.first, y.second, u1, u2, upper);
    }

    file.put_text(locus.name, 6);
    file.put(' ');
    put_pair(file, locus, o);
    file.put(" = ");
    put_pair(file, locus, x);
    file.put(" x ");
    put_pair(file, locus, y);
    file.put(COLUMN_HEADS);
    put_ratio_line(file, observed);
    put_ratio_line(file, upper);
    return coded;
}

void multiply_products(RelationshipRatios& observed_products, RelationshipRatios& upper_products,
                       const RelationshipRatios& observed, const RelationshipRatios& upper) {
    // Value by value, each column keeps its own product: ratios of 2 and 0.5 at two loci combine
    // to 1 in that column alone.
    for (std::size_t v = 0; v < observed.values.size(); ++v) {
        observed_products.values[v] *= observed.values[v];
        upper_products.values[v] *= upper.values[v];
    }
}

void put_block_head(TextBuffer& file, const CloneRecord& parent1, const CloneRecord& parent2,
                    const CloneRecord& offspring) {
    file.put('\n');
    file.put(offspring.name);
    file.put("  = ");
    file.put(parent1.name);
    file.put(" x ");
    file.put(parent2.name);
    file.put(" \n");
    file.put(RULE);
}

void put_block_tail(TextBuffer& file, const RelationshipRatios& observed_products,
                    const RelationshipRatios& upper_products) {
    file.put(RULE);
    file.put("Combined over all loci\n");
    put_product_line(file, " with observed allele frequencies: ", observed_products);
    put_product_line(file, " with 95% upper CI:                ", upper_products);
}

}  // namespace

void write_trio_likelihoods(const GenotypeData& data, const CloneRecord& parent1, const CloneRecord& parent2,
                            const CloneRecord& offspring, TextBuffer& file) {
    put_block_head(file, parent1, parent2, offspring);

    // Products start as the empty product, so a block without loci shows 1s.
    RelationshipRatios observed_products = ones();
    RelationshipRatios upper_products = ones();

    // Loci are written in table order. One that returns false is still printed but not multiplied
    // in; its ratios are 1, so the products would come out the same either way.
    for (int k = 0; k < data.locus_count; ++k) {
        RelationshipRatios observed;
        RelationshipRatios upper;
        if (write_locus_lines(data, k, parent1, parent2, offspring, file, observed, upper))
            multiply_products(observed_products, upper_products, observed, upper);
    }

    put_block_tail(file, observed_products, upper_products);
}

}  // namespace morvanti::reference
