#include "compare/genotype_mismatch.h"

namespace morvanti {
namespace {

// Only MISSING_ALLELE keeps a pair position out; other values are compared.
bool comparable(const AllelePair& x, const AllelePair& y) {
    return x.first != MISSING_ALLELE && x.second != MISSING_ALLELE && y.first != MISSING_ALLELE &&
           y.second != MISSING_ALLELE;
}

}  // namespace

double genotype_mismatch(const CloneRecord& a, const CloneRecord& b) {
    int compared = 0;
    int score = 0;
    // All pair positions take part, also those beyond the header's loci.
    for (std::size_t k = 0; k < MAX_LOCI; ++k) {
        const AllelePair& x = a.alleles[k];
        const AllelePair& y = b.alleles[k];
        if (!comparable(x, y)) continue;
        ++compared;
        const bool same_first = x.first == y.first;
        const bool same_second = x.second == y.second;
        if (same_first && same_second) continue;
        // Only the first allele of a is compared across, with the second of b.
        score += (same_first || same_second || x.first == y.second) ? 1 : 2;
    }
    if (compared == 0) return -1.0;
    return static_cast<double>(score) / static_cast<double>(compared);
}

bool same_genotype(const CloneRecord& a, const CloneRecord& b) {
    bool any_comparable = false;
    for (std::size_t k = 0; k < MAX_LOCI; ++k) {
        const AllelePair& x = a.alleles[k];
        const AllelePair& y = b.alleles[k];
        if (!comparable(x, y)) continue;
        if (x.first != y.first || x.second != y.second) return false;
        any_comparable = true;
    }
    return any_comparable;
}

bool genotypes_differ(const CloneRecord& a, const CloneRecord& b) {
    for (std::size_t k = 0; k < MAX_LOCI; ++k) {
        const AllelePair& x = a.alleles[k];
        const AllelePair& y = b.alleles[k];
        if (comparable(x, y) && (x.first != y.first || x.second != y.second)) return true;
    }
    return false;
}

}  // namespace morvanti
