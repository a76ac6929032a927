/*
 * Builds a random collection in three passes: founders and offspring are drawn as 0-based allele
 * numbers, sib pairs are derived from the recorded parents, and the genotypes are then copied into
 * a GenotypeData with errors and gaps added. The relation lists hold clone positions and follow
 * the true pedigree, whatever the errors do. One generator feeds every draw, so adding, dropping
 * or reordering a draw changes the collection a seed gives.
 */
#include "support/simulated_collection.h"

#include <random>

#include "data/allele_coding.h"
#include "data/read_limits.h"
#include "stats/allele_frequencies.h"

namespace morvanti::testing {
namespace {

// A uniform draw in [0, 1) from the generator's bits, the same on every host.
double uniform(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

// Gives 0 to count - 1: with count 2, a draw of 0.75 becomes 1.5 and is cut to 1.
int pick(std::mt19937_64& random, int count) { return static_cast<int>(uniform(random) * count); }

// Scales the draw by the last running sum, so the weights need not add up to 1, but there must be
// at least one. With sums 1, 1.5 and 1.83, a draw of 0.6 gives 1.1 and picks allele 1.
int draw_allele(std::mt19937_64& random, const std::vector<double>& cumulative) {
    const double u = uniform(random) * cumulative.back();
    for (std::size_t a = 0; a < cumulative.size(); ++a)
        if (u < cumulative[a]) return static_cast<int>(a);
    return static_cast<int>(cumulative.size()) - 1;
}

}  // namespace

SimulatedCollection simulate_collection(const SimulationSettings& settings, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<double> cumulative;
    double sum = 0;
    for (int a = 0; a < settings.alleles; ++a) cumulative.push_back(sum += 1.0 / (a + 1));
    const auto random_genotype = [&] {
        // Braces evaluate left to right, which fixes the order of the two draws.
        return std::array<int, 2>{draw_allele(random, cumulative), draw_allele(random, cumulative)};
    };

    // Genotypes as allele numbers (0-based), per clone and locus.
    std::vector<std::vector<std::array<int, 2>>> genotypes;
    for (int c = 0; c < settings.founders; ++c) {
        genotypes.emplace_back();
        for (int k = 0; k < settings.loci; ++k) genotypes.back().push_back(random_genotype());
    }
    SimulatedCollection result;
    // Founders carry -1 for both parents, which keeps them out of the sib search below.
    std::vector<std::array<int, 2>> parents_of(static_cast<std::size_t>(settings.founders), {-1, -1});
    for (int f = 0; f < settings.families && settings.founders >= 2; ++f) {
        const int x = pick(random, settings.founders);
        int y = pick(random, settings.founders - 1);
        // Skips over x so the parents differ: with 5 founders and x = 2, draws 0 to 3 become 0, 1,
        // 3 and 4.
        if (y >= x) ++y;
        for (int s = 0; s < settings.offspring_per_family; ++s) {
            const int o = static_cast<int>(genotypes.size());
            genotypes.emplace_back();
            for (int k = 0; k < settings.loci; ++k) {
                // Taken after the offspring's row is appended, since growing the outer vector
                // could invalidate these references.
                const auto& gx = genotypes[static_cast<std::size_t>(x)][static_cast<std::size_t>(k)];
                const auto& gy = genotypes[static_cast<std::size_t>(y)][static_cast<std::size_t>(k)];
                genotypes.back().push_back({gx[static_cast<std::size_t>(pick(random, 2))],
                                            gy[static_cast<std::size_t>(pick(random, 2))]});
            }
            result.trios.push_back({std::min(x, y), std::max(x, y), o});
            result.parent_offspring.emplace_back(x, o);
            result.parent_offspring.emplace_back(y, o);
            parents_of.push_back({x, y});
        }
    }
    for (std::size_t a = 0; a < parents_of.size(); ++a) {
        for (std::size_t b = a + 1; b < parents_of.size(); ++b) {
            if (parents_of[a][0] < 0 || parents_of[b][0] < 0) continue;
            int shared = 0;
            for (const int pa : parents_of[a])
                for (const int pb : parents_of[b]) shared += pa == pb ? 1 : 0;
            // Parents {3, 7} and {7, 3} share two even when they come from separate families; {3,
            // 7} and {7, 9} share one.
            if (shared == 2) result.full_sibs.emplace_back(static_cast<int>(a), static_cast<int>(b));
            if (shared == 1) result.half_sibs.emplace_back(static_cast<int>(a), static_cast<int>(b));
        }
    }

    auto data = std::make_unique<GenotypeData>();
    data->locus_count = settings.loci;
    for (int k = 0; k < settings.loci; ++k) data->loci[static_cast<std::size_t>(k)].name = "L" + std::to_string(k + 1);
    if (data->clones.size() < genotypes.size()) data->clones.resize(genotypes.size());
    for (std::size_t c = 0; c < genotypes.size(); ++c) {
        CloneRecord& clone = data->clones[c];
        clone.name = "S" + std::to_string(c + 1);
        clone.number = static_cast<std::int32_t>(c + 1);
        for (int k = 0; k < settings.loci; ++k) {
            auto g = genotypes[c][static_cast<std::size_t>(k)];
            // Changes only the copy `g`, after all inheritance is settled, so a mistyped parent
            // does not alter its offspring.
            if (uniform(random) < settings.error_rate) g = random_genotype();
            if (g[0] > g[1]) std::swap(g[0], g[1]);
            AllelePair& pair = clone.alleles[static_cast<std::size_t>(k)];
            if (uniform(random) < settings.missing) {
                pair = {MISSING_ALLELE, MISSING_ALLELE};
                clone.incomplete = 1;
            } else {
                pair = {100 + 2 * g[0], 100 + 2 * g[1]};
                ++clone.typed_loci;
            }
        }
        if (clone.incomplete == 1) clone.name += '*';
    }
    data->clone_count = static_cast<std::int32_t>(genotypes.size());
    // The pairs hold sizes up to here; counting and frequencies need the coded alleles, so this
    // order matters.
    code_alleles(*data, REPORT_LIMITS);
    count_allele_copies(*data);
    for (int k = 0; k < settings.loci; ++k) store_allele_frequencies(*data, k);
    result.data = std::move(data);
    return result;
}

}  // namespace morvanti::testing
