/*
 * Prepares and makes comparisons of alleles between clones. code_clone_alleles() turns the alleles
 * of every clone into one-byte codes, locus by locus, so a code can be compared only within its
 * own locus; shared_by_values() compares the full values of one offspring and one parent and sets
 * a bit per shared locus.
 */
#include "parentage/shared_masks.h"

#include <algorithm>

namespace morvanti {

std::optional<std::vector<AlleleCodes>> code_clone_alleles(const GenotypeData& data) {
    const std::size_t n = static_cast<std::size_t>(std::max(data.clone_count, 0));
    const std::size_t loci = static_cast<std::size_t>(std::max(data.locus_count, 0));
    std::vector<AlleleCodes> codes(n);
    std::vector<std::int32_t> others;
    for (std::size_t k = 0; k < loci; ++k) {
        const LocusTable& locus = data.loci[k];
        const std::int32_t indices = std::max(locus.allele_count, 0);
        // Values that are neither missing nor an allele index are compared as
        // they stand: they take the codes after the indices.
        others.clear();
        for (std::size_t c = 0; c < n; ++c)
            for (const std::int32_t allele : {data.clones[c].alleles[k].first, data.clones[c].alleles[k].second})
                if (allele != MISSING_ALLELE && !is_allele_index(locus, allele)) others.push_back(allele);
        std::sort(others.begin(), others.end());
        others.erase(std::unique(others.begin(), others.end()), others.end());
        // The highest code, indices + others.size() - 1, must fit in a byte: 250 indices leave
        // room for 6 other values, and a seventh gives up the coding of all loci.
        if (static_cast<std::size_t>(indices) + others.size() > 256) return std::nullopt;
        const auto code = [&](std::int32_t allele) -> std::uint8_t {
            if (allele == MISSING_ALLELE) return 0;
            if (is_allele_index(locus, allele)) return static_cast<std::uint8_t>(allele);
            // Every value that gets here was collected in others, so the search finds it exactly:
            // with 5 indices and others 9 and 40, 40 becomes 5 + 1 = 6.
            const auto at = std::lower_bound(others.begin(), others.end(), allele) - others.begin();
            return static_cast<std::uint8_t>(indices + at);
        };
        for (std::size_t c = 0; c < n; ++c) {
            codes[c].first[k] = code(data.clones[c].alleles[k].first);
            codes[c].second[k] = code(data.clones[c].alleles[k].second);
        }
    }
    return codes;
}

SharedMasks shared_by_values(const CloneRecord& offspring, const CloneRecord& parent, std::size_t locus_count) {
    SharedMasks masks;
    for (std::size_t k = 0; k < locus_count; ++k) {
        const AllelePair& o = offspring.alleles[k];
        const AllelePair& p = parent.alleles[k];
        // Bit k stands for locus k, so locus_count must not exceed the width of LocusMask. A
        // missing offspring allele sets no bit, whatever the parent has.
        if (o.first != MISSING_ALLELE && carries(p, o.first)) masks.first |= LocusMask{1} << k;
        if (o.second != MISSING_ALLELE && carries(p, o.second)) masks.second |= LocusMask{1} << k;
    }
    return masks;
}

}  // namespace morvanti
