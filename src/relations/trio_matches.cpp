#include "relations/trio_matches.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>

#include "parentage/ordered_writer.h"
#include "parentage/trio_tables.h"

namespace morvanti {
namespace {

// What a parent (1) shares with each of its candidates, in the order of its
// list (by level), gathered once for all the stretches of the parent.
struct GatheredParent {
    std::optional<std::size_t> parent1;
    std::vector<CandidateMasks> candidates;
};

// The search loops as stretches of parents (1) run by the ordered writer:
// each stretch collects its matches in a slot, ordered by parent (2) and
// offspring, and the slots are handed on in the order of the loops.
//
// A trio of parents x, y and offspring o fails at every locus where x and o
// are complete, o has no allele of x and y is complete, so it fails at no
// more than K loci only if o lacks alleles of x at no more than K + lacking(y)
// loci, and y lacks alleles of o at no more than K + lacking(x). Where both
// parents are sparse, o is therefore a candidate of x and y a candidate of o,
// at those levels, and the search goes from x to its candidates and from each
// of them to its own: the work grows with the trios that come near, not with
// the pairs of parents. A pair with a parent that is not sparse is tried
// with the candidates of the sparse one at the level the other allows, and
// two parents that are not sparse with every offspring.
class TrioMatchSearch final : public OrderedUnits {
   public:
    TrioMatchSearch(const TrioTables& tables, const RelationOptions& options,
                    const std::function<void(const TrioMatch&)>& visit)
        : tables_(tables),
          options_(options),
          visit_(visit),
          stretches_(ParentStretches::by_parent(tables, sizeof(TrioMatch))) {
        for (std::size_t c = 0; c < tables.clone_count; ++c)
            if (!tables.clones[c].sparse && tables.takes_part(c)) not_sparse_.push_back(c);
    }

    std::size_t unit_count() const override { return stretches_.size(); }

    void prepare_slots(std::size_t count) override { slots_.assign(count, {}); }

    void prepare_thread(std::size_t thread) override {
        if (threads_.size() <= thread) threads_.resize(thread + 1);
        threads_[thread] = std::make_unique<GatheredParent>();
        threads_[thread]->candidates.reserve(tables_.clone_count);
    }

    void release_thread(std::size_t thread) override { threads_[thread].reset(); }

    void run_unit(std::size_t unit, std::size_t thread, std::size_t slot, UnitProgress&) override {
        const ParentStretch stretch = stretches_[unit];
        std::vector<TrioMatch>& out = slots_[slot];
        out.clear();
        const std::size_t x = stretch.parent1;
        if (!tables_.takes_part(x)) return;
        GatheredParent& gathered = *threads_[thread];
        if (gathered.parent1 != x) {
            gathered.parent1.reset();
            gather_candidates(tables_, x, gathered.candidates);
            gathered.parent1 = x;
        }
        if (tables_.clones[x].sparse) {
            sparse_with_sparse(stretch, gathered.candidates, out);
            sparse_with_others(stretch, out);
        } else {
            others_with_sparse(stretch, gathered.candidates, out);
            others_with_others(stretch, out);
        }
        std::sort(out.begin(), out.end(), [](const TrioMatch& a, const TrioMatch& b) {
            return a.parent2 != b.parent2 ? a.parent2 < b.parent2 : a.offspring < b.offspring;
        });
    }

    bool deliver(std::size_t slot) override {
        for (const TrioMatch& match : slots_[slot]) visit_(match);
        discard(slot);
        return true;
    }

    void discard(std::size_t slot) override { slots_[slot].clear(); }

   private:
    // Tests the trio and keeps it when it fails at no more than K loci and
    // passes at least M.
    void test(std::size_t x, std::size_t y, std::size_t o, const SharedMasks& with_x, const SharedMasks& with_y,
              std::vector<TrioMatch>& out) const {
        const LocusMask compared = tables_.clones[x].present & tables_.clones[y].present & tables_.clones[o].present;
        const LocusMask fitting = (with_x.first & with_y.second) | (with_y.first & with_x.second);
        const LocusMask failing = compared & ~fitting;
        if (!at_most(failing, options_.mismatches)) return;
        if (std::popcount(compared) - std::popcount(failing) < options_.min_loci) return;
        out.push_back({static_cast<int>(x), static_cast<int>(y), static_cast<int>(o), compared, failing});
    }

    static bool within(const ParentStretch& stretch, std::size_t y) {
        return y >= stretch.first_parent2 && y < stretch.end_parent2;
    }

    // Both parents sparse: from x to each candidate o, from o to its
    // candidates y at the levels x allows, as far as they lack loci enough
    // for o's level with x.
    void sparse_with_sparse(const ParentStretch& stretch, const std::vector<CandidateMasks>& candidates,
                            std::vector<TrioMatch>& out) const {
        const std::size_t x = stretch.parent1;
        const int tolerance = tables_.tolerance;
        const LocusMask present_x = tables_.clones[x].present;
        const auto y_levels = static_cast<std::size_t>(tolerance + tables_.clones[x].lacking);
        for (std::size_t level = 0; level < tables_.level_count; ++level) {
            const int lacking_needed = static_cast<int>(level) - tolerance;
            const std::size_t level_end = tables_.cell_start(x, level + 1, 0);
            for (std::size_t at = tables_.cell_start(x, level, 0); at < level_end; ++at) {
                const CandidateMasks& candidate = candidates[at];
                const std::size_t o = candidate.offspring;
                const std::size_t levels = std::min(y_levels + 1, tables_.level_count);
                // The classes of the sparse candidates lacking enough loci.
                const std::size_t classes_end =
                    tables_.class_count - static_cast<std::size_t>(std::max(lacking_needed, 0));
                const std::uint32_t* of_o = tables_.candidates[o].data();
                for (std::size_t b_level = 0; b_level < levels; ++b_level) {
                    for (std::size_t cls = 1; cls < classes_end; ++cls) {
                        // Positions ascend within a cell: from the last down
                        // to the first beyond the stretch's start.
                        const std::size_t first = tables_.cell_start(o, b_level, cls);
                        for (std::size_t b = tables_.cell_start(o, b_level, cls + 1); b-- > first;) {
                            const std::size_t y = of_o[b];
                            if (y < stretch.first_parent2) break;
                            if (y >= stretch.end_parent2) continue;
                            if (!at_most(candidate.unshared & tables_.clones[y].present, tolerance)) continue;
                            const SharedMasks with_y = tables_.shared(o, y);
                            if (!at_most(tables_.unshared(y, o, with_y) & present_x, tolerance)) continue;
                            test(x, y, o, candidate.shared, with_y, out);
                        }
                    }
                }
            }
        }
    }

    // Sparse x with the parents (2) that are not: o is a candidate of y at
    // the levels x allows.
    void sparse_with_others(const ParentStretch& stretch, std::vector<TrioMatch>& out) const {
        const std::size_t x = stretch.parent1;
        const int tolerance = tables_.tolerance;
        const LocusMask present_x = tables_.clones[x].present;
        const auto levels = static_cast<std::size_t>(tolerance + tables_.clones[x].lacking);
        const auto from = std::lower_bound(not_sparse_.begin(), not_sparse_.end(), stretch.first_parent2);
        for (auto it = from; it != not_sparse_.end() && *it < stretch.end_parent2; ++it) {
            const std::size_t y = *it;
            const std::vector<std::uint32_t>& of_y = tables_.candidates[y];
            const std::size_t end = tables_.levels_end(y, levels);
            for (std::size_t at = 0; at < end; ++at) {
                const std::size_t o = of_y[at];
                if (o == x) continue;
                const SharedMasks with_y = tables_.shared(o, y);
                if (!at_most(tables_.unshared(y, o, with_y) & present_x, tolerance)) continue;
                const SharedMasks with_x = tables_.shared(o, x);
                if (!at_most(tables_.unshared(x, o, with_x) & tables_.clones[y].present, tolerance)) continue;
                test(x, y, o, with_x, with_y, out);
            }
        }
    }

    // x not sparse with sparse parents (2): o is a candidate of x at the
    // levels y allows.
    void others_with_sparse(const ParentStretch& stretch, const std::vector<CandidateMasks>& candidates,
                            std::vector<TrioMatch>& out) const {
        const std::size_t x = stretch.parent1;
        const int tolerance = tables_.tolerance;
        const LocusMask present_x = tables_.clones[x].present;
        for (std::size_t y = stretch.first_parent2; y < stretch.end_parent2; ++y) {
            const TrioClone& parent2 = tables_.clones[y];
            if (!parent2.sparse || !tables_.takes_part(y)) continue;
            const std::size_t end = tables_.levels_end(x, static_cast<std::size_t>(tolerance + parent2.lacking));
            for (std::size_t at = 0; at < end; ++at) {
                const CandidateMasks& candidate = candidates[at];
                const std::size_t o = candidate.offspring;
                if (o == y || !at_most(candidate.unshared & parent2.present, tolerance)) continue;
                const SharedMasks with_y = tables_.shared(o, y);
                if (!at_most(tables_.unshared(y, o, with_y) & present_x, tolerance)) continue;
                test(x, y, o, candidate.shared, with_y, out);
            }
        }
    }

    // Two parents that are not sparse: every offspring.
    void others_with_others(const ParentStretch& stretch, std::vector<TrioMatch>& out) const {
        const std::size_t x = stretch.parent1;
        const auto from = std::lower_bound(not_sparse_.begin(), not_sparse_.end(), stretch.first_parent2);
        for (auto it = from; it != not_sparse_.end() && *it < stretch.end_parent2; ++it) {
            const std::size_t y = *it;
            for (std::size_t o = 0; o < tables_.clone_count; ++o)
                if (o != x && o != y && tables_.takes_part(o))
                    test(x, y, o, tables_.shared(o, x), tables_.shared(o, y), out);
        }
    }

    const TrioTables& tables_;
    const RelationOptions& options_;
    const std::function<void(const TrioMatch&)>& visit_;
    const ParentStretches stretches_;
    std::vector<std::size_t> not_sparse_;  // ascending, those taking part
    std::vector<std::vector<TrioMatch>> slots_;
    std::vector<std::unique_ptr<GatheredParent>> threads_;
};

}  // namespace

OrderedRunSettings relation_run_settings(const RelationOptions& options) {
    OrderedRunSettings settings;
    settings.threads = std::max(options.threads, 1);
    return settings;
}

void visit_trio_matches(const TrioTables& tables, const RelationOptions& options, const OrderedRunSettings& settings,
                        const std::function<void(const TrioMatch&)>& visit) {
    if (tables.clone_count < 3 || options.mismatches < 0) return;
    TrioMatchSearch search(tables, options, visit);
    OrderedWriter(search, settings).run();
}

void visit_trio_matches(const GenotypeData& data, const RelationOptions& options, const OrderedRunSettings& settings,
                        const std::function<void(const TrioMatch&)>& visit) {
    if (data.clone_count < 3 || options.mismatches < 0) return;
    // Every clone takes part, typed or not, as in the plain loops over all
    // trios of distinct clones.
    const TrioTables tables =
        build_trio_tables(data, {options.mismatches, false, std::nullopt, std::nullopt, true}, settings);
    visit_trio_matches(tables, options, settings, visit);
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
