#include "parentage/likelihood_report.h"

#include <string_view>

#include "parentage/relationship_ratios.h"
#include "stats/allele_frequencies.h"

namespace morvanti {
namespace {

constexpr std::string_view RULE = "================================================================================\n";
constexpr std::string_view COLUMN_HEADS = "    XxY   (1)xX   rel(2)x(1) (2)xX  rel(1)x(2)\n";
constexpr std::string_view VALUE_INDENT = "                                         ";

bool is_allele_index(const LocusTable& locus, std::int32_t allele) {
    return allele >= 0 && allele < locus.allele_count;
}

// The size of a coded allele; a value that is no index is shown as stored.
void put_allele(OutputFile& file, const LocusTable& locus, std::int32_t allele) {
    file.put_int(is_allele_index(locus, allele) ? locus.allele_sizes[static_cast<std::size_t>(allele)] : allele, 3);
}

void put_pair(OutputFile& file, const LocusTable& locus, const AllelePair& pair) {
    file.put('(');
    put_allele(file, locus, pair.first);
    file.put(' ');
    put_allele(file, locus, pair.second);
    file.put(')');
}

void put_ratio_line(OutputFile& file, const RelationshipRatios& ratios) {
    file.put(VALUE_INDENT);
    for (std::size_t v = 0; v < ratios.values.size(); ++v) {
        if (v > 0) file.put(' ');
        file.put_fixed(ratios.values[v], 6, 5);
    }
    file.put('\n');
}

void put_product_line(OutputFile& file, std::string_view label, const RelationshipRatios& products) {
    file.put(label);
    for (std::size_t v = 0; v < products.values.size(); ++v) {
        if (v > 0) file.put(' ');
        file.put_exponent(products.values[v], 2, 6);
    }
    file.put('\n');
}

}  // namespace

void write_trio_likelihoods(const GenotypeData& data, const CloneRecord& parent1, const CloneRecord& parent2,
                            const CloneRecord& offspring, OutputFile& file) {
    file.put('\n');
    file.put(offspring.name);
    file.put("  = ");
    file.put(parent1.name);
    file.put(" x ");
    file.put(parent2.name);
    file.put(" \n");
    file.put(RULE);

    // Products start as the empty product, so a block without loci shows 1s.
    RelationshipRatios observed_products;
    RelationshipRatios upper_products;
    observed_products.values.fill(1.0);
    upper_products.values.fill(1.0);

    for (int k = 0; k < data.locus_count; ++k) {
        const LocusTable& locus = data.loci[static_cast<std::size_t>(k)];
        const AllelePair& o = offspring.alleles[static_cast<std::size_t>(k)];
        const AllelePair& x = parent1.alleles[static_cast<std::size_t>(k)];
        const AllelePair& y = parent2.alleles[static_cast<std::size_t>(k)];

        // A missing or uncoded allele has no frequency: the locus shows
        // ratios of 1 and leaves the products as they are.
        RelationshipRatios observed;
        RelationshipRatios upper;
        observed.values.fill(1.0);
        upper.values.fill(1.0);
        bool coded = true;
        for (const std::int32_t allele : {o.first, o.second, x.first, x.second, y.first, y.second})
            if (!is_allele_index(locus, allele)) coded = false;
        if (coded) {
            const auto o1 = static_cast<std::size_t>(o.first);
            const auto o2 = static_cast<std::size_t>(o.second);
            relationship_ratios(o.first, o.second, x.first, x.second, y.first, y.second, locus.frequencies[o1],
                                locus.frequencies[o2], observed);
            const double genes = static_cast<double>(locus.gene_count);
            const double u1 = upper_confidence_limit(static_cast<double>(locus.copy_counts[o1]), genes);
            const double u2 = upper_confidence_limit(static_cast<double>(locus.copy_counts[o2]), genes);
            relationship_ratios(o.first, o.second, x.first, x.second, y.first, y.second, u1, u2, upper);
            for (std::size_t v = 0; v < observed.values.size(); ++v) {
                observed_products.values[v] *= observed.values[v];
                upper_products.values[v] *= upper.values[v];
            }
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
    }

    file.put(RULE);
    file.put("Combined over all loci\n");
    put_product_line(file, " with observed allele frequencies: ", observed_products);
    put_product_line(file, " with 95% upper CI:                ", upper_products);
}

}  // namespace morvanti
