#include "parentage/trio_search.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "compare/genotype_mismatch.h"
#include "parentage/likelihood_report.h"
#include "parentage/thread_count.h"

namespace morvanti {
namespace {

using LocusMask = std::uint64_t;
static_assert(MAX_LOCI <= 64, "a locus mask holds one bit per locus");

bool carries(const AllelePair& pair, std::int32_t allele) { return pair.first == allele || pair.second == allele; }

void write_parents_line(TextBuffer& file, const CloneRecord& parent1, const CloneRecord& parent2,
                        const CloneRecord& offspring) {
    file.put(' ');
    file.put(offspring.name);
    file.put(" = ");
    file.put(parent1.name);
    file.put(" x ");
    file.put(parent2.name);
    file.put(" (");
    file.put_int(offspring.number);
    file.put(" = ");
    file.put_int(parent1.number);
    file.put(" x ");
    file.put_int(parent2.number);
    file.put(")\n");
}

// Runs body(index) for every index below `count`, spread over `threads`.
// The first failure of a thread is thrown again once all have ended.
template <typename Body>
void parallel_for(int count, int threads, const Body& body) {
    threads = std::clamp(threads, 1, std::max(count, 1));
    std::vector<std::thread> helpers;
    std::mutex mutex;
    std::exception_ptr failure;
    const auto stripe = [&](int first) {
        try {
            for (int index = first; index < count; index += threads) body(index);
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<int> left;  // stripes without a thread of their own
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(stripe, t);
        } catch (const std::system_error&) {
            left.push_back(t);
        }
    }
    stripe(0);
    for (const int t : left) stripe(t);
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

// The clones in the forms that test a trio with a few word operations. Bit k
// of a mask stands for locus k. For offspring o and parent p, entry o*n+p of
// first_shared has the loci at which o's first allele is one of p's alleles,
// second_shared the same for o's second allele (offspring first, so that the
// entries of one offspring for consecutive parents lie side by side). Then
// offspring o fits parents x and y at every locus where none of the six
// alleles is missing exactly when those loci are among
//   (first_shared[o][x] & second_shared[o][y]) | (first_shared[o][y] & second_shared[o][x]).
struct TrioTables {
    int n = 0;
    std::vector<LocusMask> present;  // loci at which neither allele of the clone is missing
    std::vector<char> typed;         // typed_loci > 0
    std::vector<LocusMask> first_shared;
    std::vector<LocusMask> second_shared;
    std::vector<char> differ;  // entry a*n+b: genotype_mismatch of a and b is above 0
    // Candidate offspring of each parent, see build_candidates.
    std::vector<std::vector<int>> candidates;
    int sparse_limit = 0;
    std::vector<char> sparse;  // at most sparse_limit loci lacking an allele

    LocusMask unshared(int p, int o) const {
        const std::size_t at = static_cast<std::size_t>(o) * static_cast<std::size_t>(n) + static_cast<std::size_t>(p);
        return present[static_cast<std::size_t>(p)] & present[static_cast<std::size_t>(o)] &
               ~(first_shared[at] | second_shared[at]);
    }
};

// Transposes a 64 x 64 bit matrix in place: bit c of word r becomes bit r of
// word c.
void transpose_bits(LocusMask (&m)[64]) {
    LocusMask mask = 0x00000000FFFFFFFFULL;
    for (int width = 32; width != 0; width >>= 1, mask ^= mask << width) {
        for (int r = 0; r < 64; r = (r + width + 1) & ~width) {
            const LocusMask swap = ((m[r] >> width) ^ m[r + width]) & mask;
            m[r] ^= swap << width;
            m[r + width] ^= swap;
        }
    }
}

void build_masks(const GenotypeData& data, int threads, TrioTables& t) {
    const int n = data.clone_count;
    const auto un = static_cast<std::size_t>(n);
    const int loci = data.locus_count;
    const std::size_t words = (un + 63) / 64;
    t.n = n;
    t.present.assign(un, 0);
    t.typed.assign(un, 0);
    for (std::size_t c = 0; c < un; ++c) {
        const CloneRecord& clone = data.clones[c];
        t.typed[c] = clone.typed_loci > 0;
        for (int k = 0; k < loci; ++k) {
            const AllelePair& pair = clone.alleles[static_cast<std::size_t>(k)];
            if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE) t.present[c] |= LocusMask{1} << k;
        }
    }
    // For every locus and allele index, the clones that carry it, as a bit
    // set over the clones.
    const auto carriers_at = [&](int k, int allele) {
        return (static_cast<std::size_t>(k) * MAX_ALLELES + static_cast<std::size_t>(allele)) * words;
    };
    std::vector<LocusMask> carriers(static_cast<std::size_t>(loci) * MAX_ALLELES * words, 0);
    const auto is_index = [&](int k, std::int32_t allele) {
        return allele >= 0 && allele < data.loci[static_cast<std::size_t>(k)].allele_count;
    };
    for (std::size_t c = 0; c < un; ++c) {
        for (int k = 0; k < loci; ++k) {
            const AllelePair& pair = data.clones[c].alleles[static_cast<std::size_t>(k)];
            for (const std::int32_t allele : {pair.first, pair.second})
                if (is_index(k, allele)) carriers[carriers_at(k, allele) + c / 64] |= LocusMask{1} << (c % 64);
        }
    }
    t.first_shared.assign(un * un, 0);
    t.second_shared.assign(un * un, 0);
    parallel_for(n, threads, [&](int o) {
        const CloneRecord& offspring = data.clones[static_cast<std::size_t>(o)];
        // Row k: the clones that carry the offspring's first (second) allele at k.
        std::vector<LocusMask> rows(static_cast<std::size_t>(loci) * words, 0);
        for (int side = 0; side < 2; ++side) {
            std::fill(rows.begin(), rows.end(), 0);
            for (int k = 0; k < loci; ++k) {
                const AllelePair& pair = offspring.alleles[static_cast<std::size_t>(k)];
                const std::int32_t allele = side == 0 ? pair.first : pair.second;
                LocusMask* row = rows.data() + static_cast<std::size_t>(k) * words;
                if (is_index(k, allele)) {
                    std::copy_n(carriers.data() + carriers_at(k, allele), words, row);
                } else if (allele != MISSING_ALLELE) {
                    // An uncoded value is compared as it stands.
                    for (std::size_t p = 0; p < un; ++p)
                        if (carries(data.clones[p].alleles[static_cast<std::size_t>(k)], allele))
                            row[p / 64] |= LocusMask{1} << (p % 64);
                }
            }
            // Turn the rows of loci into one locus mask per parent.
            LocusMask* masks = (side == 0 ? t.first_shared : t.second_shared).data() + static_cast<std::size_t>(o) * un;
            for (std::size_t w = 0; w < words; ++w) {
                LocusMask block[64] = {};
                for (int k = 0; k < loci; ++k) block[k] = rows[static_cast<std::size_t>(k) * words + w];
                transpose_bits(block);
                std::copy_n(block, std::min<std::size_t>(64, un - 64 * w), masks + 64 * w);
            }
        }
    });
    t.differ.assign(un * un, 0);
    parallel_for(n, threads, [&](int a) {
        for (int b = a + 1; b < n; ++b) {
            const char differ =
                genotypes_differ(data.clones[static_cast<std::size_t>(a)], data.clones[static_cast<std::size_t>(b)]);
            t.differ[static_cast<std::size_t>(a) * un + static_cast<std::size_t>(b)] = differ;
            t.differ[static_cast<std::size_t>(b) * un + static_cast<std::size_t>(a)] = differ;
        }
    });
}

// Offspring o of parent x must carry one of x's alleles at every locus where
// both x and o are complete, unless the other parent y lacks an allele there.
// So o can only be an offspring of x and y when the loci where x shares no
// allele with o are among the loci y lacks. When y lacks at most sparse_limit
// loci, only the offspring listed for x (those with at most sparse_limit
// unshared loci) can qualify; the same holds with x and y exchanged. Only
// pairs of parents that both lack more loci look at every offspring.
void build_candidates(const GenotypeData& data, int threads, TrioTables& t) {
    const int n = t.n;
    const LocusMask all_loci = data.locus_count == 64 ? ~LocusMask{0} : (LocusMask{1} << data.locus_count) - 1;
    // The limit leaves at most one typed clone in 64 lacking more loci.
    std::vector<int> lacking(static_cast<std::size_t>(MAX_LOCI) + 1, 0);
    int beyond = 0;
    for (int c = 0; c < n; ++c) {
        if (!t.typed[static_cast<std::size_t>(c)]) continue;
        ++lacking[static_cast<std::size_t>(std::popcount(all_loci & ~t.present[static_cast<std::size_t>(c)]))];
        ++beyond;
    }
    t.sparse_limit = 0;
    for (int limit = 0; limit <= MAX_LOCI; ++limit) {
        beyond -= lacking[static_cast<std::size_t>(limit)];
        t.sparse_limit = limit;
        if (beyond <= n / 64) break;
    }
    t.sparse.assign(static_cast<std::size_t>(n), 0);
    for (int c = 0; c < n; ++c)
        t.sparse[static_cast<std::size_t>(c)] =
            std::popcount(all_loci & ~t.present[static_cast<std::size_t>(c)]) <= t.sparse_limit;
    t.candidates.assign(static_cast<std::size_t>(n), {});
    parallel_for(n, threads, [&](int x) {
        std::vector<int>& list = t.candidates[static_cast<std::size_t>(x)];
        for (int o = 0; o < n; ++o)
            if (o != x && t.typed[static_cast<std::size_t>(o)] && std::popcount(t.unshared(x, o)) <= t.sparse_limit)
                list.push_back(o);
    });
}

// A stretch of the loops: parent (1) i with the parents (2) from b_begin to
// b_end - 1, every offspring for each.
struct Unit {
    int i;
    int b_begin;
    int b_end;
};

std::vector<Unit> make_units(const TrioTables& t) {
    // About 4096 offspring tried a unit: small enough to keep the threads busy
    // and the buffered text short, large enough that handing out units costs
    // little.
    std::vector<Unit> units;
    for (int i = 0; i < t.n; ++i) {
        const int tried = static_cast<int>(t.candidates[static_cast<std::size_t>(i)].size()) + 1;
        const int step = std::max(1, 4096 / tried);
        for (int b = i + 1; b < t.n; b += step) units.push_back({i, b, std::min(t.n, b + step)});
    }
    return units;
}

// Runs the units in any order on several threads and writes their text into
// the two files in the order of the units, which is the order of the loops.
// At most `slots` units are held in memory at a time, each up to about
// MAX_HELD characters; a unit that writes more waits for its turn and then
// writes as it goes.
class OrderedSearch {
   public:
    OrderedSearch(const GenotypeData& data, const TrioTables& tables, OutputFile& parents, OutputFile& likelihoods,
                  int threads)
        : data_(data),
          tables_(tables),
          parents_(parents),
          likelihoods_(likelihoods),
          units_(make_units(tables)),
          slots_(static_cast<std::size_t>(2 * threads)),
          threads_(threads) {}

    void run() {
        std::vector<std::thread> helpers;
        // Threads claim the units as they go, so fewer threads than asked
        // for only take longer.
        try {
            for (int t = 1; t < threads_; ++t) helpers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        }
        work();
        for (std::thread& helper : helpers) helper.join();
        // A thread that failed (out of memory) stopped the others; the run
        // reports it like any other failure.
        if (failure_) std::rethrow_exception(failure_);
    }

   private:
    static constexpr std::size_t MAX_HELD = std::size_t{1} << 20;

    struct Slot {
        TextBuffer parents;
        TextBuffer likelihoods;
        bool ready = false;
    };

    // A listed offspring of the unit's parent (1), with what the two share.
    struct Listed {
        std::size_t clone;
        LocusMask unshared;
        LocusMask first;
        LocusMask second;
    };

    // Thrown where a thread waits, once another thread has failed.
    struct Stopped {};

    void work() {
        try {
            LikelihoodBlockWriter blocks(data_);
            std::vector<Listed> listed;
            for (;;) {
                std::size_t seq = 0;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(
                        lock, [&] { return stopped_ || next_ >= units_.size() || next_ < written_ + slots_.size(); });
                    if (stopped_ || next_ >= units_.size()) return;
                    seq = next_++;
                }
                Slot& slot = slots_[seq % slots_.size()];
                search_unit(units_[seq], seq, slot, blocks, listed);
                std::unique_lock lock(mutex_);
                slot.ready = true;
                drain(lock);
            }
        } catch (const Stopped&) {
        } catch (...) {
            const std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            stopped_ = true;
            changed_.notify_all();
        }
    }

    // Writes the ready units that are next in order, one thread at a time.
    void drain(std::unique_lock<std::mutex>& lock) {
        if (draining_) return;
        draining_ = true;
        while (!stopped_ && written_ < units_.size() && slots_[written_ % slots_.size()].ready) {
            Slot& slot = slots_[written_ % slots_.size()];
            lock.unlock();
            write_out(slot);
            lock.lock();
            slot.ready = false;
            ++written_;
            changed_.notify_all();
        }
        draining_ = false;
        changed_.notify_all();
    }

    void write_out(Slot& slot) {
        parents_.put_long(slot.parents.text());
        likelihoods_.put_long(slot.likelihoods.text());
        slot.parents.clear();
        slot.likelihoods.clear();
    }

    // Writes what a large unit holds so far, once every unit before it is written.
    void write_early(std::size_t seq, Slot& slot) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || (written_ == seq && !draining_); });
        if (stopped_) throw Stopped{};
        draining_ = true;
        lock.unlock();
        write_out(slot);
        lock.lock();
        draining_ = false;
        changed_.notify_all();
    }

    void search_unit(const Unit& unit, std::size_t seq, Slot& slot, LikelihoodBlockWriter& blocks,
                     std::vector<Listed>& listed) {
        const TrioTables& t = tables_;
        const auto un = static_cast<std::size_t>(t.n);
        const auto i = static_cast<std::size_t>(unit.i);
        if (!t.typed[i]) return;
        const CloneRecord& parent1 = data_.clones[i];

        // What the unit's parent (1) shares with each of its listed
        // offspring, gathered once for all parents (2) of the unit.
        listed.clear();
        for (const int o : t.candidates[i]) {
            const std::size_t at = static_cast<std::size_t>(o) * un + i;
            listed.push_back(
                {static_cast<std::size_t>(o), t.unshared(unit.i, o), t.first_shared[at], t.second_shared[at]});
        }

        for (int b_index = unit.b_begin; b_index < unit.b_end; ++b_index) {
            const auto b = static_cast<std::size_t>(b_index);
            if (!t.typed[b]) continue;
            const CloneRecord& parent2 = data_.clones[b];
            const LocusMask both_parents = t.present[i] & t.present[b];
            const bool parents_differ = t.differ[i * un + b] != 0;

            const auto try_offspring = [&](std::size_t j, LocusMask first_of_1, LocusMask second_of_1) {
                const LocusMask needed = both_parents & t.present[j];
                const LocusMask first_of_2 = t.first_shared[j * un + b];
                const LocusMask second_of_2 = t.second_shared[j * un + b];
                const LocusMask fitting = (first_of_1 & second_of_2) | (first_of_2 & second_of_1);
                if ((needed & ~fitting) != 0) return;
                const CloneRecord& offspring = data_.clones[j];
                // Every compatible trio gets its block, listed or not.
                blocks.write(parent1, parent2, offspring, slot.likelihoods);
                if (t.differ[i * un + j] && t.differ[b * un + j] && parents_differ)
                    write_parents_line(slot.parents, parent1, parent2, offspring);
                if (slot.likelihoods.size() + slot.parents.size() > MAX_HELD) write_early(seq, slot);
            };
            const auto try_unlisted = [&](std::size_t j) {
                try_offspring(j, t.first_shared[j * un + i], t.second_shared[j * un + i]);
            };

            if (t.sparse[b]) {
                for (const Listed& o : listed)
                    if (o.clone != b && (o.unshared & t.present[b]) == 0) try_offspring(o.clone, o.first, o.second);
            } else if (t.sparse[i]) {
                for (const int o : t.candidates[b]) {
                    const auto j = static_cast<std::size_t>(o);
                    if (j != i && (t.unshared(b_index, o) & t.present[i]) == 0) try_unlisted(j);
                }
            } else {
                for (std::size_t j = 0; j < un; ++j)
                    if (j != i && j != b && t.typed[j]) try_unlisted(j);
            }
        }
    }

    const GenotypeData& data_;
    const TrioTables& tables_;
    OutputFile& parents_;
    OutputFile& likelihoods_;
    const std::vector<Unit> units_;
    std::vector<Slot> slots_;
    const int threads_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
    std::size_t written_ = 0;
    bool draining_ = false;
    bool stopped_ = false;
    std::exception_ptr failure_;
};

// Threads beyond this add little and each holds its own buffers.
constexpr int MAX_THREADS = 8;

}  // namespace

bool trio_compatible(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring,
                     int locus_count) {
    for (int k = 0; k < locus_count; ++k) {
        const AllelePair& o = offspring.alleles[static_cast<std::size_t>(k)];
        const AllelePair& x = parent1.alleles[static_cast<std::size_t>(k)];
        const AllelePair& y = parent2.alleles[static_cast<std::size_t>(k)];
        // Only a missing allele keeps a locus out; other negative values are
        // compared like alleles.
        if (o.first == MISSING_ALLELE || o.second == MISSING_ALLELE || x.first == MISSING_ALLELE ||
            x.second == MISSING_ALLELE || y.first == MISSING_ALLELE || y.second == MISSING_ALLELE)
            continue;
        const bool compatible =
            (carries(x, o.first) && carries(y, o.second)) || (carries(y, o.first) && carries(x, o.second));
        if (!compatible) return false;
    }
    return true;
}

void search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods) {
    if (data.clone_count < 3) return;
    // Small data sets are done before threads would pay.
    const int threads = data.clone_count < 64 ? 1 : std::min(available_cpus(), MAX_THREADS);
    TrioTables tables;
    build_masks(data, threads, tables);
    build_candidates(data, threads, tables);
    OrderedSearch(data, tables, parents, likelihoods, threads).run();
}

}  // namespace morvanti
