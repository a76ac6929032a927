#include "relations/trio_matches.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "parentage/ordered_writer.h"
#include "parentage/trio_tables.h"

namespace morvanti {
namespace {

// The search loops as stretches of parents run by the ordered writer: each
// stretch collects its matches in a slot, and the slots are appended to the
// result in the order of the loops.
class TrioMatchSearch final : public OrderedUnits {
   public:
    TrioMatchSearch(const TrioTables& tables, const RelationOptions& options, std::vector<TrioMatch>& matches)
        : tables_(tables), options_(options), matches_(matches), stretches_(parent_stretches(tables)) {}

    std::size_t unit_count() const override { return stretches_.size(); }

    void prepare_slots(std::size_t count) override { slots_.assign(count, {}); }

    void prepare_thread(std::size_t thread) override {
        if (threads_.size() <= thread) threads_.resize(thread + 1);
        threads_[thread] = std::make_unique<std::vector<CandidateMasks>>();
        threads_[thread]->reserve(tables_.clone_count);
    }

    void release_thread(std::size_t thread) override { threads_[thread].reset(); }

    void run_unit(std::size_t unit, std::size_t thread, std::size_t slot, UnitProgress& progress) override {
        const ParentStretch& stretch = stretches_[unit];
        std::vector<TrioMatch>& out = slots_[slot];
        std::vector<CandidateMasks>& gathered = *threads_[thread];
        const std::size_t x = stretch.parent1;
        gather_candidates(tables_, x, gathered);
        for (std::size_t y = stretch.first_parent2; y < stretch.end_parent2; ++y) {
            const LocusMask both_parents = tables_.clones[x].present & tables_.clones[y].present;
            for_each_possible_offspring(
                tables_, x, y, gathered, [&](std::size_t o, LocusMask first_of_x, LocusMask second_of_x) {
                    const LocusMask compared = both_parents & tables_.clones[o].present;
                    const LocusMask fitting =
                        (first_of_x & tables_.second_shared(o, y)) | (tables_.first_shared(o, y) & second_of_x);
                    const LocusMask failing = compared & ~fitting;
                    if (!at_most(failing, options_.mismatches)) return;
                    if (std::popcount(compared) - std::popcount(failing) < options_.min_loci) return;
                    out.push_back({static_cast<int>(x), static_cast<int>(y), static_cast<int>(o), compared, failing});
                    progress.held(out.size() * sizeof(TrioMatch));
                });
        }
    }

    bool deliver(std::size_t slot) override {
        matches_.insert(matches_.end(), slots_[slot].begin(), slots_[slot].end());
        discard(slot);
        return true;
    }

    void discard(std::size_t slot) override { slots_[slot].clear(); }

   private:
    const TrioTables& tables_;
    const RelationOptions& options_;
    std::vector<TrioMatch>& matches_;
    const std::vector<ParentStretch> stretches_;
    std::vector<std::vector<TrioMatch>> slots_;
    std::vector<std::unique_ptr<std::vector<CandidateMasks>>> threads_;
};

}  // namespace

std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options) {
    OrderedRunSettings settings;
    settings.threads = std::max(options.threads, 1);
    return find_trio_matches(data, options, settings);
}

std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options,
                                         const OrderedRunSettings& settings) {
    std::vector<TrioMatch> matches;
    if (data.clone_count < 3 || options.mismatches < 0) return matches;
    // Every clone takes part, typed or not, as in the plain loops over all
    // trios of distinct clones.
    const TrioTables tables = build_trio_tables(data, {options.mismatches, false, std::nullopt}, settings);
    TrioMatchSearch search(tables, options, matches);
    OrderedWriter(search, settings).run();
    return matches;
}

}  // namespace morvanti
