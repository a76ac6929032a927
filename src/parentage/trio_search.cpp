#include "parentage/trio_search.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "compare/genotype_mismatch.h"
#include "parentage/likelihood_report.h"
#include "parentage/thread_count.h"
#include "parentage/trio_tables.h"

namespace morvanti {
namespace {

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

// The pairs of clones whose genotype_mismatch is above 0, one bit a pair,
// kept for the lower position of the two.
class DifferingPairs {
   public:
    DifferingPairs(const GenotypeData& data, std::size_t n, const OrderedRunSettings& run)
        : words_((n + 63) / 64), bits_(n * words_, 0) {
        const auto no_state = [] { return 0; };
        parallel_for<int>(n, run, no_state, [&](std::size_t a, int) {
            for (std::size_t b = a + 1; b < n; ++b)
                if (genotypes_differ(data.clones[a], data.clones[b]))
                    bits_[a * words_ + b / 64] |= LocusMask{1} << (b % 64);
        });
    }

    bool differ(std::size_t a, std::size_t b) const {
        if (a > b) std::swap(a, b);
        return ((bits_[a * words_ + b / 64] >> (b % 64)) & 1) != 0;
    }

   private:
    std::size_t words_;
    std::vector<LocusMask> bits_;
};

// The search loops as stretches of parents run by the ordered writer: each
// stretch formats its text into a slot, and the slots go to the two files in
// the order of the loops.
class ParentSearch final : public OrderedUnits {
   public:
    ParentSearch(const GenotypeData& data, const TrioTables& tables, const DifferingPairs& differing,
                 OutputFile& parents, OutputFile& likelihoods)
        : data_(data),
          tables_(tables),
          differing_(differing),
          parents_(parents),
          likelihoods_(likelihoods),
          stretches_(parent_stretches(tables)) {}

    std::size_t unit_count() const override { return stretches_.size(); }

    void prepare_slots(std::size_t count) override { slots_ = std::vector<SlotTexts>(count); }

    void prepare_thread(std::size_t thread) override {
        if (threads_.size() <= thread) threads_.resize(thread + 1);
        threads_[thread] = std::make_unique<ThreadBuffers>(data_, tables_.clone_count);
    }

    void release_thread(std::size_t thread) override { threads_[thread].reset(); }

    void run_unit(std::size_t unit, std::size_t thread, std::size_t slot, UnitProgress& progress) override {
        const ParentStretch& stretch = stretches_[unit];
        SlotTexts& out = slots_[slot];
        ThreadBuffers& buffers = *threads_[thread];
        const std::size_t i = stretch.parent1;
        if (!tables_.clones[i].typed) return;
        const CloneRecord& parent1 = data_.clones[i];
        gather_candidates(tables_, i, buffers.gathered);
        for (std::size_t b = stretch.first_parent2; b < stretch.end_parent2; ++b) {
            if (!tables_.clones[b].typed) continue;
            const CloneRecord& parent2 = data_.clones[b];
            const LocusMask both_parents = tables_.clones[i].present & tables_.clones[b].present;
            const bool parents_differ = differing_.differ(i, b);
            for_each_possible_offspring(
                tables_, i, b, buffers.gathered, [&](std::size_t j, LocusMask first_of_1, LocusMask second_of_1) {
                    const LocusMask needed = both_parents & tables_.clones[j].present;
                    const LocusMask fitting =
                        (first_of_1 & tables_.second_shared(j, b)) | (tables_.first_shared(j, b) & second_of_1);
                    if ((needed & ~fitting) != 0) return;
                    const CloneRecord& offspring = data_.clones[j];
                    buffers.blocks.write(parent1, parent2, offspring, out.likelihoods);
                    if (parents_differ && differing_.differ(i, j) && differing_.differ(b, j))
                        write_parents_line(out.parents, parent1, parent2, offspring);
                    progress.held(out.likelihoods.size() + out.parents.size());
                });
        }
    }

    bool deliver(std::size_t slot) override {
        SlotTexts& out = slots_[slot];
        parents_.put_long(out.parents.text());
        likelihoods_.put_long(out.likelihoods.text());
        discard(slot);
        return !parents_.failed() && !likelihoods_.failed();
    }

    void discard(std::size_t slot) override {
        slots_[slot].parents.clear();
        slots_[slot].likelihoods.clear();
    }

   private:
    struct SlotTexts {
        TextBuffer parents;
        TextBuffer likelihoods;
    };
    struct ThreadBuffers {
        ThreadBuffers(const GenotypeData& data, std::size_t clone_count) : blocks(data) {
            gathered.reserve(clone_count);
        }
        LikelihoodBlockWriter blocks;
        std::vector<CandidateMasks> gathered;
    };

    const GenotypeData& data_;
    const TrioTables& tables_;
    const DifferingPairs& differing_;
    OutputFile& parents_;
    OutputFile& likelihoods_;
    const std::vector<ParentStretch> stretches_;
    std::vector<SlotTexts> slots_;
    std::vector<std::unique_ptr<ThreadBuffers>> threads_;
};

// Threads beyond this add little and each holds its own buffers.
constexpr int MAX_THREADS = 8;
// Below this many clones the search is done before threads would pay.
constexpr int FEWEST_CLONES_FOR_THREADS = 64;

}  // namespace

bool trio_compatible(const CloneRecord& parent1, const CloneRecord& parent2, const CloneRecord& offspring,
                     int locus_count) {
    for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(locus_count, 0)); ++k) {
        const AllelePair& o = offspring.alleles[k];
        const AllelePair& x = parent1.alleles[k];
        const AllelePair& y = parent2.alleles[k];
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

OrderedRunSettings default_search_settings(const GenotypeData& data) {
    OrderedRunSettings settings;
    settings.threads = data.clone_count < FEWEST_CLONES_FOR_THREADS ? 1 : std::min(available_cpus(), MAX_THREADS);
    return settings;
}

void search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods,
                  const OrderedRunSettings& settings) {
    if (data.clone_count < 3) return;
    const TrioTables tables = build_trio_tables(data, TrioTableOptions{}, settings);
    const OrderedRunSettings loops = table_loop_settings(settings, tables.clone_count);
    const DifferingPairs differing(data, tables.clone_count, loops);
    ParentSearch search(data, tables, differing, parents, likelihoods);
    OrderedWriter(search, settings).run();
}

void search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods) {
    search_trios(data, parents, likelihoods, default_search_settings(data));
}

}  // namespace morvanti
