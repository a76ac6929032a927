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
#include "relations/relation_options.h"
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
        if (data->clones.size() <= static_cast<std::size_t>(data->clone_count)) data->clones.emplace_back();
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

// A collection of `clones` clones at `loci` loci, shaped like real ones: from
// 2 to 60 sizes per locus with skewed frequencies (so that many values are
// carried by a handful of clones only), missing alleles, other negative
// values that each clone has to itself, clones copied with a change here and
// there, and offspring of two earlier clones.
inline std::unique_ptr<GenotypeData> collection_data(std::mt19937& random, int clones, int loci) {
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<std::discrete_distribution<int>> size_of(static_cast<std::size_t>(loci));
    for (auto& sizes : size_of) {
        const int count = std::vector<int>{2, 6, 25, 60}[std::uniform_int_distribution<std::size_t>(0, 3)(random)];
        std::vector<double> weights;
        for (int s = 0; s < count; ++s) weights.push_back(1.0 / (1 + s));
        sizes = std::discrete_distribution<int>(weights.begin(), weights.end());
    }
    std::vector<std::vector<AllelePair>> genotypes;
    const auto pick = [&] {
        return genotypes[std::uniform_int_distribution<std::size_t>(0, genotypes.size() - 1)(random)];
    };
    for (int c = 0; c < clones; ++c) {
        const int kind = genotypes.size() < 2 ? 99 : percent(random);
        std::vector<AllelePair> pairs(static_cast<std::size_t>(loci));
        if (kind < 15) {
            pairs = pick();
        } else if (kind < 30) {
            const std::vector<AllelePair> x = pick();
            const std::vector<AllelePair> y = pick();
            for (std::size_t k = 0; k < pairs.size(); ++k) {
                pairs[k].first = percent(random) < 50 ? x[k].first : x[k].second;
                pairs[k].second = percent(random) < 50 ? y[k].first : y[k].second;
            }
        } else {
            for (std::size_t k = 0; k < pairs.size(); ++k)
                pairs[k] = {100 + 2 * size_of[k](random), 100 + 2 * size_of[k](random)};
        }
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            for (std::int32_t* allele : {&pairs[k].first, &pairs[k].second}) {
                const int roll = percent(random);
                if (roll < 3)
                    *allele = M;
                else if (roll < 5)
                    *allele = -2 - 2 * c - (allele == &pairs[k].first ? 0 : 1);
                else if (roll < 8 && kind < 30)
                    *allele = 100 + 2 * size_of[k](random);  // a copy or an offspring with a change
            }
        }
        genotypes.push_back(pairs);
    }
    return coded_data(loci, genotypes);
}

// The largest collection of the searches' tests, three times morvanti's
// limit.
constexpr int COLLECTION_CLONES = 3 * MAX_CLONES;

// One collection of the differential tests and the options to search it with.
struct CollectionCase {
    int clones = 0;
    int loci = 0;
    RelationOptions options;
};

// A dozen loci at most keep the straightforward loops quick; with many
// failures allowed nearly every pair is listed, so those collections are
// smaller. The clone counts span many 64-clone words and a last word part
// filled.
inline const CollectionCase COLLECTION_CASES[] = {
    {COLLECTION_CLONES, 10, {1, 5, 4}},
    {COLLECTION_CLONES, 12, {2, 6, 3}},
    {COLLECTION_CLONES - 37, 8, {0, 0, 2}},
    {505, 5, {3, 1, 1}},
    {500, 8, {5, 4, 3}},
    {251, 9, {8, 0, 2}},  // beyond the counts the masks tell apart
};

inline std::string describe(const CollectionCase& test) {
    return std::to_string(test.clones) + " clones x " + std::to_string(test.loci) + " loci, K " +
           std::to_string(test.options.mismatches) + ", M " + std::to_string(test.options.min_loci) + ", " +
           std::to_string(test.options.threads) + " threads";
}

}  // namespace morvanti::testing
