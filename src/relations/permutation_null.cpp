#include "relations/permutation_null.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <utility>

#include "parentage/ordered_writer.h"
#include "relations/pair_masks.h"
#include "relations/scoring.h"
#include "relations/trio_matches.h"

namespace morvanti {
namespace {

std::uint64_t splitmix64(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A draw in [0, n) without bias: values below 2^64 mod n are thrown back, so
// that every remainder is equally likely. The same on every standard library.
std::uint64_t bounded_draw(std::mt19937_64& random, std::uint64_t n) {
    const std::uint64_t threshold = (0 - n) % n;
    for (;;) {
        const std::uint64_t x = random();
        if (x >= threshold) return x % n;
    }
}

// NaN is weaker than any number, -infinity included.
bool weaker(double a, double b) { return a < b || (std::isnan(a) && !std::isnan(b)); }

// The listed lods sorted once; a null lod's position is the number of listed
// lods at or below it, so that a listed row is reached by the null items whose
// position is at least its own lod's position.
class LodPositions {
   public:
    explicit LodPositions(std::vector<double> lods) : sorted_(std::move(lods)) {
        std::sort(sorted_.begin(), sorted_.end(), weaker);
    }
    bool empty() const { return sorted_.empty(); }
    std::size_t size() const { return sorted_.size(); }
    std::size_t position(double lod) const {
        return static_cast<std::size_t>(std::upper_bound(sorted_.begin(), sorted_.end(), lod, weaker) -
                                        sorted_.begin());
    }

   private:
    std::vector<double> sorted_;
};

// Null items by position, over all runs; position 0 reaches no listed row and
// is not kept.
using Histogram = std::vector<std::int64_t>;

void add(Histogram& histogram, std::size_t position) {
    if (position > 0) ++histogram[position];
}

// The mean over the runs of the null items with at least each row's lod.
std::vector<double> at_least(const std::vector<double>& lods, const LodPositions& positions, const Histogram& histogram,
                             int runs) {
    std::vector<std::int64_t> from(histogram.size() + 1, 0);  // items at or beyond a position
    for (std::size_t p = histogram.size(); p-- > 0;) from[p] = from[p + 1] + histogram[p];
    std::vector<double> means;
    means.reserve(lods.size());
    for (const double lod : lods)
        means.push_back(static_cast<double>(from[positions.position(lod)]) / static_cast<double>(runs));
    return means;
}

struct Counts {
    std::int64_t exact = 0;
    std::int64_t near = 0;  // exact ones included
};

// Pairs of the shuffled whole collection that differ at no more than K of at
// least M compared loci, genotypes compared as unordered pairs.
Counts count_pairs(const GenotypeData& data, const RelationOptions& options) {
    const PairMasks masks(data);
    const int min_loci = std::max(options.min_loci, 1);
    std::vector<Counts> rows(static_cast<std::size_t>(std::max(data.clone_count, 0)));
    const auto row_buffer = [] { return std::vector<PairMasks::RowEntry>(); };
    parallel_for<std::vector<PairMasks::RowEntry>>(
        rows.size(), relation_run_settings(options), row_buffer,
        [&](std::size_t at, std::vector<PairMasks::RowEntry>& row) {
            const int a = static_cast<int>(at);
            masks.fill_row(a, PairRelation::same_genotype, options.mismatches, row);
            Counts counts;
            for (const PairMasks::RowEntry& entry : row) {
                const LocusMask compared = masks.present(a) & masks.present(entry.clone);
                const LocusMask differing = compared & ~entry.loci;
                if (more_loci_than(differing, options.mismatches)) continue;
                if (std::popcount(compared) < min_loci) continue;
                ++counts.near;
                if (differing == 0) ++counts.exact;
            }
            rows[at] = counts;
        });
    Counts total;
    for (const Counts& row : rows) {
        total.exact += row.exact;
        total.near += row.near;
    }
    return total;
}

// Duos of the shuffled folded collection, their lods added to the histogram.
Counts count_duos(const GenotypeData& data, const FrequencyTable& frequencies, double error_rate,
                  const RelationOptions& options, const LodPositions& positions, Histogram& histogram) {
    const PairMasks masks(data);
    const int min_loci = std::max(options.min_loci, 1);
    const std::size_t n = static_cast<std::size_t>(std::max(data.clone_count, 0));
    std::vector<Counts> rows(n);
    // A row may run twice (after an allocation failure): it writes only its
    // own counts and positions, which are added up afterwards.
    std::vector<std::vector<std::uint32_t>> reached(n);
    const auto row_buffer = [] { return std::vector<PairMasks::RowEntry>(); };
    parallel_for<std::vector<PairMasks::RowEntry>>(
        n, relation_run_settings(options), row_buffer, [&](std::size_t at, std::vector<PairMasks::RowEntry>& row) {
            const int a = static_cast<int>(at);
            reached[at].clear();
            masks.fill_row(a, PairRelation::shared_allele, options.mismatches, row);
            const CloneRecord& first = data.clones[at];
            Counts counts;
            for (const PairMasks::RowEntry& entry : row) {
                const LocusMask compared = masks.present(a) & masks.present(entry.clone);
                const LocusMask failing = compared & ~entry.loci;
                if (more_loci_than(failing, options.mismatches)) continue;
                if (std::popcount(compared) < min_loci) continue;
                ++counts.near;
                if (failing == 0) ++counts.exact;
                if (positions.empty()) continue;
                const CloneRecord& second = data.clones[static_cast<std::size_t>(entry.clone)];
                const double lod = score_pair(frequencies, error_rate, first, second, compared).lod_parent_offspring;
                const std::size_t position = positions.position(lod);
                if (position > 0) reached[at].push_back(static_cast<std::uint32_t>(position));
            }
            rows[at] = counts;
        });
    Counts total;
    for (std::size_t at = 0; at < n; ++at) {
        total.exact += rows[at].exact;
        total.near += rows[at].near;
        for (const std::uint32_t position : reached[at]) add(histogram, position);
    }
    return total;
}

// Trios of the shuffled folded collection, their lods added to the histogram.
// The search hands the matches on as it finds them; their lods are worked out
// in blocks on the threads.
Counts count_trios(const GenotypeData& data, const FrequencyTable& frequencies, double error_rate,
                   const RelationOptions& options, const LodPositions& positions, Histogram& histogram) {
    RelationOptions search = options;
    search.min_loci = std::max(options.min_loci, 1);
    constexpr std::size_t BLOCK = std::size_t{1} << 14;
    std::vector<TrioMatch> block;
    std::vector<std::size_t> block_positions;
    const auto score_block = [&] {
        block_positions.assign(block.size(), 0);
        const auto no_state = [] { return 0; };
        parallel_for<int>(block.size(), relation_run_settings(options), no_state, [&](std::size_t at, int) {
            const TrioMatch& match = block[at];
            const auto clone = [&](int c) -> const CloneRecord& { return data.clones[static_cast<std::size_t>(c)]; };
            block_positions[at] =
                positions.position(trio_lod(frequencies, error_rate, clone(match.parent1), clone(match.parent2),
                                            clone(match.offspring), match.compared));
        });
        for (const std::size_t position : block_positions) add(histogram, position);
        block.clear();
    };
    Counts counts;
    // Only counted: the order of the search is enough.
    visit_trio_matches_unordered(data, search, [&](const TrioMatch& match) {
        ++counts.near;
        if (match.failing == 0) ++counts.exact;
        if (positions.empty()) return;
        block.push_back(match);
        if (block.size() == BLOCK) score_block();
    });
    if (!block.empty()) score_block();
    return counts;
}

// Mean and standard error of the counts of the runs; the 5% and 95% points
// (linear between the order statistics) with at least 100 runs.
NullCount summarise(std::vector<std::int64_t> counts) {
    NullCount summary;
    const std::size_t runs = counts.size();
    if (runs == 0) return summary;
    std::int64_t sum = 0;
    for (const std::int64_t count : counts) sum += count;
    summary.mean = static_cast<double>(sum) / static_cast<double>(runs);
    if (runs > 1) {
        double squares = 0;
        for (const std::int64_t count : counts) {
            const double deviation = static_cast<double>(count) - summary.mean;
            squares += deviation * deviation;
        }
        summary.standard_error = std::sqrt(squares / static_cast<double>(runs - 1) / static_cast<double>(runs));
    }
    if (runs >= 100) {
        std::sort(counts.begin(), counts.end());
        const auto point = [&](double p) {
            const double h = p * static_cast<double>(runs - 1);
            const auto below = static_cast<std::size_t>(std::floor(h));
            const std::size_t above = std::min(below + 1, runs - 1);
            const double lower = static_cast<double>(counts[below]);
            return lower + (h - static_cast<double>(below)) * (static_cast<double>(counts[above]) - lower);
        };
        summary.low = point(0.05);
        summary.high = point(0.95);
    }
    return summary;
}

}  // namespace

void shuffle_genotypes(GenotypeData& data, std::mt19937_64& random) {
    std::vector<std::size_t> typed;
    for (int k = 0; k < data.locus_count; ++k) {
        const auto locus = static_cast<std::size_t>(k);
        typed.clear();
        for (std::size_t c = 0; c < static_cast<std::size_t>(std::max(data.clone_count, 0)); ++c) {
            const AllelePair& pair = data.clones[c].alleles[locus];
            if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE) typed.push_back(c);
        }
        // Fisher-Yates over the typed clones of the locus.
        for (std::size_t i = typed.size(); i > 1; --i) {
            const auto j = static_cast<std::size_t>(bounded_draw(random, i));
            std::swap(data.clones[typed[i - 1]].alleles[locus], data.clones[typed[j]].alleles[locus]);
        }
    }
}

PermutationNull permutation_null(const GenotypeData& whole, const GenotypeData& folded,
                                 const FrequencyTable& frequencies, const RelationOptions& options,
                                 const NullSettings& settings, const std::vector<double>& duo_lods,
                                 const std::vector<double>& trio_lods) {
    PermutationNull result;
    const int runs = std::max(settings.permutations, 0);
    result.permutations = runs;
    if (runs == 0) return result;

    const LodPositions duo_positions(duo_lods);
    const LodPositions trio_positions(trio_lods);
    Histogram duo_histogram(duo_positions.size() + 1, 0);
    Histogram trio_histogram(trio_positions.size() + 1, 0);
    std::array<std::vector<std::int64_t>, 6> counts;
    for (std::vector<std::int64_t>& list : counts) list.reserve(static_cast<std::size_t>(runs));

    auto shuffled_whole = std::make_unique<GenotypeData>();
    auto shuffled_folded = std::make_unique<GenotypeData>();
    for (int r = 0; r < runs; ++r) {
        std::mt19937_64 random(splitmix64(splitmix64(settings.seed) + static_cast<std::uint64_t>(r)));
        *shuffled_whole = whole;
        *shuffled_folded = folded;
        shuffle_genotypes(*shuffled_whole, random);
        shuffle_genotypes(*shuffled_folded, random);
        const Counts pairs = count_pairs(*shuffled_whole, options);
        const Counts duos =
            count_duos(*shuffled_folded, frequencies, settings.error_rate, options, duo_positions, duo_histogram);
        const Counts trios =
            count_trios(*shuffled_folded, frequencies, settings.error_rate, options, trio_positions, trio_histogram);
        counts[0].push_back(pairs.exact);
        counts[1].push_back(pairs.near);
        counts[2].push_back(duos.exact);
        counts[3].push_back(duos.near);
        counts[4].push_back(trios.exact);
        counts[5].push_back(trios.near);
    }
    result.pairs_exact = summarise(counts[0]);
    result.pairs_near = summarise(counts[1]);
    result.duos_exact = summarise(counts[2]);
    result.duos_near = summarise(counts[3]);
    result.trios_exact = summarise(counts[4]);
    result.trios_near = summarise(counts[5]);
    result.duo_at_least = at_least(duo_lods, duo_positions, duo_histogram, runs);
    result.trio_at_least = at_least(trio_lods, trio_positions, trio_histogram, runs);
    return result;
}

}  // namespace morvanti
