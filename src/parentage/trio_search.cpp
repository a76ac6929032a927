#include "parentage/trio_search.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "compare/genotype_mismatch.h"
#include "parentage/likelihood_report.h"
#include "parentage/placed_writes.h"
#include "parentage/thread_count.h"
#include "parentage/trio_tables.h"

namespace morvanti {
namespace {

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

// The likelihood text of a trio that passes: about this much per locus and
// this much more for its names and products.
constexpr std::size_t BLOCK_BYTES_PER_LOCUS = 260;
constexpr std::size_t BLOCK_BYTES_BESIDES = 400;

// The search loops as stretches of parents run by the ordered writer: each
// stretch formats its text into a slot, and the slots go to the two files in
// the order of the loops. Where the likelihood file is a regular file its
// texts are placed in that order and written by the threads at once.
class ParentSearch final : public OrderedUnits {
   public:
    ParentSearch(const GenotypeData& data, const TrioTables& tables, OutputFile& parents, OutputFile& likelihoods,
                 PlacedWrites& placed)
        : data_(data),
          tables_(tables),
          parents_(parents),
          likelihoods_(likelihoods),
          placed_(placed),
          stretches_(tables, BLOCK_BYTES_BESIDES + BLOCK_BYTES_PER_LOCUS * tables.locus_count) {}

    std::size_t unit_count() const override { return stretches_.size(); }

    void prepare_slots(std::size_t count) override {
        slots_ = std::vector<SlotTexts>(count);
        for (SlotTexts& slot : slots_) slot.likelihoods = std::make_unique<TextBuffer>();
    }

    void prepare_thread(std::size_t thread) override {
        if (threads_.size() <= thread) threads_.resize(thread + 1);
        threads_[thread] = std::make_unique<ThreadBuffers>(data_, tables_);
    }

    void release_thread(std::size_t thread) override { threads_[thread].reset(); }

    void run_unit(std::size_t unit, std::size_t thread, std::size_t slot, UnitProgress& progress) override {
        const ParentStretch stretch = stretches_[unit];
        SlotTexts& out = slots_[slot];
        ThreadBuffers& buffers = *threads_[thread];
        placed_.write_waiting();
        const std::size_t i = stretch.parent1;
        if (!tables_.clones[i].typed) return;
        const CloneRecord& parent1 = data_.clones[i];
        gather_candidates(tables_, i, buffers.gathered);
        buffers.differ_from.ask_for(i);
        for (std::size_t b = stretch.first_parent2; b < stretch.end_parent2; ++b) {
            if (!tables_.clones[b].typed) continue;
            const CloneRecord& parent2 = data_.clones[b];
            const LocusMask both_parents = tables_.clones[i].present & tables_.clones[b].present;
            // Whether two clones differ is asked only of the trios that
            // pass, and of the parents once for all their offspring.
            std::optional<bool> parents_differ;
            for_each_possible_offspring(tables_, i, b, buffers.gathered,
                                        [&](std::size_t j, const SharedMasks& with1, const SharedMasks& with2) {
                                            const LocusMask needed = both_parents & tables_.clones[j].present;
                                            const LocusMask fitting =
                                                (with1.first & with2.second) | (with2.first & with1.second);
                                            if ((needed & ~fitting) != 0) return;
                                            const CloneRecord& offspring = data_.clones[j];
                                            buffers.blocks.write(parent1, parent2, offspring, *out.likelihoods);
                                            if (!parents_differ) parents_differ = genotypes_differ(parent1, parent2);
                                            if (*parents_differ && buffers.differ_from.differs(data_, j) &&
                                                genotypes_differ(parent2, offspring))
                                                write_parents_line(out.parents, parent1, parent2, offspring);
                                            progress.held(out.likelihoods->size() + out.parents.size());
                                        });
        }
    }

    bool deliver(std::size_t slot) override {
        SlotTexts& out = slots_[slot];
        parents_.put_long(out.parents.text());
        bool placed = true;
        if (placed_.active())
            placed = placed_.place(out.likelihoods);
        else
            likelihoods_.put_long(out.likelihoods->text());
        discard(slot);
        return placed && !parents_.failed() && !likelihoods_.failed();
    }

    void discard(std::size_t slot) override {
        slots_[slot].parents.clear();
        slots_[slot].likelihoods->clear();
    }

   private:
    struct SlotTexts {
        TextBuffer parents;
        std::unique_ptr<TextBuffer> likelihoods;  // handed to the placed writes whole
    };
    // Whether the parent (1) of a thread's stretches differs from a clone,
    // found once for all the parents (2) it is asked with.
    class DifferFromParent1 {
       public:
        explicit DifferFromParent1(std::size_t clone_count) : known_(clone_count, Known::not_asked) {}
        void ask_for(std::size_t parent1) {
            if (parent1_ == parent1) return;
            std::fill(known_.begin(), known_.end(), Known::not_asked);
            parent1_ = parent1;
        }
        bool differs(const GenotypeData& data, std::size_t clone) {
            Known& known = known_[clone];
            if (known == Known::not_asked)
                known = genotypes_differ(data.clones[*parent1_], data.clones[clone]) ? Known::differ : Known::same;
            return known == Known::differ;
        }

       private:
        enum class Known : std::uint8_t { not_asked, same, differ };
        std::optional<std::size_t> parent1_;
        std::vector<Known> known_;
    };
    struct ThreadBuffers {
        ThreadBuffers(const GenotypeData& data, const TrioTables& tables)
            : blocks(data), gathered(gathered_room(tables)), differ_from(tables.clone_count) {}
        LikelihoodBlockWriter blocks;
        GatheredCandidates gathered;
        DifferFromParent1 differ_from;
    };

    const GenotypeData& data_;
    const TrioTables& tables_;
    OutputFile& parents_;
    OutputFile& likelihoods_;
    PlacedWrites& placed_;
    const ParentStretches stretches_;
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
    // A text waiting to be written for each thread beyond the first; one
    // thread writes each text as it is placed.
    PlacedWrites placed(likelihoods, static_cast<std::size_t>(std::max(settings.threads, 1) - 1));
    ParentSearch search(data, tables, parents, likelihoods, placed);
    try {
        OrderedWriter(search, settings).run();
    } catch (...) {
        placed.finish();
        throw;
    }
    placed.finish();
}

void search_trios(const GenotypeData& data, OutputFile& parents, OutputFile& likelihoods) {
    search_trios(data, parents, likelihoods, default_search_settings(data));
}

}  // namespace morvanti
