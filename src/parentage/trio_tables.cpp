#include "parentage/trio_tables.h"

#include <algorithm>
#include <array>

namespace morvanti {
namespace {

constexpr std::size_t WORD_BITS = 64;
using BitMatrix = std::array<LocusMask, WORD_BITS>;

bool carries(const AllelePair& pair, std::int32_t allele) { return pair.first == allele || pair.second == allele; }

// Transposes a 64 x 64 bit matrix in place: bit c of word r becomes bit r of
// word c.
void transpose_bits(BitMatrix& m) {
    LocusMask mask = 0x00000000FFFFFFFFULL;
    for (std::size_t width = 32; width != 0; width >>= 1, mask ^= mask << width) {
        for (std::size_t r = 0; r < WORD_BITS; r = (r + width + 1) & ~width) {
            const LocusMask swap = ((m[r] >> width) ^ m[r + width]) & mask;
            m[r] ^= swap << width;
            m[r + width] ^= swap;
        }
    }
}

// For every locus and allele index, the clones that carry it, as a bit set
// over the clones of `words` words. Sized by the allele count of each locus.
class AlleleCarriers {
   public:
    AlleleCarriers(const GenotypeData& data, std::size_t words) : data_(data), words_(words) {
        const std::size_t loci = static_cast<std::size_t>(data.locus_count);
        first_.assign(loci + 1, 0);
        for (std::size_t k = 0; k < loci; ++k)
            first_[k + 1] = first_[k] + static_cast<std::size_t>(std::max(data.loci[k].allele_count, 0));
        sets_.assign(first_[loci] * words, 0);
        for (std::size_t c = 0; c < static_cast<std::size_t>(data.clone_count); ++c) {
            for (std::size_t k = 0; k < loci; ++k) {
                const AllelePair& pair = data.clones[c].alleles[k];
                for (const std::int32_t allele : {pair.first, pair.second})
                    if (is_index(k, allele)) set_of(k, allele)[c / WORD_BITS] |= LocusMask{1} << (c % WORD_BITS);
            }
        }
    }

    bool is_index(std::size_t locus, std::int32_t allele) const {
        return allele >= 0 && allele < data_.loci[locus].allele_count;
    }
    const LocusMask* set_of(std::size_t locus, std::int32_t allele) const {
        return sets_.data() + (first_[locus] + static_cast<std::size_t>(allele)) * words_;
    }

   private:
    LocusMask* set_of(std::size_t locus, std::int32_t allele) {
        return sets_.data() + (first_[locus] + static_cast<std::size_t>(allele)) * words_;
    }

    const GenotypeData& data_;
    std::size_t words_;
    std::vector<std::size_t> first_;  // the first set of each locus
    std::vector<LocusMask> sets_;
};

void build_masks(const GenotypeData& data, const OrderedRunSettings& run, TrioTables& tables) {
    const std::size_t n = tables.clone_count;
    const std::size_t loci = static_cast<std::size_t>(data.locus_count);
    const std::size_t words = (n + WORD_BITS - 1) / WORD_BITS;
    tables.clones.assign(n, {});
    for (std::size_t c = 0; c < n; ++c) {
        const CloneRecord& clone = data.clones[c];
        tables.clones[c].typed = clone.typed_loci > 0;
        for (std::size_t k = 0; k < loci; ++k) {
            const AllelePair& pair = clone.alleles[k];
            if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE)
                tables.clones[c].present |= LocusMask{1} << k;
        }
    }
    const AlleleCarriers carriers(data, words);
    tables.first_shared_masks.assign(n * n, 0);
    tables.second_shared_masks.assign(n * n, 0);
    // Row k of a thread's buffer: the clones that carry the offspring's first
    // (second) allele at locus k.
    const auto make_rows = [&] { return std::vector<LocusMask>(loci * words); };
    parallel_for<std::vector<LocusMask>>(n, run, make_rows, [&](std::size_t o, std::vector<LocusMask>& rows) {
        const CloneRecord& offspring = data.clones[o];
        for (const bool first_allele : {true, false}) {
            std::fill(rows.begin(), rows.end(), 0);
            for (std::size_t k = 0; k < loci; ++k) {
                const AllelePair& pair = offspring.alleles[k];
                const std::int32_t allele = first_allele ? pair.first : pair.second;
                LocusMask* row = rows.data() + k * words;
                if (carriers.is_index(k, allele)) {
                    std::copy_n(carriers.set_of(k, allele), words, row);
                } else if (allele != MISSING_ALLELE) {
                    // An uncoded value is compared as it stands.
                    for (std::size_t p = 0; p < n; ++p)
                        if (carries(data.clones[p].alleles[k], allele))
                            row[p / WORD_BITS] |= LocusMask{1} << (p % WORD_BITS);
                }
            }
            // Turn the rows of loci into one locus mask per parent.
            LocusMask* masks = (first_allele ? tables.first_shared_masks : tables.second_shared_masks).data() + o * n;
            for (std::size_t w = 0; w < words; ++w) {
                BitMatrix block{};
                for (std::size_t k = 0; k < loci; ++k) block[k] = rows[k * words + w];
                transpose_bits(block);
                std::copy_n(block.begin(), std::min(WORD_BITS, n - WORD_BITS * w), masks + WORD_BITS * w);
            }
        }
    });
}

void build_candidates(const GenotypeData& data, std::optional<int> sparse_limit, const OrderedRunSettings& run,
                      TrioTables& tables) {
    const std::size_t n = tables.clone_count;
    const LocusMask all_loci = data.locus_count == 64 ? ~LocusMask{0} : (LocusMask{1} << data.locus_count) - 1;
    const auto lacking = [&](std::size_t c) { return std::popcount(all_loci & ~tables.clones[c].present); };
    // The smallest limit that leaves at most one clone in 64 of those taking
    // part lacking more loci: the pairs of two such parents, which are tried
    // with every offspring, are then at most one in 4096 of all pairs.
    std::vector<std::size_t> lacking_count(WORD_BITS + 1, 0);
    std::size_t beyond = 0;
    for (std::size_t c = 0; c < n; ++c) {
        if (!tables.takes_part(c)) continue;
        ++lacking_count[static_cast<std::size_t>(lacking(c))];
        ++beyond;
    }
    tables.sparse_limit = 0;
    for (std::size_t limit = 0; limit <= WORD_BITS; ++limit) {
        beyond -= lacking_count[limit];
        tables.sparse_limit = static_cast<int>(limit);
        if (beyond <= n / 64) break;
    }
    if (sparse_limit) tables.sparse_limit = *sparse_limit;
    for (std::size_t c = 0; c < n; ++c) tables.clones[c].sparse = lacking(c) <= tables.sparse_limit;
    const int slack = tables.sparse_limit + tables.tolerance;
    tables.candidates.assign(n, {});
    const auto no_state = [] { return 0; };
    parallel_for<int>(n, run, no_state, [&](std::size_t x, int) {
        std::vector<std::uint32_t>& list = tables.candidates[x];
        list.clear();
        for (std::size_t o = 0; o < n; ++o)
            if (o != x && tables.takes_part(o) && std::popcount(tables.unshared(x, o)) <= slack)
                list.push_back(static_cast<std::uint32_t>(o));
    });
}

}  // namespace

OrderedRunSettings table_loop_settings(const OrderedRunSettings& run, std::size_t clone_count) {
    OrderedRunSettings loops = run;
    loops.failure = InjectedFailure::none;
    if (clone_count < TABLE_THREADS_FROM) loops.threads = 1;
    return loops;
}

TrioTables build_trio_tables(const GenotypeData& data, const TrioTableOptions& options, const OrderedRunSettings& run) {
    TrioTables tables;
    tables.clone_count = static_cast<std::size_t>(std::max(data.clone_count, 0));
    tables.tolerance = options.tolerance;
    tables.typed_only = options.typed_only;
    // A planted failure is meant for the search, not for these loops.
    const OrderedRunSettings loops = table_loop_settings(run, tables.clone_count);
    build_masks(data, loops, tables);
    build_candidates(data, options.sparse_limit, loops, tables);
    return tables;
}

void gather_candidates(const TrioTables& tables, std::size_t parent1, std::vector<CandidateMasks>& gathered) {
    gathered.clear();
    for (const std::size_t o : tables.candidates[parent1])
        gathered.push_back(
            {o, tables.unshared(parent1, o), tables.first_shared(o, parent1), tables.second_shared(o, parent1)});
}

std::vector<ParentStretch> parent_stretches(const TrioTables& tables) {
    // About 4096 offspring tried in a stretch: small enough to keep the
    // threads busy to the end and the held text short, large enough that
    // handing out the stretches costs little next to their work.
    constexpr std::size_t OFFSPRING_PER_STRETCH = 4096;
    std::vector<ParentStretch> stretches;
    const std::size_t n = tables.clone_count;
    for (std::size_t parent1 = 0; parent1 < n; ++parent1) {
        const std::size_t tried = tables.candidates[parent1].size() + 1;
        const std::size_t step = std::max<std::size_t>(1, OFFSPRING_PER_STRETCH / tried);
        for (std::size_t first = parent1 + 1; first < n; first += step)
            stretches.push_back({parent1, first, std::min(n, first + step)});
    }
    return stretches;
}

}  // namespace morvanti
