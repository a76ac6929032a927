#include "parentage/likelihood_report.h"

#include <string_view>

#include "parentage/relationship_ratios.h"
#include "stats/allele_frequencies.h"

namespace morvanti {
namespace {

constexpr std::string_view RULE = "================================================================================\n";
constexpr std::string_view COLUMN_HEADS = "    XxY   (1)xX   rel(2)x(1) (2)xX  rel(1)x(2)\n";
constexpr std::string_view VALUE_INDENT = "                                         ";

// Five ratios of 1: the empty product, and the ratios of a locus without
// frequencies.
RelationshipRatios ones() {
    RelationshipRatios ratios;
    ratios.values.fill(1.0);
    return ratios;
}

bool is_allele_index(const LocusTable& locus, std::int32_t allele) {
    return allele >= 0 && allele < locus.allele_count;
}

// The size of a coded allele; a value that is no index is shown as stored.
void put_allele(TextBuffer& file, const LocusTable& locus, std::int32_t allele) {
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

    observed = ones();
    upper = ones();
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

    for (int k = 0; k < data.locus_count; ++k) {
        RelationshipRatios observed;
        RelationshipRatios upper;
        if (write_locus_lines(data, k, parent1, parent2, offspring, file, observed, upper))
            multiply_products(observed_products, upper_products, observed, upper);
    }

    put_block_tail(file, observed_products, upper_products);
}

LikelihoodBlockWriter::LikelihoodBlockWriter(const GenotypeData& data)
    : data_(data), loci_(static_cast<std::size_t>(data.locus_count)) {
    for (std::size_t k = 0; k < loci_.size(); ++k) {
        const LocusTable& locus = data.loci[k];
        LocusTexts& texts = loci_[k];
        scratch_.clear();
        scratch_.put_text(locus.name, 6);
        texts.name.assign(scratch_.text());
        for (int v = 0; v < locus.allele_count; ++v) {
            const auto at = static_cast<std::size_t>(v);
            scratch_.clear();
            scratch_.put_int(locus.allele_sizes[at], 3);
            texts.sizes[at].assign(scratch_.text());
            texts.upper_limits[at] = upper_confidence_limit(static_cast<double>(locus.copy_counts[at]),
                                                            static_cast<double>(locus.gene_count));
        }
    }
    scratch_.clear();
    put_ratio_line(scratch_, ones());
    put_ratio_line(scratch_, ones());
    ones_lines_.assign(scratch_.text());
}

void LikelihoodBlockWriter::put_allele(TextBuffer& file, const LocusTexts& texts, int locus,
                                       std::int32_t allele) const {
    if (is_allele_index(data_.loci[static_cast<std::size_t>(locus)], allele))
        file.put(texts.sizes[static_cast<std::size_t>(allele)]);
    else
        file.put_int(allele, 3);
}

const LikelihoodBlockWriter::RatioLines& LikelihoodBlockWriter::ratio_lines(int locus, const AllelePair& offspring,
                                                                            const RatioCase& reading) {
    // Enough readings for data with few alleles, without letting the memory
    // of a thread grow with the data.
    constexpr std::size_t MAX_REMEMBERED = 8192;
    static_assert(MAX_LOCI <= 64 && MAX_ALLELES <= 64, "a reading is packed into 24 bits");
    const std::uint32_t key =
        (static_cast<std::uint32_t>(locus) << 18) | (static_cast<std::uint32_t>(offspring.first) << 12) |
        (static_cast<std::uint32_t>(offspring.second) << 6) | (static_cast<std::uint32_t>(reading.case_number) << 2) |
        (reading.parent1_gave_o1 ? 2u : 0u) | (reading.homozygous_offspring ? 1u : 0u);
    if (const auto found = remembered_.find(key); found != remembered_.end()) return found->second;
    if (remembered_.size() >= MAX_REMEMBERED) remembered_.clear();

    const LocusTable& table = data_.loci[static_cast<std::size_t>(locus)];
    const LocusTexts& texts = loci_[static_cast<std::size_t>(locus)];
    const auto o1 = static_cast<std::size_t>(offspring.first);
    const auto o2 = static_cast<std::size_t>(offspring.second);
    // The frequencies of the alleles that parent (1) and parent (2) passed on.
    const auto given = [&](const auto& of_allele, double& p1, double& p2) {
        p1 = reading.parent1_gave_o1 ? of_allele[o1] : of_allele[o2];
        p2 = reading.parent1_gave_o1 ? of_allele[o2] : of_allele[o1];
    };
    RatioLines lines;
    double p1 = 0;
    double p2 = 0;
    given(table.frequencies, p1, p2);
    ratios_of_case(reading.homozygous_offspring, reading.case_number, p1, p2, lines.observed);
    given(texts.upper_limits, p1, p2);
    ratios_of_case(reading.homozygous_offspring, reading.case_number, p1, p2, lines.upper);
    scratch_.clear();
    put_ratio_line(scratch_, lines.observed);
    put_ratio_line(scratch_, lines.upper);
    lines.text.assign(scratch_.text());
    return remembered_.emplace(key, std::move(lines)).first->second;
}

void LikelihoodBlockWriter::write(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring,
                                  TextBuffer& file) {
    put_block_head(file, parent1, parent2, offspring);
    RelationshipRatios observed_products = ones();
    RelationshipRatios upper_products = ones();
    for (int k = 0; k < data_.locus_count; ++k) {
        const LocusTable& table = data_.loci[static_cast<std::size_t>(k)];
        const LocusTexts& texts = loci_[static_cast<std::size_t>(k)];
        const AllelePair& o = offspring.alleles[static_cast<std::size_t>(k)];
        const AllelePair& x = parent1.alleles[static_cast<std::size_t>(k)];
        const AllelePair& y = parent2.alleles[static_cast<std::size_t>(k)];
        file.put(texts.name);
        constexpr std::string_view opening[] = {" (", ") = (", ") x ("};
        int part = 0;
        for (const AllelePair* pair : {&o, &x, &y}) {
            file.put(opening[part++]);
            put_allele(file, texts, k, pair->first);
            file.put(' ');
            put_allele(file, texts, k, pair->second);
        }
        file.put(')');
        file.put(COLUMN_HEADS);
        bool coded = true;
        for (const std::int32_t allele : {o.first, o.second, x.first, x.second, y.first, y.second})
            coded = coded && is_allele_index(table, allele);
        if (!coded) {
            file.put(ones_lines_);
            continue;
        }
        const RatioLines& lines =
            ratio_lines(k, o, classify_locus(o.first, o.second, x.first, x.second, y.first, y.second));
        file.put(lines.text);
        multiply_products(observed_products, upper_products, lines.observed, lines.upper);
    }
    put_block_tail(file, observed_products, upper_products);
}

}  // namespace morvanti
