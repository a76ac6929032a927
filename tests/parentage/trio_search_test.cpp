#include "parentage/trio_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "data/allele_coding.h"
#include "reference_search.h"
#include "stats/allele_frequencies.h"
#include "support/run_program.h"

namespace morvanti {
namespace {

using testing::read_file;
using testing::ScratchDir;

constexpr std::int32_t M = MISSING_ALLELE;

CloneRecord clone(std::initializer_list<AllelePair> pairs) {
    CloneRecord c;
    std::size_t k = 0;
    for (const AllelePair& pair : pairs) c.alleles[k++] = pair;
    return c;
}

struct CompatibilityCase {
    const char* what;
    AllelePair offspring, parent1, parent2;
    bool compatible;
};

const CompatibilityCase compatibility_cases[] = {
    {"one allele from each parent", {102, 104}, {104, 110}, {98, 102}, true},
    {"offspring alleles turned", {104, 102}, {104, 110}, {98, 102}, true},
    {"parent (1) alleles turned", {102, 104}, {110, 104}, {98, 102}, true},
    {"parent (2) alleles turned", {102, 104}, {104, 110}, {102, 98}, true},
    {"parents exchanged", {102, 104}, {98, 102}, {104, 110}, true},
    {"both alleles only in parent (1)", {102, 104}, {102, 104}, {98, 110}, false},
    {"an allele in neither parent", {102, 106}, {104, 110}, {98, 102}, false},
    {"homozygous offspring, both parents carry it", {104, 104}, {104, 110}, {98, 104}, true},
    {"homozygous offspring, one parent lacks it", {104, 104}, {104, 104}, {98, 102}, false},
    {"offspring lacks an allele", {102, M}, {110, 120}, {130, 140}, true},
    {"parent (1) lacks an allele", {102, 104}, {M, 110}, {130, 140}, true},
    {"parent (2) lacks an allele", {102, 104}, {110, 120}, {130, M}, true},
    {"other negative values are compared as alleles", {-5, 104}, {-5, 110}, {98, 104}, true},
    {"other negative value without a match excludes", {-5, 104}, {-6, 110}, {98, 104}, false},
};

TEST(TrioCompatible, OffspringNeedsOneAlleleOfEachParent) {
    for (const CompatibilityCase& c : compatibility_cases)
        EXPECT_EQ(trio_compatible(clone({c.parent1}), clone({c.parent2}), clone({c.offspring}), 1), c.compatible)
            << c.what;
}

TEST(TrioCompatible, OneExcludingLocusIsEnoughAndPairsBeyondTheLociAreNotLooked) {
    const CloneRecord p1 = clone({{1, 2}, {5, 6}, {7, 7}});
    const CloneRecord p2 = clone({{3, 4}, {8, 9}, {8, 8}});
    const CloneRecord kid = clone({{1, 3}, {5, 9}, {1, 1}});
    EXPECT_TRUE(trio_compatible(p1, p2, kid, 2));
    EXPECT_FALSE(trio_compatible(p1, p2, kid, 3));
    EXPECT_TRUE(trio_compatible(p1, p2, kid, 0));
    EXPECT_FALSE(trio_compatible(p1, p2, clone({{1, 3}, {5, 5}}), 2));
}

// Runs a search and gives the texts of the parents and likelihood files.
template <typename Search>
std::pair<std::string, std::string> search_texts(const GenotypeData& data, Search search) {
    ScratchDir dir;
    OutputFile parents;
    OutputFile likelihoods;
    EXPECT_TRUE(parents.create((dir.path() / "x.par").string()));
    EXPECT_TRUE(likelihoods.create((dir.path() / "x.lik").string()));
    search(data, parents, likelihoods);
    EXPECT_TRUE(parents.close());
    EXPECT_TRUE(likelihoods.close());
    return {read_file(dir.path() / "x.par"), read_file(dir.path() / "x.lik")};
}

std::pair<std::string, std::string> search_texts(const GenotypeData& data) {
    return search_texts(data, [](const GenotypeData& d, OutputFile& p, OutputFile& l) { search_trios(d, p, l); });
}

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string numbered(std::string prefix, int n) { return prefix.append(std::to_string(n)); }

// Clones with raw allele sizes at one or more loci, coded and counted the way
// a run does it.
std::unique_ptr<GenotypeData> data_set(int locus_count,
                                       std::initializer_list<std::pair<std::string, std::vector<AllelePair>>> clones) {
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = locus_count;
    for (int k = 0; k < locus_count; ++k) data->loci[static_cast<std::size_t>(k)].name = numbered("L", k + 1);
    for (const auto& [name, pairs] : clones) {
        CloneRecord& c = data->clones[static_cast<std::size_t>(data->clone_count)];
        c.name = name;
        c.number = ++data->clone_count;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            c.alleles[k] = pairs[k];
            if (pairs[k].first > 0 || pairs[k].second > 0) ++c.typed_loci;
        }
    }
    code_alleles(*data);
    count_allele_copies(*data);
    for (int k = 0; k < locus_count; ++k) store_allele_frequencies(*data, k);
    return data;
}

TEST(TrioSearch, EachCloneCanBeTheOffspringOfTheOtherTwo) {
    const auto data = data_set(1, {{"A", {{1, 2}}}, {"B", {{1, 3}}}, {"C", {{2, 3}}}});
    const auto [parents, likelihoods] = search_texts(*data);
    EXPECT_EQ(parents, " C = A x B (3 = 1 x 2)\n B = A x C (2 = 1 x 3)\n A = B x C (1 = 2 x 3)\n");
    EXPECT_EQ(count_of(likelihoods, "\nC  = A x B \n"), 1);
    EXPECT_LT(likelihoods.find("\nC  = A x B \n"), likelihoods.find("\nB  = A x C \n"));
    EXPECT_LT(likelihoods.find("\nB  = A x C \n"), likelihoods.find("\nA  = B x C \n"));
    EXPECT_EQ(count_of(likelihoods, "Combined over all loci\n"), 3);
}

TEST(TrioSearch, IdenticalParentsGetABlockButNoLine) {
    const auto data = data_set(1, {{"P", {{1, 2}}}, {"Q", {{1, 2}}}, {"K", {{1, 1}}}});
    const auto [parents, likelihoods] = search_texts(*data);
    EXPECT_EQ(parents, "");
    EXPECT_EQ(count_of(likelihoods, "\nK  = P x Q \n"), 1);
    // P x K and Q x K could be the parents of Q and of P, which they copy.
    EXPECT_EQ(count_of(likelihoods, "Combined over all loci\n"), 3);
}

TEST(TrioSearch, ClonesWithoutAComparableLocusAreNotListed) {
    // K shares no fully typed locus with P, so their score is -1.
    const auto data = data_set(2, {{"P", {{1, 2}, {M, 5}}}, {"Q", {{3, 4}, {5, 6}}}, {"K", {{1, M}, {5, 6}}}});
    const auto [parents, likelihoods] = search_texts(*data);
    EXPECT_EQ(parents, "");
    EXPECT_EQ(count_of(likelihoods, "\nK  = P x Q \n"), 1);
}

TEST(TrioSearch, FewerThanThreeClonesWriteNothing) {
    const auto data = data_set(1, {{"A", {{1, 2}}}, {"B", {{1, 2}}}});
    const auto [parents, likelihoods] = search_texts(*data);
    EXPECT_EQ(parents, "");
    EXPECT_EQ(likelihoods, "");
}

// The shape of a random data set for comparing the search with its plain form.
struct Shape {
    const char* what;
    int seeds;
    int min_loci;
    int max_loci;  // locus_count is below this
    int min_clones;
    int more_clones;  // clone_count is min_clones plus less than this
    int sizes;        // distinct allele sizes at a locus
    int extra_pairs;  // allele pairs beyond the header's loci
    int gappy;        // one clone in this many lacks most of its alleles
};

// A random data set with few alleles per locus, so that many trios pass the
// exclusion test, and with missing alleles, uncoded negative values, untyped
// clones and copies of earlier clones among them.
std::unique_ptr<GenotypeData> random_data_set(std::uint32_t seed, const Shape& shape) {
    std::mt19937 random(seed);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
    auto data = std::make_unique<GenotypeData>();
    data->locus_count = shape.min_loci + below(shape.max_loci - shape.min_loci);
    data->clone_count = shape.min_clones + below(shape.more_clones);
    for (int k = 0; k < data->locus_count; ++k) data->loci[static_cast<std::size_t>(k)].name = numbered("Loc", k);
    const int pairs = std::max(data->locus_count + shape.extra_pairs, 1);
    for (int i = 0; i < data->clone_count; ++i) {
        CloneRecord& c = data->clones[static_cast<std::size_t>(i)];
        c.name = numbered("C", i);
        c.number = 100 + i;
        const int kind = below(10);
        const bool gappy = below(shape.gappy) == 0;
        if (kind == 0 && i > 0) {
            c.alleles = data->clones[static_cast<std::size_t>(below(i))].alleles;
        } else if (kind != 1) {
            for (int k = 0; k < pairs; ++k) {
                for (std::int32_t* allele :
                     {&c.alleles[static_cast<std::size_t>(k)].first, &c.alleles[static_cast<std::size_t>(k)].second}) {
                    const int roll = below(20);
                    *allele = (roll == 0 || (gappy && roll < 15)) ? M
                              : roll == 1                         ? -5 - below(2)
                                                                  : 100 + 2 * below(shape.sizes);
                }
            }
        }
        for (int k = 0; k < pairs; ++k) {
            const AllelePair& pair = c.alleles[static_cast<std::size_t>(k)];
            if (pair.first > 0 || pair.second > 0) ++c.typed_loci;
        }
    }
    code_alleles(*data);
    count_allele_copies(*data);
    for (int k = 0; k < data->locus_count; ++k) store_allele_frequencies(*data, k);
    return data;
}

TEST(TrioSearch, AgreesWithThePlainSearchOnRandomData) {
    const Shape shapes[] = {
        {"small data sets", 40, 0, 5, 3, 30, 3, 0, 8},
        {"extra pairs beyond the loci", 10, 0, 4, 3, 30, 3, 2, 8},
        // Enough clones for several threads and several words of clones,
        // with clones that lack most alleles at many loci.
        {"larger data sets", 2, 6, 12, 64, 32, 8, 1, 16},
        {"many distinct sizes", 1, 8, 12, 120, 40, 30, 0, 40},
        // Without loci every trio of typed clones passes, so the likelihood
        // text of a stretch of the loops outgrows what is held in memory.
        {"no loci at all", 1, 0, 1, 66, 1, 3, 3, 8},
    };
    for (const Shape& shape : shapes) {
        int blocks = 0;
        int lines = 0;
        for (std::uint32_t seed = 1; seed <= static_cast<std::uint32_t>(shape.seeds); ++seed) {
            const auto data = random_data_set(seed, shape);
            const auto expected = search_texts(
                *data, [](const GenotypeData& d, OutputFile& p, OutputFile& l) { reference::search_trios(d, p, l); });
            const auto actual = search_texts(*data);
            ASSERT_EQ(actual.first, expected.first) << shape.what << ": parents file, seed " << seed;
            ASSERT_EQ(actual.second, expected.second) << shape.what << ": likelihood file, seed " << seed;
            blocks += count_of(expected.second, "Combined over all loci\n");
            lines += count_of(expected.first, "\n");
        }
        // The data sets must reach every step of a trio.
        EXPECT_GT(blocks, lines) << shape.what;
        EXPECT_GT(lines, 0) << shape.what;
    }
}

}  // namespace
}  // namespace morvanti
