#include "parentage/likelihood_report.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "stats/allele_frequencies.h"

namespace morvanti {
namespace {

// The end of the names line and the rule of 80 '=' below it.
constexpr std::string_view NAMES_END =
    " \n================================================================================\n";
// The rule after the last locus and the heading of the products.
constexpr std::string_view PRODUCTS_HEAD =
    "================================================================================\nCombined over all loci\n";
constexpr std::string_view COLUMN_HEADS = "    XxY   (1)xX   rel(2)x(1) (2)xX  rel(1)x(2)\n";
constexpr std::string_view VALUE_INDENT = "                                         ";

// Room of the remembered lines: enough readings for data with few alleles,
// without letting the memory of a thread grow with the data (about 3 MB).
constexpr std::size_t MAX_REMEMBERED = 8192;
constexpr std::size_t KEY_SLOTS = 2 * MAX_REMEMBERED;  // a power of two, at most half full
// Room of their texts: three lines of a locus take about 260 characters with
// short names. All of it is taken when the writer is made, before its thread
// starts, so a thread does not run out of memory half-way through.
constexpr std::size_t TEXT_ROOM = MAX_REMEMBERED * 256;
constexpr std::uint64_t NO_KEY = ~std::uint64_t{0};
// Room of the remembered ends of blocks (a power of two, about 400 kB):
// blocks of trios with alike genotypes end alike.
constexpr std::size_t PRODUCT_SLOTS = 1024;
// Room of the remembered texts of single products (a power of two, about 400
// kB): one product comes back far more often than all ten of a block do.
constexpr std::size_t PRODUCT_TEXT_SLOTS = 16384;
// Room of the text of one remembered end of a block (about 140 characters).
constexpr std::size_t PRODUCT_LINES_ROOM = 192;

std::size_t hash_slot(std::uint64_t bits, std::size_t slots) {
    // Fibonacci hashing: the high bits of the product spread neighbouring keys.
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 40) & (slots - 1);
}

// Five ratios of 1: the empty product, and the ratios of a locus without
// frequencies.
RelationshipRatios ones() {
    RelationshipRatios ratios;
    ratios.values.fill(1.0);
    return ratios;
}

void put_ratio_line(TextBuffer& file, const RelationshipRatios& ratios) {
    file.put(VALUE_INDENT);
    for (std::size_t v = 0; v < ratios.values.size(); ++v) {
        if (v > 0) file.put(' ');
        file.put_fixed(ratios.values[v], 6, 5);
    }
    file.put('\n');
}

// The key of the six alleles of a locus: 8 bits for each (an allele index
// plus one, or 0 for a missing allele) above the locus. False for another
// value, which is written without being remembered.
bool reading_key(const LocusTable& table, int locus, const AllelePair& o, const AllelePair& x, const AllelePair& y,
                 std::uint64_t& key) {
    static_assert(ALLELE_CAPACITY < 256 && MAX_LOCI < 256, "a reading is packed into 56 bits");
    const auto count = static_cast<std::uint64_t>(table.allele_count);
    key = static_cast<std::uint64_t>(locus);
    for (const std::int32_t allele : {o.first, o.second, x.first, x.second, y.first, y.second}) {
        // 0 for MISSING_ALLELE, 1 to count for an allele index; anything else
        // (another negative value) is larger.
        const auto code = static_cast<std::uint64_t>(std::int64_t{allele} + 1);
        if (code > count) return false;
        key = (key << 8) | code;
    }
    return true;
}

std::size_t slot_of(std::uint64_t key) { return hash_slot(key, KEY_SLOTS); }

}  // namespace

LikelihoodBlockWriter::LikelihoodBlockWriter(const GenotypeData& data)
    : data_(data),
      loci_(static_cast<std::size_t>(data.locus_count)),
      keys_(KEY_SLOTS, NO_KEY),
      entries_(KEY_SLOTS),
      product_lines_(PRODUCT_SLOTS),
      product_texts_(PRODUCT_TEXT_SLOTS) {
    lines_.reserve(MAX_REMEMBERED);
    texts_.reserve(TEXT_ROOM);
    for (ProductLines& lines : product_lines_) lines.text.reserve(PRODUCT_LINES_ROOM);
    for (std::size_t k = 0; k < loci_.size(); ++k) {
        const LocusTable& locus = data.loci[k];
        LocusTexts& texts = loci_[k];
        scratch_.clear();
        scratch_.put_text(locus.name, 6);
        texts.name.assign(scratch_.text());
        const auto count = static_cast<std::size_t>(locus.allele_count);
        texts.sizes.resize(count);
        texts.upper_limits.resize(count);
        for (std::size_t v = 0; v < count; ++v) {
            scratch_.clear();
            scratch_.put_int(locus.allele_sizes[v], 3);
            texts.sizes[v].assign(scratch_.text());
            texts.upper_limits[v] = upper_confidence_limit(static_cast<double>(locus.copy_counts[v]),
                                                           static_cast<double>(locus.gene_count));
        }
    }
}

// Makes the three lines of a locus into scratch_. The ratios take the
// frequencies and upper limits of the offspring's alleles; a missing or
// uncoded allele has no frequency, and the locus then shows ratios of 1 and
// leaves the products as they are. Such a value is shown as stored.
void LikelihoodBlockWriter::make_lines(int locus, const AllelePair& o, const AllelePair& x, const AllelePair& y,
                                       LocusLines& lines) {
    const LocusTable& table = data_.loci[static_cast<std::size_t>(locus)];
    const LocusTexts& texts = loci_[static_cast<std::size_t>(locus)];
    lines.enters_products = true;
    for (const std::int32_t allele : {o.first, o.second, x.first, x.second, y.first, y.second})
        lines.enters_products = lines.enters_products && is_allele_index(table, allele);
    lines.observed = ones();
    lines.upper = ones();
    if (lines.enters_products) {
        const auto o1 = static_cast<std::size_t>(o.first);
        const auto o2 = static_cast<std::size_t>(o.second);
        relationship_ratios(o.first, o.second, x.first, x.second, y.first, y.second, table.frequencies[o1],
                            table.frequencies[o2], lines.observed);
        relationship_ratios(o.first, o.second, x.first, x.second, y.first, y.second, texts.upper_limits[o1],
                            texts.upper_limits[o2], lines.upper);
    }

    const auto put_allele = [&](std::int32_t allele) {
        if (is_allele_index(table, allele))
            scratch_.put(texts.sizes[static_cast<std::size_t>(allele)]);
        else
            scratch_.put_int(allele, 3);
    };
    scratch_.clear();
    scratch_.put(texts.name);
    constexpr std::string_view opening[] = {" (", ") = (", ") x ("};
    int part = 0;
    for (const AllelePair* pair : {&o, &x, &y}) {
        scratch_.put(opening[part++]);
        put_allele(pair->first);
        scratch_.put(' ');
        put_allele(pair->second);
    }
    scratch_.put(')');
    scratch_.put(COLUMN_HEADS);
    put_ratio_line(scratch_, lines.observed);
    put_ratio_line(scratch_, lines.upper);
}

void LikelihoodBlockWriter::forget_all() {
    std::fill(keys_.begin(), keys_.end(), NO_KEY);
    lines_.clear();
    texts_.clear();
}

const LikelihoodBlockWriter::LocusLines& LikelihoodBlockWriter::remembered_lines(int locus, const AllelePair& o,
                                                                                 const AllelePair& x,
                                                                                 const AllelePair& y) {
    std::uint64_t key = 0;
    if (!reading_key(data_.loci[static_cast<std::size_t>(locus)], locus, o, x, y, key)) {
        // Not remembered: the caller writes scratch_, which holds the text.
        make_lines(locus, o, x, y, passing_);
        passing_.length = 0;
        return passing_;
    }
    std::size_t slot = slot_of(key);
    while (keys_[slot] != NO_KEY) {
        if (keys_[slot] == key) return lines_[entries_[slot]];
        slot = (slot + 1) & (KEY_SLOTS - 1);
    }
    make_lines(locus, o, x, y, passing_);
    if (lines_.size() == MAX_REMEMBERED || texts_.size() + scratch_.size() > texts_.capacity()) {
        forget_all();
        slot = slot_of(key);
    }
    LocusLines& lines = lines_.emplace_back(passing_);
    lines.offset = texts_.size();
    lines.length = scratch_.size();
    texts_.append(scratch_.text());
    keys_[slot] = key;
    entries_[slot] = static_cast<std::uint32_t>(lines_.size() - 1);
    return lines;
}

void LikelihoodBlockWriter::write(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring,
                                  TextBuffer& file) {
    file.put('\n');
    file.put(offspring.name);
    file.put("  = ");
    file.put(parent1.name);
    file.put(" x ");
    file.put(parent2.name);
    file.put(NAMES_END);
    // Products start as the empty product, so a block without loci shows 1s.
    RelationshipRatios observed_products = ones();
    RelationshipRatios upper_products = ones();
    for (int k = 0; k < data_.locus_count; ++k) {
        const auto at = static_cast<std::size_t>(k);
        const LocusLines& lines = remembered_lines(k, offspring.alleles[at], parent1.alleles[at], parent2.alleles[at]);
        file.put(lines.length > 0 ? std::string_view(texts_.data() + lines.offset, lines.length) : scratch_.text());
        if (!lines.enters_products) continue;
        for (std::size_t v = 0; v < observed_products.values.size(); ++v) {
            observed_products.values[v] *= lines.observed.values[v];
            upper_products.values[v] *= lines.upper.values[v];
        }
    }
    put_product_lines(observed_products, upper_products, file);
}

void LikelihoodBlockWriter::put_product(double product, TextBuffer& file) {
    const auto bits = std::bit_cast<std::uint64_t>(product);
    ProductText& text = product_texts_[hash_slot(bits, PRODUCT_TEXT_SLOTS)];
    if (text.length > 0 && text.bits == bits) {
        file.put(std::string_view(text.text.data(), text.length));
        return;
    }
    const std::size_t before = file.size();
    file.put_exponent(product, 2, 6);
    const std::string_view made = file.text().substr(before);
    if (made.size() > text.text.size()) return;
    text.bits = bits;
    text.length = static_cast<std::uint8_t>(made.size());
    std::copy(made.begin(), made.end(), text.text.begin());
}

void LikelihoodBlockWriter::put_product_line(std::string_view label, const RelationshipRatios& products,
                                             TextBuffer& file) {
    file.put(label);
    for (std::size_t v = 0; v < products.values.size(); ++v) {
        if (v > 0) file.put(' ');
        put_product(products.values[v], file);
    }
    file.put('\n');
}

void LikelihoodBlockWriter::put_product_lines(const RelationshipRatios& observed, const RelationshipRatios& upper,
                                              TextBuffer& file) {
    std::array<double, 10> products;
    std::copy(observed.values.begin(), observed.values.end(), products.begin());
    std::copy(upper.values.begin(), upper.values.end(), products.begin() + 5);
    std::uint64_t hash = 0;
    for (const double product : products) hash = (hash ^ std::bit_cast<std::uint64_t>(product)) * 0x9E3779B97F4A7C15ull;
    ProductLines& lines = product_lines_[static_cast<std::size_t>(hash >> 40) & (PRODUCT_SLOTS - 1)];
    // The text is made from the bits of the products alone, so equal bits
    // give equal text (bits, not values: 0 and -0 are written apart).
    if (lines.text.empty() || std::memcmp(lines.products.data(), products.data(), sizeof products) != 0) {
        scratch_.clear();
        scratch_.put(PRODUCTS_HEAD);
        put_product_line(" with observed allele frequencies: ", observed, scratch_);
        put_product_line(" with 95% upper CI:                ", upper, scratch_);
        lines.products = products;
        lines.text.assign(scratch_.text());
    }
    file.put(lines.text);
}

}  // namespace morvanti
