#include "fuzz/trio_search_check.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

#include "data/allele_coding.h"
#include "data/genotype_data.h"
#include "format/console.h"
#include "format/output_file.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_genotypes.h"
#include "parentage/reference_search.h"
#include "parentage/trio_search.h"
#include "relations/reference_trio_matches.h"
#include "relations/trio_matches.h"
#include "stats/allele_frequencies.h"

namespace morvanti::fuzz {
namespace {

// Clones read from the bytes; more are drawn only to fill up to 64.
constexpr int kMaxClones = 12;

// Compatible trios beyond which the clones drawn are dropped again: every
// such trio writes a block of a kilobyte or so.
constexpr int kMaxCompatible = 400;

// Trios of typed clones that pass the exclusion test, as the search counts
// them (coding keeps equal sizes equal and negative values as they are).
int compatible_trios(const GenotypeData& data) {
    int count = 0;
    const auto clone = [&data](int i) -> const CloneRecord& { return data.clones[static_cast<std::size_t>(i)]; };
    for (int i = 0; i < data.clone_count; ++i)
        for (int b = i + 1; b < data.clone_count; ++b)
            for (int j = 0; j < data.clone_count; ++j)
                if (j != i && j != b && clone(i).typed_loci > 0 && clone(b).typed_loci > 0 && clone(j).typed_loci > 0 &&
                    reference::trio_compatible(clone(i), clone(b), clone(j), data.locus_count))
                    ++count;
    return count;
}

// How the search runs: up to four threads, a held limit so small that units
// write early, and now and then a failure planted in one unit.
OrderedRunSettings settings_from(std::uint8_t how, std::uint8_t unit) {
    OrderedRunSettings settings;
    settings.threads = 1 + (how & 3);
    constexpr std::size_t kHeld[] = {OrderedRunSettings::DEFAULT_HELD_LIMIT, 0, 100, 2000};
    settings.held_limit = kHeld[(how >> 2) & 3];
    const int failure = (how >> 4) & 7;
    settings.failure = failure == 0   ? InjectedFailure::out_of_memory
                       : failure == 1 ? InjectedFailure::error
                                      : InjectedFailure::none;
    settings.failing_unit = unit % 16;
    return settings;
}

void build_data(FuzzBytes& in, std::size_t size, GenotypeData& data) {
    const int loci = in.byte() % 9;
    const std::uint8_t shape = in.byte();
    const int pairs = loci + shape % 3;        // pairs beyond the loci stay uncoded
    const bool grow = (shape & 0x0C) == 0x0C;  // 64 clones, a few lacking most loci
    const int sizes = 2 + (shape >> 4);        // 2..17 sizes a locus
    data.locus_count = loci;
    for (int k = 0; k < loci; ++k) data.loci[static_cast<std::size_t>(k)].name = "L" + std::to_string(k + 1);

    int n = 0;
    while (n < kMaxClones && !in.empty()) {
        CloneRecord& c = data.clones[static_cast<std::size_t>(n)];
        c = CloneRecord{};
        const std::uint8_t head = in.byte();
        if (head >= 0xE0 && n > 0) {
            // A copy of an earlier clone: the same genotype under another name.
            c.alleles = data.clones[static_cast<std::size_t>(in.byte() % n)].alleles;
        } else {
            for (int k = 0; k < pairs; ++k) {
                AllelePair& pair = c.alleles[static_cast<std::size_t>(k)];
                pair.first = allele_from(in.byte(), sizes);
                pair.second = allele_from(in.byte(), sizes);
            }
        }
        c.name = "C" + std::to_string(n + 1);
        c.number = (head & 0x40) ? -n : n + 1;
        finish_clone(c, pairs);
        ++n;
    }
    const int read = n;
    const int target = !grow || read < 3 ? read : 64;
    // Clones enough that the search finds the offspring of a parent that
    // lacks more loci than most its other way: more clones drawn from the
    // alleles of those read (or new sizes).
    std::uint64_t random = 0x9E3779B97F4A7C15ull ^ size;
    const auto next = [&random](int below) {
        random = random * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((random >> 33) % static_cast<std::uint64_t>(below));
    };
    for (; n < target; ++n) {
        CloneRecord& c = data.clones[static_cast<std::size_t>(n)];
        c = CloneRecord{};
        // The last clone alone lacks most loci, so that it is the one parent
        // the search treats as lacking more loci than the others.
        const bool gappy = n == target - 1;
        for (int k = 0; k < pairs; ++k) {
            AllelePair& pair = c.alleles[static_cast<std::size_t>(k)];
            if (gappy && k % 3 != 0) continue;
            pair.first =
                next(4) == 0
                    ? 100 + 2 * next(24)
                    : data.clones[static_cast<std::size_t>(next(read))].alleles[static_cast<std::size_t>(k)].first;
            pair.second =
                next(4) == 0
                    ? 100 + 2 * next(24)
                    : data.clones[static_cast<std::size_t>(next(read))].alleles[static_cast<std::size_t>(k)].second;
        }
        c.name = "D" + std::to_string(n + 1);
        c.number = n + 1;
        finish_clone(c, pairs);
    }
    data.clone_count = n;
    if (n > read && compatible_trios(data) > kMaxCompatible) data.clone_count = read;
    code_alleles(data);
    count_allele_copies(data);
    for (int k = 0; k < loci; ++k) store_allele_frequencies(data, k);
}

// An output file whose text lands in memory, for the span of one search.
class MemoryFile {
   public:
    explicit MemoryFile(OutputFile& file) : file_(file) {
        stream_ = open_memstream(&text_, &size_);
        if (stream_ == nullptr) std::abort();
        file_.attach(stream_);
    }
    ~MemoryFile() {
        file_.close();
        std::fclose(stream_);
        std::free(text_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    OutputFile& file() { return file_; }

    std::string text() {
        file_.flush();
        return std::string(text_, size_);
    }

   private:
    OutputFile& file_;
    std::FILE* stream_ = nullptr;
    char* text_ = nullptr;
    std::size_t size_ = 0;
};

GenotypeData& tables() {
    static const std::unique_ptr<GenotypeData> data = std::make_unique<GenotypeData>();
    return *data;
}

std::string both(const char* what, const std::string& fast, const std::string& plain) {
    return std::string(what) + " differ\nsearch:\n" + fast + "\nreference:\n" + plain;
}

}  // namespace

std::string check_trio_search(const std::uint8_t* bytes, std::size_t size) {
    FuzzBytes in(bytes, size);
    const std::uint8_t how = in.byte();
    const std::uint8_t unit = in.byte();
    const std::uint8_t matching = in.byte();
    const OrderedRunSettings settings = settings_from(how, unit);
    GenotypeData& data = tables();
    build_data(in, size, data);
    // Messages of the coding and counting are not looked at.
    console().clear();

    const int n = data.clone_count;
    if (n <= kMaxClones) {
        for (int i = 0; i < n; ++i)
            for (int b = 0; b < n; ++b)
                for (int j = 0; j < n; ++j) {
                    const CloneRecord& x = data.clones[static_cast<std::size_t>(i)];
                    const CloneRecord& y = data.clones[static_cast<std::size_t>(b)];
                    const CloneRecord& o = data.clones[static_cast<std::size_t>(j)];
                    if (trio_compatible(x, y, o, data.locus_count) !=
                        reference::trio_compatible(x, y, o, data.locus_count))
                        return "trio_compatible differs for " + std::to_string(i) + ", " + std::to_string(b) + ", " +
                               std::to_string(j);
                }
    }

    // Writers kept between inputs: each holds a buffer of a megabyte.
    static OutputFile writers[2];
    std::string parents[2];
    std::string likelihoods[2];
    bool failed = false;
    for (int plain = 0; plain < 2; ++plain) {
        MemoryFile parents_file(writers[0]);
        MemoryFile likelihood_file(writers[1]);
        if (plain) {
            reference::search_trios(data, parents_file.file(), likelihood_file.file());
        } else {
            try {
                search_trios(data, parents_file.file(), likelihood_file.file(), settings);
            } catch (const std::bad_alloc&) {
                failed = true;
            } catch (const InjectedError&) {
                failed = true;
            }
        }
        parents[plain] = parents_file.text();
        likelihoods[plain] = likelihood_file.text();
    }
    if (failed && settings.failure == InjectedFailure::none) return "the search failed without a planted failure";
    // A search that failed has written the texts of the loops up to some
    // point, in order; one that ran through has written all of them.
    const auto same = [failed](const std::string& fast, const std::string& plain) {
        return failed ? plain.compare(0, fast.size(), fast) == 0 : fast == plain;
    };
    const std::string run = " (threads " + std::to_string(settings.threads) + ", held limit " +
                            std::to_string(settings.held_limit) + (failed ? ", failed" : "") + ")";
    if (!same(parents[0], parents[1])) return both(("parents files" + run).c_str(), parents[0], parents[1]);
    if (!same(likelihoods[0], likelihoods[1]))
        return both(("likelihood files" + run).c_str(), likelihoods[0], likelihoods[1]);

    // The trio matches of the companion on the same tables, within a
    // tolerance, against their plain loops.
    RelationOptions options;
    options.mismatches = matching % 6;
    options.min_loci = (matching >> 3) % (data.locus_count + 2);
    std::vector<TrioMatch> fast_matches;
    try {
        fast_matches = find_trio_matches(data, options, settings);
    } catch (const std::bad_alloc&) {
        return settings.failure == InjectedFailure::none ? "trio matches ran out of memory" : std::string();
    } catch (const InjectedError&) {
        return settings.failure == InjectedFailure::none ? "trio matches failed" : std::string();
    }
    const std::vector<TrioMatch> plain_matches = reference::find_trio_matches(data, options);
    const auto text = [](const std::vector<TrioMatch>& matches) {
        std::string out;
        for (const TrioMatch& m : matches)
            out += std::to_string(m.parent1) + " " + std::to_string(m.parent2) + " " + std::to_string(m.offspring) +
                   " compared " + std::to_string(m.compared) + " failing " + std::to_string(m.failing) + "\n";
        return out;
    };
    const std::string fast_text = text(fast_matches);
    const std::string plain_text = text(plain_matches);
    if (fast_text != plain_text)
        return both(("trio matches, mismatches " + std::to_string(options.mismatches) + ", min_loci " +
                     std::to_string(options.min_loci) + run)
                        .c_str(),
                    fast_text, plain_text);
    return {};
}

}  // namespace morvanti::fuzz
