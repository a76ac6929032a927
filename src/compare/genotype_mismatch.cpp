#include "compare/genotype_mismatch.h"

namespace morvanti {
namespace {

// Only MISSING_ALLELE keeps a pair position out; other values are compared.
bool comparable(const AllelePair& x, const AllelePair& y) {
    return x.first != MISSING_ALLELE && x.second != MISSING_ALLELE && y.first != MISSING_ALLELE &&
           y.second != MISSING_ALLELE;
}

// Calls `visit(x, y)` with the pairs of a and b at every comparable pair
// position, in order, until it returns false; gives the number of positions
// visited. All pair positions take part, also those beyond the header's loci.
template <typename Visit>
int for_each_comparable(const CloneRecord& a, const CloneRecord& b, Visit visit) {
    int visited = 0;
    for (std::size_t k = 0; k < MAX_LOCI; ++k) {
        const AllelePair& x = a.alleles[k];
        const AllelePair& y = b.alleles[k];
        if (!comparable(x, y)) continue;
        ++visited;
        if (!visit(x, y)) break;
    }
    return visited;
}

bool same_pair(const AllelePair& x, const AllelePair& y) { return x.first == y.first && x.second == y.second; }

}  // namespace

double genotype_mismatch(const CloneRecord& a, const CloneRecord& b) {
    int score = 0;
    const int compared = for_each_comparable(a, b, [&](const AllelePair& x, const AllelePair& y) {
        const bool same_first = x.first == y.first;
        const bool same_second = x.second == y.second;
        // Only the first allele of a is compared across, with the second of b.
        if (!same_first || !same_second) score += (same_first || same_second || x.first == y.second) ? 1 : 2;
        return true;
    });
    if (compared == 0) return -1.0;
    return static_cast<double>(score) / static_cast<double>(compared);
}

bool same_genotype(const CloneRecord& a, const CloneRecord& b) {
    bool differ = false;
    const int compared = for_each_comparable(a, b, [&](const AllelePair& x, const AllelePair& y) {
        differ = !same_pair(x, y);
        return !differ;
    });
    return compared > 0 && !differ;
}

bool genotypes_differ(const CloneRecord& a, const CloneRecord& b) {
    bool differ = false;
    for_each_comparable(a, b, [&](const AllelePair& x, const AllelePair& y) {
        differ = !same_pair(x, y);
        return !differ;
    });
    return differ;
}

}  // namespace morvanti
