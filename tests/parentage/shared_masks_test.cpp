#include "parentage/shared_masks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>

#include "data/allele_coding.h"

namespace morvanti {
namespace {

constexpr std::int32_t M = MISSING_ALLELE;

LocusMask complete_in_both(const CloneRecord& a, const CloneRecord& b, std::size_t loci) {
    LocusMask complete = 0;
    for (std::size_t k = 0; k < loci; ++k)
        if (a.alleles[k].first != M && a.alleles[k].second != M && b.alleles[k].first != M && b.alleles[k].second != M)
            complete |= LocusMask{1} << k;
    return complete;
}

// Clones over `loci` loci with sizes from a few, missing alleles, other
// negative values and `strange` distinct negative values at locus 0.
std::unique_ptr<GenotypeData> random_data(std::mt19937& random, int loci, int clones, int strange) {
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = loci;
    data->clone_count = clones;
    for (std::size_t c = 0; c < static_cast<std::size_t>(clones); ++c) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(loci); ++k) {
            for (std::int32_t* allele : {&data->clones[c].alleles[k].first, &data->clones[c].alleles[k].second}) {
                const int roll = below(20);
                *allele = roll == 0 ? M : roll == 1 ? -5 - below(3) : 100 + 2 * below(5);
            }
        }
    }
    for (int s = 0; s < strange; ++s) data->clones[static_cast<std::size_t>(s % clones)].alleles[0].first = -10 - s;
    code_alleles(*data);
    return data;
}

// Every form gives the masks of the values, locus by locus, at the loci where
// both clones are complete: for every locus count up to the most, so that
// each word and chunk of codes is reached, partly and wholly filled.
TEST(SharedMasks, EveryFormGivesTheMasksOfTheValuesAtCompleteLoci) {
    std::mt19937 random(5);
    for (int loci = 0; loci <= MAX_LOCI; ++loci) {
        const auto data = random_data(random, loci, 40, 0);
        const auto codes = code_clone_alleles(*data);
        ASSERT_TRUE(codes.has_value());
        const std::size_t k = static_cast<std::size_t>(loci);
        for (std::size_t o = 0; o < 40; ++o) {
            for (std::size_t p = 0; p < 40; ++p) {
                const CloneRecord& a = data->clones[o];
                const CloneRecord& b = data->clones[p];
                const LocusMask complete = complete_in_both(a, b, k);
                const SharedMasks values = shared_by_values(a, b, k);
                const SharedMasks words = shared_by_words((*codes)[o], (*codes)[p], (k + 7) / 8);
                const SharedMasks vectors = shared_by_vectors((*codes)[o], (*codes)[p], (k + 15) / 16);
                ASSERT_EQ(words.first & complete, values.first & complete) << loci << " loci, " << o << " " << p;
                ASSERT_EQ(words.second & complete, values.second & complete) << loci << " loci, " << o << " " << p;
                ASSERT_EQ(vectors.first & complete, values.first & complete) << loci << " loci, " << o << " " << p;
                ASSERT_EQ(vectors.second & complete, values.second & complete) << loci << " loci, " << o << " " << p;
            }
        }
    }
}

// 256 values fit a byte; one more at a locus leaves only the values.
TEST(SharedMasks, ALocusOfMoreThan256ValuesHasNoCodes) {
    std::mt19937 random(9);
    // Sizes 100..108 are five indices; -5, -6 and -7 three other values.
    EXPECT_TRUE(code_clone_alleles(*random_data(random, 3, 300, 256 - 8)).has_value());
    EXPECT_FALSE(code_clone_alleles(*random_data(random, 3, 300, 256 - 7)).has_value());
}

}  // namespace
}  // namespace morvanti
