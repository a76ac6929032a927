#include "relations/trio_matches.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "parentage/ordered_writer.h"
#include "parentage/trio_tables.h"

namespace morvanti {
namespace {

// The search loops as stretches of parents run by the ordered writer: each
// stretch collects its matches in a slot, and the slots are handed on in the
// order of the loops.
class TrioMatchSearch final : public OrderedUnits {
   public:
    TrioMatchSearch(const TrioTables& tables, const RelationOptions& options,
                    const std::function<void(const TrioMatch&)>& visit)
        : tables_(tables), options_(options), visit_(visit), stretches_(tables) {}

    std::size_t unit_count() const override { return stretches_.size(); }

    void prepare_slots(std::size_t count) override { slots_.assign(count, {}); }

    void prepare_thread(std::size_t thread) override {
        if (threads_.size() <= thread) threads_.resize(thread + 1);
        threads_[thread] = std::make_unique<GatheredCandidates>(gathered_room(tables_));
    }

    void release_thread(std::size_t thread) override { threads_[thread].reset(); }

    void run_unit(std::size_t unit, std::size_t thread, std::size_t slot, UnitProgress& progress) override {
        const ParentStretch stretch = stretches_[unit];
        std::vector<TrioMatch>& out = slots_[slot];
        GatheredCandidates& gathered = *threads_[thread];
        const std::size_t x = stretch.parent1;
        gather_candidates(tables_, x, gathered);
        for (std::size_t y = stretch.first_parent2; y < stretch.end_parent2; ++y) {
            const LocusMask both_parents = tables_.clones[x].present & tables_.clones[y].present;
            for_each_possible_offspring(
                tables_, x, y, gathered, [&](std::size_t o, const SharedMasks& with_x, const SharedMasks& with_y) {
                    const LocusMask compared = both_parents & tables_.clones[o].present;
                    const LocusMask fitting = (with_x.first & with_y.second) | (with_y.first & with_x.second);
                    const LocusMask failing = compared & ~fitting;
                    if (!at_most(failing, options_.mismatches)) return;
                    if (std::popcount(compared) - std::popcount(failing) < options_.min_loci) return;
                    out.push_back({static_cast<int>(x), static_cast<int>(y), static_cast<int>(o), compared, failing});
                    progress.held(out.size() * sizeof(TrioMatch));
                });
        }
    }

    bool deliver(std::size_t slot) override {
        for (const TrioMatch& match : slots_[slot]) visit_(match);
        discard(slot);
        return true;
    }

    void discard(std::size_t slot) override { slots_[slot].clear(); }

   private:
    const TrioTables& tables_;
    const RelationOptions& options_;
    const std::function<void(const TrioMatch&)>& visit_;
    const ParentStretches stretches_;
    std::vector<std::vector<TrioMatch>> slots_;
    std::vector<std::unique_ptr<GatheredCandidates>> threads_;
};

}  // namespace

OrderedRunSettings relation_run_settings(const RelationOptions& options) {
    OrderedRunSettings settings;
    settings.threads = std::max(options.threads, 1);
    return settings;
}

void visit_trio_matches(const GenotypeData& data, const RelationOptions& options, const OrderedRunSettings& settings,
                        const std::function<void(const TrioMatch&)>& visit) {
    if (data.clone_count < 3 || options.mismatches < 0) return;
    // Every clone takes part, typed or not, as in the plain loops over all
    // trios of distinct clones.
    const TrioTables tables =
        build_trio_tables(data, {options.mismatches, false, std::nullopt, std::nullopt}, settings);
    TrioMatchSearch search(tables, options, visit);
    OrderedWriter(search, settings).run();
}

void visit_trio_matches(const GenotypeData& data, const RelationOptions& options,
                        const std::function<void(const TrioMatch&)>& visit) {
    visit_trio_matches(data, options, relation_run_settings(options), visit);
}

std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options) {
    return find_trio_matches(data, options, relation_run_settings(options));
}

std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options,
                                         const OrderedRunSettings& settings) {
    std::vector<TrioMatch> matches;
    visit_trio_matches(data, options, settings, [&](const TrioMatch& match) { matches.push_back(match); });
    return matches;
}

}  // namespace morvanti
