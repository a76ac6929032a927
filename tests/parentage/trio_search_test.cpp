#include "parentage/trio_search.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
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

std::pair<std::string, std::string> reference_texts(const GenotypeData& data) {
    return search_texts(data,
                        [](const GenotypeData& d, OutputFile& p, OutputFile& l) { reference::search_trios(d, p, l); });
}

std::pair<std::string, std::string> texts_with(const GenotypeData& data, const OrderedRunSettings& settings) {
    return search_texts(data,
                        [&](const GenotypeData& d, OutputFile& p, OutputFile& l) { search_trios(d, p, l, settings); });
}

enum class Outcome { same_files, out_of_memory, error };

const char* name_of(Outcome outcome) {
    return outcome == Outcome::same_files ? "same files" : outcome == Outcome::out_of_memory ? "bad_alloc" : "error";
}

// Runs the search and tells how it ended: with the files of the plain search,
// or with which failure.
Outcome outcome_of(const GenotypeData& data, const OrderedRunSettings& settings,
                   const std::pair<std::string, std::string>& expected) {
    try {
        const auto actual = texts_with(data, settings);
        EXPECT_EQ(actual.first, expected.first) << "parents file";
        EXPECT_EQ(actual.second, expected.second) << "likelihood file";
        return Outcome::same_files;
    } catch (const std::bad_alloc&) {
        return Outcome::out_of_memory;
    } catch (const InjectedError&) {
        return Outcome::error;
    }
}

TEST(SearchSettings, EveryThreadCountHeldLimitAndPlantedFailureGivesThePlainFilesOrTheFailure) {
    // Enough clones for many stretches and several words of clones; without
    // loci every trio passes and a stretch holds more than the tiny limit.
    const auto with_loci = random_data_set(3, {"with loci", 1, 6, 7, 40, 1, 4, 1, 16});
    const auto without_loci = random_data_set(5, {"without loci", 1, 0, 1, 24, 1, 3, 2, 8});
    for (const GenotypeData* data : {with_loci.get(), without_loci.get()}) {
        const auto expected = reference_texts(*data);
        ASSERT_GT(count_of(expected.second, "Combined over all loci\n"), 300);
        for (const int threads : {1, 2, 3, 8}) {
            for (const std::size_t held_limit : {std::size_t{1}, OrderedRunSettings::DEFAULT_HELD_LIMIT}) {
                for (const InjectedFailure failure : {InjectedFailure::none, InjectedFailure::out_of_memory,
                                                      InjectedFailure::error, InjectedFailure::thread_start}) {
                    for (const std::size_t failing_unit : {std::size_t{1}, std::size_t{7}, std::size_t{19}}) {
                        if (failure == InjectedFailure::none && failing_unit > 1) continue;
                        // A thread out of memory leaves its unit to the others;
                        // with none left, as any other failure, it reaches the caller.
                        // A thread that cannot start (helpers 1 and 7 here) only
                        // leaves more work to the others.
                        const Outcome wanted = failure == InjectedFailure::error ? Outcome::error
                                               : failure == InjectedFailure::out_of_memory && threads == 1
                                                   ? Outcome::out_of_memory
                                                   : Outcome::same_files;
                        const OrderedRunSettings settings{threads, held_limit, failure, failing_unit};
                        EXPECT_EQ(name_of(outcome_of(*data, settings, expected)), std::string(name_of(wanted)))
                            << data->locus_count << " loci, " << threads << " threads, held limit " << held_limit
                            << ", failure " << static_cast<int>(failure) << " at unit " << failing_unit;
                    }
                }
            }
        }
    }
}

TEST(SearchSettings, AFailedWriteEndsTheSearch) {
    const auto data = random_data_set(5, {"without loci", 1, 0, 1, 70, 1, 3, 2, 8});
    const auto expected = reference_texts(*data);
    ScratchDir dir;
    OutputFile parents;
    OutputFile likelihoods;
    ASSERT_TRUE(parents.create("/dev/full"));
    ASSERT_TRUE(likelihoods.create((dir.path() / "x.lik").string()));
    search_trios(*data, parents, likelihoods, {3, 1, InjectedFailure::none, 0});
    EXPECT_FALSE(parents.close());
    ASSERT_TRUE(likelihoods.close());
    // The parents file fails at its first flush, long before the end.
    const std::string written = read_file(dir.path() / "x.lik");
    EXPECT_LT(written.size(), expected.second.size() / 2);
    EXPECT_EQ(written, expected.second.substr(0, written.size()));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// Runs the search in a child process under a limit of its address space and
// tells whether it ended well; its files land in `dir`.
bool search_under_limit(const GenotypeData& data, int threads, rlim_t limit, const std::filesystem::path& dir) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit bytes{limit, limit};
        if (setrlimit(RLIMIT_AS, &bytes) != 0) _exit(3);
        try {
            OutputFile parents;
            OutputFile likelihoods;
            if (!parents.create((dir / "x.par").string()) || !likelihoods.create((dir / "x.lik").string())) _exit(4);
            search_trios(data, parents, likelihoods,
                         {threads, OrderedRunSettings::DEFAULT_HELD_LIMIT, InjectedFailure::none, 0});
            _exit(parents.close() && likelihoods.close() ? 0 : 5);
        } catch (const std::bad_alloc&) {
            _exit(2);
        } catch (...) {
            _exit(6);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::size_t address_space_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST(SearchSettings, EightThreadsFinishUnderAnAddressSpaceLimitAtWhichOneThreadDoes) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers reserve terabytes of address space";
    const auto data = random_data_set(11, {"dense", 1, 12, 13, 100, 1, 8, 0, 1000});
    ScratchDir dir;
    const auto expected = texts_with(*data, {1, OrderedRunSettings::DEFAULT_HELD_LIMIT, InjectedFailure::none, 0});
    // The smallest limit, to a megabyte, above what the process holds now at
    // which the search finishes on one thread, found by bisection.
    constexpr std::size_t MB = std::size_t{1} << 20;
    const std::size_t base = address_space_bytes();
    std::size_t fails = 0;
    std::size_t works = 512;
    ASSERT_TRUE(search_under_limit(*data, 1, base + works * MB, dir.path()));
    while (works - fails > 1) {
        const std::size_t middle = (fails + works) / 2;
        (search_under_limit(*data, 1, base + middle * MB, dir.path()) ? works : fails) = middle;
    }
    // Measured in a process of its own (as ctest runs every test), one thread
    // needs about 4 MB above the 25 MB of the test process. Four megabytes
    // more leave room for the slots of eight threads to grow a little, and
    // none for the 8 MB stacks and 64 MB malloc arenas of seven more threads:
    // they fail to start or run out of memory and leave their work to the
    // threads that could start.
    const std::size_t limit = base + (works + 4) * MB;
    ASSERT_TRUE(search_under_limit(*data, 8, limit, dir.path())) << "limit " << limit / MB << " MB";
    EXPECT_EQ(read_file(dir.path() / "x.par"), expected.first);
    EXPECT_EQ(read_file(dir.path() / "x.lik"), expected.second);
    // Far less than the stacks of eight threads, so the limit does bind them.
    EXPECT_LT(works, std::size_t{56});
}

}  // namespace
}  // namespace morvanti
