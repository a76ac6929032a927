#pragma once

// Seeded simulations of collections whose relations are known: unrelated
// founders in Hardy-Weinberg proportions and families of offspring of two of
// them, with genotypes missing and mistyped at random. The statistical
// figures of the report are checked against them.
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "data/genotype_data.h"

namespace morvanti::testing {

struct SimulationSettings {
    int founders = 200;  // unrelated clones
    int loci = 12;
    int alleles = 8;  // per locus, with frequencies proportional to 1, 1/2, 1/3, ...
    int families = 0;              // each of two distinct founders, drawn at random
    int offspring_per_family = 2;  // full sibs of each family
    double missing = 0.0;          // chance that a clone's genotype at a locus is missing (both fields)
    double error_rate = 0.0;       // chance that a genotype is replaced by a random one of the population
};

struct SimulatedCollection {
    std::unique_ptr<GenotypeData> data;  // founders first, then the offspring; coded, frequencies stored
    std::vector<std::array<int, 3>> trios;            // (parent, parent, offspring), positions
    std::vector<std::pair<int, int>> parent_offspring;  // (parent, offspring)
    std::vector<std::pair<int, int>> full_sibs;         // (earlier, later)
    std::vector<std::pair<int, int>> half_sibs;         // (earlier, later): one parent in common
};

// Sizes are 100 + 2 x allele. The same seed gives the same collection.
SimulatedCollection simulate_collection(const SimulationSettings& settings, std::uint64_t seed);

}  // namespace morvanti::testing
