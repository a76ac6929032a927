#include "stats/hardy_weinberg.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>

namespace morvanti {
namespace {

// Sets the draws of the test apart from the other seeded figures of a run
// that start from the same seed.
constexpr std::uint64_t HARDY_WEINBERG_STREAM = 0x68617264795f7765ULL;

// Tables whose log chance is within this of the observed one's count as
// equally likely.
constexpr double TIE_TOLERANCE = 1e-7;

std::uint64_t splitmix64(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// xoshiro256**, seeded by splitmix64 steps: a fast generator for the many
// draws of a shuffle, defined bit for bit, so a seed gives the same draws on
// every host.
class Xoshiro256 {
   public:
    explicit Xoshiro256(std::uint64_t seed) {
        for (std::uint64_t& word : state_) {
            seed = splitmix64(seed);
            word = seed;
        }
    }
    std::uint64_t operator()() {
        const std::uint64_t result = rotate(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotate(state_[3], 45);
        return result;
    }

   private:
    static std::uint64_t rotate(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t state_[4];
};

// Uniform draws below a bound, both 32-bit halves of each output of the
// generator used: the half scaled by n, thrown back in the rare case that
// would favour some values (Lemire's method).
class BoundedDraws {
   public:
    explicit BoundedDraws(std::uint64_t seed) : random_(seed) {}

    // A draw in [0, n), n > 0.
    std::uint32_t below(std::uint32_t n) {
        std::uint64_t product = std::uint64_t{word()} * n;
        auto low = static_cast<std::uint32_t>(product);
        if (low < n) {
            const std::uint32_t threshold = (0U - n) % n;
            while (low < threshold) {
                product = std::uint64_t{word()} * n;
                low = static_cast<std::uint32_t>(product);
            }
        }
        return static_cast<std::uint32_t>(product >> 32);
    }

   private:
    std::uint32_t word() {
        if (spare_) {
            spare_ = false;
            return static_cast<std::uint32_t>(bits_);
        }
        bits_ = random_();
        spare_ = true;
        return static_cast<std::uint32_t>(bits_ >> 32);
    }

    Xoshiro256 random_;
    std::uint64_t bits_ = 0;
    bool spare_ = false;
};

// The genotypes recoded to alleles 0 .. k-1 (in the order of their codes),
// with the copies of each allele.
struct Sample {
    std::vector<std::pair<int, int>> genotypes;  // first <= second
    std::vector<int> copies;
};

Sample dense_sample(const std::vector<AllelePair>& genotypes) {
    std::map<std::int32_t, int> code;
    for (const AllelePair& pair : genotypes) {
        if (pair.first < 0 || pair.second < 0) continue;
        code.emplace(pair.first, 0);
        code.emplace(pair.second, 0);
    }
    int next = 0;
    for (auto& entry : code) entry.second = next++;
    Sample sample;
    sample.copies.assign(code.size(), 0);
    for (const AllelePair& pair : genotypes) {
        if (pair.first < 0 || pair.second < 0) continue;
        const int a = code[pair.first];
        const int b = code[pair.second];
        sample.genotypes.emplace_back(std::min(a, b), std::max(a, b));
        ++sample.copies[static_cast<std::size_t>(a)];
        ++sample.copies[static_cast<std::size_t>(b)];
    }
    return sample;
}

// log x! for x up to the number of copies.
std::vector<double> log_factorials(int up_to) {
    std::vector<double> table(static_cast<std::size_t>(up_to) + 1, 0.0);
    for (int x = 2; x <= up_to; ++x)
        table[static_cast<std::size_t>(x)] = table[static_cast<std::size_t>(x) - 1] + std::log(static_cast<double>(x));
    return table;
}

// Every symmetric table with the allele counts: row by row, allele i takes
// n_ii homozygotes and hands its other copies to the alleles after it, never
// more than they have left, so that every branch ends in a table. Sums the
// chance of all tables and of those no more likely than the observed one;
// gives up beyond `limit` tables.
class TableEnumeration {
   public:
    TableEnumeration(const std::vector<int>& copies, const std::vector<double>& log_factorial, double log_constant,
                     double observed_log, long long limit)
        : left_(copies),
          log_factorial_(log_factorial),
          log_constant_(log_constant),
          threshold_(observed_log + TIE_TOLERANCE),
          limit_(limit) {}

    // False when there are more than `limit` tables.
    bool run() {
        row(0, 0.0);
        return tables_ <= limit_;
    }
    long long tables() const { return tables_; }
    double p_value() const { return std::min(1.0, kept_ / total_); }

   private:
    double lf(int x) const { return log_factorial_[static_cast<std::size_t>(x)]; }

    // Tables from allele i on, `log_terms` the log chance of the cells so far.
    void row(std::size_t i, double log_terms) {
        if (tables_ > limit_) return;
        if (i == left_.size()) {
            ++tables_;
            const double chance = std::exp(log_constant_ + log_terms);
            total_ += chance;
            if (log_constant_ + log_terms <= threshold_) kept_ += chance;
            return;
        }
        const int own = left_[i];
        int later = 0;
        for (std::size_t j = i + 1; j < left_.size(); ++j) later += left_[j];
        left_[i] = 0;
        for (int homozygotes = own / 2; homozygotes >= 0; --homozygotes) {
            const int handed = own - 2 * homozygotes;
            if (handed > later) break;
            hand_out(i, i + 1, handed, later, log_terms - lf(homozygotes));
            if (tables_ > limit_) break;
        }
        left_[i] = own;
    }

    // Allele i hands `handed` copies to alleles j and after, which hold
    // `later` copies in all: n_ij heterozygotes for each.
    void hand_out(std::size_t i, std::size_t j, int handed, int later, double log_terms) {
        if (handed == 0) {
            row(i + 1, log_terms);
            return;
        }
        const int here = left_[j];
        const int after = later - here;
        const int most = std::min(handed, here);
        const int least = std::max(0, handed - after);
        for (int n = most; n >= least; --n) {
            left_[j] = here - n;
            // Each heterozygote adds a factor 2.
            hand_out(i, j + 1, handed - n, after, log_terms - lf(n) + n * std::log(2.0));
            if (tables_ > limit_) break;
        }
        left_[j] = here;
    }

    std::vector<int> left_;
    const std::vector<double>& log_factorial_;
    double log_constant_;
    double threshold_;
    long long limit_;
    long long tables_ = 0;
    double total_ = 0;
    double kept_ = 0;
};

// True when k alleles surely give more than `limit` tables: the copies of
// one allele each, paired among themselves in any of their (k' - 1)!!
// matchings (k' = k rounded down to even) beside one fixed pairing of the
// other copies, are tables that all differ. It keeps the enumeration to few
// alleles (13!! > 1e5), so its recursion stays shallow.
bool surely_more_tables(std::size_t alleles, long long limit) {
    if (alleles < 2) return false;
    double matchings = 1;
    for (std::size_t odd = alleles / 2 * 2 - 1; odd > 1; odd -= 2) {
        matchings *= static_cast<double>(odd);
        if (matchings > static_cast<double>(limit)) return true;
    }
    return false;
}

// The genotype counts of pairings of the copies (2t with 2t + 1), in a k x k
// table reused from one pairing to the next.
class PairingCounts {
   public:
    explicit PairingCounts(std::size_t alleles) : alleles_(alleles), counts_(alleles * alleles, 0) {}

    void add(int x, int y) {
        const auto a = static_cast<std::size_t>(std::min(x, y));
        const auto b = static_cast<std::size_t>(std::max(x, y));
        if (a != b) ++heterozygotes_;
        const std::size_t cell = a * alleles_ + b;
        if (counts_[cell]++ == 0) touched_.push_back(cell);
    }

    // The log chance of the table added, with `log_constant` the log of
    // n! prod c_i! / (2n)!; the table is emptied.
    double take_log_chance(double log_constant, const std::vector<double>& log_factorial) {
        double log_chance = log_constant + heterozygotes_ * std::log(2.0);
        for (const std::size_t cell : touched_) {
            log_chance -= log_factorial[static_cast<std::size_t>(counts_[cell])];
            counts_[cell] = 0;
        }
        touched_.clear();
        heterozygotes_ = 0;
        return log_chance;
    }

   private:
    std::size_t alleles_;
    std::vector<int> counts_;
    std::vector<std::size_t> touched_;
    int heterozygotes_ = 0;
};

// One random pairing of the copies: a Fisher-Yates shuffle from the end,
// each pair counted as soon as both its places are final.
double shuffled_log_chance(std::vector<int>& copies, BoundedDraws& draws, PairingCounts& counts, double log_constant,
                           const std::vector<double>& log_factorial) {
    for (std::size_t i = copies.size() - 1; i > 0; --i) {
        std::swap(copies[i], copies[draws.below(static_cast<std::uint32_t>(i + 1))]);
        if (i % 2 == 0) counts.add(copies[i], copies[i + 1]);
    }
    counts.add(copies[0], copies[1]);
    return counts.take_log_chance(log_constant, log_factorial);
}

}  // namespace

const char* hardy_weinberg_method_text(HardyWeinbergMethod method) {
    switch (method) {
        case HardyWeinbergMethod::exact:
            return "exact";
        case HardyWeinbergMethod::monte_carlo:
            return "monte carlo";
        case HardyWeinbergMethod::untested:
            break;
    }
    return "NA";
}

HardyWeinbergTest hardy_weinberg_test(const std::vector<AllelePair>& genotypes, const HardyWeinbergSettings& settings) {
    const Sample sample = dense_sample(genotypes);
    HardyWeinbergTest test;
    const int n = static_cast<int>(sample.genotypes.size());
    test.genotypes = n;
    test.alleles = static_cast<int>(sample.copies.size());
    for (const auto& [a, b] : sample.genotypes)
        if (a != b) ++test.heterozygotes;
    if (n == 0) return test;
    double homozygous_pairs = 0;
    for (const int c : sample.copies) homozygous_pairs += static_cast<double>(c) * (c - 1);
    test.expected_heterozygotes = n - homozygous_pairs / (2.0 * (2.0 * n - 1.0));
    if (test.alleles < 2) return test;

    const std::vector<double> lf = log_factorials(2 * n);
    double log_constant = lf[static_cast<std::size_t>(n)] - lf[static_cast<std::size_t>(2 * n)];
    for (const int c : sample.copies) log_constant += lf[static_cast<std::size_t>(c)];

    std::vector<int> copies;
    copies.reserve(static_cast<std::size_t>(2 * n));
    PairingCounts counts(sample.copies.size());
    for (const auto& [a, b] : sample.genotypes) {
        copies.push_back(a);
        copies.push_back(b);
        counts.add(a, b);
    }
    // The observed table's log chance, summed as that of a draw.
    const double observed_log = counts.take_log_chance(log_constant, lf);

    TableEnumeration enumeration(sample.copies, lf, log_constant, observed_log, settings.exact_limit);
    if (!surely_more_tables(sample.copies.size(), settings.exact_limit) && enumeration.run()) {
        test.method = HardyWeinbergMethod::exact;
        test.tables = enumeration.tables();
        test.p_value = enumeration.p_value();
    } else {
        test.method = HardyWeinbergMethod::monte_carlo;
        BoundedDraws random(settings.seed);
        const double threshold = observed_log + TIE_TOLERANCE;
        long long as_extreme = 0;
        const int draws = std::max(settings.draws, 0);
        for (int draw = 0; draw < draws; ++draw)
            if (shuffled_log_chance(copies, random, counts, log_constant, lf) <= threshold) ++as_extreme;
        test.p_value = static_cast<double>(as_extreme + 1) / static_cast<double>(draws + 1);
    }
    test.deficit = test.p_value < HW_DEFICIT_LEVEL && test.heterozygotes < test.expected_heterozygotes;
    return test;
}

std::vector<AllelePair> locus_genotypes(const GenotypeData& data, int locus) {
    std::vector<AllelePair> genotypes;
    if (locus < 0 || locus >= data.locus_count) return genotypes;
    const auto k = static_cast<std::size_t>(locus);
    const LocusTable& table = data.loci[k];
    for (int c = 0; c < data.clone_count; ++c) {
        const AllelePair& pair = data.clones[static_cast<std::size_t>(c)].alleles[k];
        if (is_allele_index(table, pair.first) && is_allele_index(table, pair.second)) genotypes.push_back(pair);
    }
    return genotypes;
}

HardyWeinbergTest locus_hardy_weinberg(const GenotypeData& data, int locus, const HardyWeinbergSettings& settings) {
    HardyWeinbergSettings own = settings;
    own.seed = splitmix64(splitmix64(settings.seed ^ HARDY_WEINBERG_STREAM) + static_cast<std::uint64_t>(locus));
    return hardy_weinberg_test(locus_genotypes(data, locus), own);
}

}  // namespace morvanti
