#pragma once

// Data sets for the near searches: clones given by allele sizes, then coded
// and counted as a run leaves them before the searches.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/allele_coding.h"
#include "data/genotype_data.h"
#include "stats/allele_frequencies.h"

namespace morvanti::testing {

constexpr std::int32_t M = MISSING_ALLELE;

// Each clone a list of pairs by locus; pairs beyond `loci` are extra pairs of
// the line. typed_loci is counted as the reader counts it.
inline std::unique_ptr<GenotypeData> coded_data(int loci, const std::vector<std::vector<AllelePair>>& clones) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = loci;
    for (int k = 0; k < loci; ++k) data->loci[static_cast<std::size_t>(k)].name = "L" + std::to_string(k + 1);
    for (const std::vector<AllelePair>& pairs : clones) {
        CloneRecord& clone = data->clones[static_cast<std::size_t>(data->clone_count++)];
        clone.name = "C" + std::to_string(data->clone_count);
        clone.number = data->clone_count;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            clone.alleles[k] = pairs[k];
            if (pairs[k].first > 0 || pairs[k].second > 0) ++clone.typed_loci;
        }
    }
    code_alleles(*data);
    count_allele_copies(*data);
    for (int k = 0; k < loci; ++k) store_allele_frequencies(*data, k);
    return data;
}

// A random data set: few sizes so that matches are common, missing alleles,
// other negative values, some clones copied with a change or two, and extra
// pairs beyond the loci. Up to `max_clones` clones.
inline std::unique_ptr<GenotypeData> random_data(std::mt19937& random, int max_clones = 36) {
    std::uniform_int_distribution<int> clone_count(0, max_clones);
    std::uniform_int_distribution<int> locus_count(1, 9);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> size(0, 4);
    const int loci = locus_count(random);
    const int n = clone_count(random);
    const auto allele = [&]() -> std::int32_t {
        const int roll = percent(random);
        if (roll < 8) return M;
        if (roll < 12) return roll < 10 ? -5 : -7;
        return 100 + 2 * size(random);
    };
    std::vector<std::vector<AllelePair>> clones;
    for (int c = 0; c < n; ++c) {
        std::vector<AllelePair> pairs;
        if (!clones.empty() && percent(random) < 30) {
            // A copy of an earlier clone, alleles turned or changed here and there.
            pairs = clones[std::uniform_int_distribution<std::size_t>(0, clones.size() - 1)(random)];
            for (AllelePair& pair : pairs) {
                const int roll = percent(random);
                if (roll < 10)
                    std::swap(pair.first, pair.second);
                else if (roll < 18)
                    pair.first = allele();
            }
        } else {
            for (int k = 0; k < loci; ++k) pairs.push_back({allele(), allele()});
            if (percent(random) < 15) pairs.push_back({allele(), allele()});
        }
        clones.push_back(pairs);
    }
    return coded_data(loci, clones);
}

}  // namespace morvanti::testing
