#include "relations/trio_matches.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <memory>

#include "parentage/ordered_writer.h"
#include "parentage/trio_tables.h"

namespace morvanti {
namespace {

// A clone near clone c, as a parent of offspring c or as an offspring of
// parent c, with the masks of the pair.
struct NearClone {
    std::uint32_t clone = 0;
    int level = 0;               // popcount(unshared)
    int lacking = 0;             // popcount(lacking_loci)
    LocusMask unshared = 0;      // loci where both are complete and the offspring has no allele of the parent
    LocusMask lacking_loci = 0;  // loci where c is complete and this clone lacks an allele
    SharedMasks shared;          // shared(offspring, parent)
};

// What a thread keeps between units: room for the candidates of one clone.
struct SearchScratch {
    std::vector<NearClone> parents;
    std::vector<std::uint32_t> low;    // the parents at a level of K at most
    std::vector<std::uint32_t> cells;  // where each cell of `lacking` starts
    std::vector<std::uint32_t> lacking;
    std::vector<SharedMasks> not_sparse_shared;  // with each parent that is not sparse
};

// The clones that can be in a trio with clone c (see
// for_each_possible_offspring): those other than c that take part and lack
// c's alleles at no more than sparse_limit + K loci, in the file's order,
// with their masks. As parents of offspring c (Side::parents) only the
// sparse ones; as offspring of parent c (Side::offspring) all. Counting the
// loci of n masks for each clone is much of the search, so it is compiled
// twice, once for the processor's bit count instruction.
enum class Side { parents, offspring };

template <Side side>
[[gnu::always_inline]] inline void gather_near(const TrioTables& tables, std::size_t c, std::vector<NearClone>& near) {
    near.clear();
    const int slack = tables.sparse_limit + tables.tolerance;
    const LocusMask present_c = tables.clones[c].present;
    for (std::size_t other = 0; other < tables.clone_count; ++other) {
        if (other == c || !tables.takes_part(other)) continue;
        if constexpr (side == Side::parents)
            if (!tables.clones[other].sparse) continue;
        NearClone found;
        found.clone = static_cast<std::uint32_t>(other);
        if constexpr (side == Side::parents) {
            found.shared = tables.shared(c, other);
            found.unshared = tables.unshared(other, c, found.shared);
        } else {
            found.shared = tables.shared(other, c);
            found.unshared = tables.unshared(c, other, found.shared);
        }
        found.level = std::popcount(found.unshared);
        if (found.level > slack) continue;
        found.lacking_loci = present_c & ~tables.clones[other].present;
        found.lacking = std::popcount(found.lacking_loci);
        near.push_back(found);
    }
}

template <Side side>
MORVANTI_WITH_BIT_COUNT void gather_near_in_hardware(const TrioTables& tables, std::size_t c,
                                                     std::vector<NearClone>& near) {
    gather_near<side>(tables, c, near);
}

template <Side side>
void gather_near_plain(const TrioTables& tables, std::size_t c, std::vector<NearClone>& near) {
    gather_near<side>(tables, c, near);
}

template <Side side>
void gather_near_clones(const TrioTables& tables, std::size_t c, std::vector<NearClone>& near) {
    if (counts_bits_in_hardware())
        gather_near_in_hardware<side>(tables, c, near);
    else
        gather_near_plain<side>(tables, c, near);
}

// The search of the trios that fail at no more than K loci.
//
// A trio of parents x, y and offspring o fails at every locus of
// unshared(x, o) where y is complete, and at every locus of unshared(y, o)
// where x is complete. So it fails at no more than K loci only if y lacks all
// but K of the loci of unshared(x, o), and x all but K of those of
// unshared(y, o); in particular level(x) = popcount(unshared(x, o)) is at most
// K plus the loci y lacks, and the other way round.
//
// Two sparse parents are therefore both near o (see
// for_each_possible_offspring) and are paired among the clones near o, which
// are gathered once for o: two at a level of K at most all pair; a clone y
// above K pairs only with clones that lack one locus of unshared(y, o) at
// least and level(y) - K loci in all, at a level of K plus the loci y lacks
// at most, which lists of the near clones lacking each locus, by level and by
// the loci they lack, give at once (only the lists of the first K + 1 loci of
// unshared(y, o) need be read, as x lacks all but K of them). A sparse parent
// with one that is not is found from the clones near the latter, at the
// levels the sparse one allows; two parents that are not sparse are tried
// with every offspring.
//
// The units are stretches of offspring, then the parents that are not
// sparse; their matches are handed on unit by unit, in the order of the
// units, whatever the threads.
class TrioMatchSearch final : public OrderedUnits {
   public:
    // Each unit's matches, in the order of the units, go to `deliver`.
    TrioMatchSearch(const TrioTables& tables, const RelationOptions& options,
                    const std::function<void(const TrioMatch&)>& deliver)
        : tables_(tables), options_(options), deliver_(deliver) {
        for (std::size_t c = 0; c < tables.clone_count; ++c)
            if (!tables.clones[c].sparse && tables.takes_part(c)) not_sparse_.push_back(c);
        // Up to 64 offspring a unit, a few hundred units at least, and fewer
        // offspring where the pairs of parents that are not sparse make each
        // one costly.
        const std::size_t pairs = not_sparse_.size() * not_sparse_.size() / 2;
        per_unit_ = std::clamp<std::size_t>(
            std::min(tables.clone_count / 256, 64 * 4096 / std::max<std::size_t>(pairs, 4096)), 1, 64);
        offspring_units_ = (tables.clone_count + per_unit_ - 1) / per_unit_;
        levels_ = static_cast<std::size_t>(tables.sparse_limit + tables.tolerance) + 1;
        classes_ = static_cast<std::size_t>(tables.sparse_limit) + 1;
    }

    std::size_t unit_count() const override { return offspring_units_ + not_sparse_.size(); }

    void prepare_slots(std::size_t count) override { slots_.assign(count, {}); }

    void prepare_thread(std::size_t thread) override {
        if (threads_.size() <= thread) threads_.resize(thread + 1);
        threads_[thread] = std::make_unique<SearchScratch>();
        threads_[thread]->cells.resize(tables_.locus_count * levels_ * classes_ + 1);
    }

    void release_thread(std::size_t thread) override { threads_[thread].reset(); }

    void run_unit(std::size_t unit, std::size_t thread, std::size_t slot, UnitProgress&) override {
        std::vector<TrioMatch>& out = slots_[slot];
        out.clear();
        SearchScratch& scratch = *threads_[thread];
        if (unit >= offspring_units_) {
            with_parent_not_sparse(not_sparse_[unit - offspring_units_], scratch, out);
            return;
        }
        const std::size_t end = std::min(tables_.clone_count, (unit + 1) * per_unit_);
        for (std::size_t o = unit * per_unit_; o < end; ++o) {
            if (!tables_.takes_part(o)) continue;
            sparse_parents_of(o, scratch, out);
            parents_not_sparse(o, scratch, out);
        }
    }

    bool deliver(std::size_t slot) override {
        for (const TrioMatch& match : slots_[slot]) deliver_(match);
        discard(slot);
        return true;
    }

    void discard(std::size_t slot) override { slots_[slot] = {}; }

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
        const auto [first, second] = std::minmax(x, y);
        out.push_back({static_cast<int>(first), static_cast<int>(second), static_cast<int>(o), compared, failing});
    }

    void test(const NearClone& x, const NearClone& y, std::size_t o, std::vector<TrioMatch>& out) const {
        const int tolerance = tables_.tolerance;
        if (!at_most(x.unshared & ~y.lacking_loci, tolerance) || !at_most(y.unshared & ~x.lacking_loci, tolerance))
            return;
        test(x.clone, y.clone, o, x.shared, y.shared, out);
    }

    std::size_t cell(std::size_t locus, int level, int lacking) const {
        const auto lacked = static_cast<std::size_t>(std::min(lacking, tables_.sparse_limit));
        return (locus * levels_ + static_cast<std::size_t>(level)) * classes_ + (classes_ - 1 - lacked);
    }

    void sparse_parents_of(std::size_t o, SearchScratch& scratch, std::vector<TrioMatch>& out) const {
        const int tolerance = tables_.tolerance;
        std::vector<NearClone>& parents = scratch.parents;
        gather_near_clones<Side::parents>(tables_, o, parents);
        scratch.low.clear();
        for (std::size_t at = 0; at < parents.size(); ++at)
            if (parents[at].level <= tolerance) scratch.low.push_back(static_cast<std::uint32_t>(at));
        // The candidates lacking each locus, by level, the most lacking first
        // (a counting sort into cells).
        std::vector<std::uint32_t>& cells = scratch.cells;
        std::fill(cells.begin(), cells.end(), 0);
        for (const NearClone& parent : parents)
            for (LocusMask left = parent.lacking_loci; left != 0; left &= left - 1)
                ++cells[cell(static_cast<std::size_t>(std::countr_zero(left)), parent.level, parent.lacking) + 1];
        for (std::size_t c = 1; c < cells.size(); ++c) cells[c] += cells[c - 1];
        scratch.lacking.resize(cells.back());
        for (std::size_t at = 0; at < parents.size(); ++at) {
            const NearClone& parent = parents[at];
            for (LocusMask left = parent.lacking_loci; left != 0; left &= left - 1)
                scratch.lacking[cells[cell(static_cast<std::size_t>(std::countr_zero(left)), parent.level,
                                           parent.lacking)]++] = static_cast<std::uint32_t>(at);
        }
        // Each cell now starts where the one before it started.
        for (std::size_t c = cells.size() - 1; c > 0; --c) cells[c] = cells[c - 1];
        cells[0] = 0;

        // Two parents at a level of K at most.
        for (std::size_t i = 0; i < scratch.low.size(); ++i)
            for (std::size_t j = i + 1; j < scratch.low.size(); ++j)
                test(parents[scratch.low[i]], parents[scratch.low[j]], o, out);
        // A parent y above K with the parents lacking enough of its loci;
        // a pair of two such parents is taken from the one later in the file.
        const int top_level = static_cast<int>(levels_) - 1;
        for (const NearClone& y : parents) {
            const int needed = y.level - tolerance;
            if (needed <= 0 || needed > tables_.sparse_limit) continue;
            const int x_levels = std::min(tolerance + y.lacking, top_level);
            // x lacks `needed` of the level(y) loci, so the first of them
            // that x lacks is one of the first K + 1.
            int lists = tolerance + 1;
            for (LocusMask left = y.unshared; left != 0 && lists-- > 0; left &= left - 1) {
                const auto locus = static_cast<std::size_t>(std::countr_zero(left));
                const LocusMask before = (LocusMask{1} << locus) - 1;
                for (int level = 0; level <= x_levels; ++level) {
                    // Those lacking `needed` loci or more.
                    const std::size_t end = cells[cell(locus, level, needed) + 1];
                    for (std::size_t at = cells[cell(locus, level, tables_.sparse_limit)]; at < end; ++at) {
                        const NearClone& x = parents[scratch.lacking[at]];
                        // Once, at the first locus of unshared(y, o) that x lacks.
                        if ((x.lacking_loci & y.unshared & before) != 0) continue;
                        if (x.level > tolerance && x.clone > y.clone) continue;
                        test(x, y, o, out);
                    }
                }
            }
        }
    }

    // Two parents that are not sparse: with every offspring, the masks of
    // each with o made once.
    void parents_not_sparse(std::size_t o, SearchScratch& scratch, std::vector<TrioMatch>& out) const {
        std::vector<SharedMasks>& with = scratch.not_sparse_shared;
        with.clear();
        for (const std::size_t parent : not_sparse_) with.push_back(tables_.shared(o, parent));
        for (std::size_t i = 0; i < not_sparse_.size(); ++i) {
            const std::size_t x = not_sparse_[i];
            if (x == o) continue;
            for (std::size_t j = i + 1; j < not_sparse_.size(); ++j) {
                const std::size_t y = not_sparse_[j];
                if (y != o) test(x, y, o, with[i], with[j], out);
            }
        }
    }

    // Parent y that is not sparse with every sparse parent x: o is a
    // candidate of y at a level of K plus the loci x lacks at most.
    void with_parent_not_sparse(std::size_t y, SearchScratch& scratch, std::vector<TrioMatch>& out) const {
        const int tolerance = tables_.tolerance;
        std::vector<NearClone>& offspring = scratch.parents;  // here the clones near y as offspring
        gather_near_clones<Side::offspring>(tables_, y, offspring);
        std::stable_sort(offspring.begin(), offspring.end(),
                         [](const NearClone& a, const NearClone& b) { return a.level < b.level; });
        const LocusMask present_y = tables_.clones[y].present;
        for (std::size_t x = 0; x < tables_.clone_count; ++x) {
            const TrioClone& parent = tables_.clones[x];
            if (!parent.sparse || !tables_.takes_part(x)) continue;
            const int most = tolerance + parent.lacking;
            for (const NearClone& o : offspring) {
                if (o.level > most) break;
                if (o.clone == x || !at_most(o.unshared & parent.present, tolerance)) continue;
                const SharedMasks with_x = tables_.shared(o.clone, x);
                if (!at_most(tables_.unshared(x, o.clone, with_x) & present_y, tolerance)) continue;
                test(x, y, o.clone, with_x, o.shared, out);
            }
        }
    }

    const TrioTables& tables_;
    const RelationOptions& options_;
    const std::function<void(const TrioMatch&)>& deliver_;
    std::vector<std::size_t> not_sparse_;  // ascending, those taking part
    std::size_t per_unit_ = 64;
    std::size_t offspring_units_ = 0;
    std::size_t levels_ = 1;
    std::size_t classes_ = 1;
    std::vector<std::vector<TrioMatch>> slots_;
    std::vector<std::unique_ptr<SearchScratch>> threads_;
};

// The tables the search reads: every clone takes part, typed or not, as in
// the plain loops over all trios of distinct clones, and no candidate lists.
TrioTables search_tables(const GenotypeData& data, const RelationOptions& options, const OrderedRunSettings& settings) {
    return build_trio_tables(data, {options.mismatches, false, std::nullopt, std::nullopt, false}, settings);
}

}  // namespace

OrderedRunSettings relation_run_settings(const RelationOptions& options) {
    OrderedRunSettings settings;
    settings.threads = std::max(options.threads, 1);
    return settings;
}

void visit_trio_matches(const TrioTables& tables, const RelationOptions& options, const OrderedRunSettings& settings,
                        const std::function<void(const TrioMatch&)>& visit,
                        const std::function<void(std::size_t)>& count) {
    // Gathered in a deque, so that the matches visited are let go block by
    // block, and sorted into the order of the loops.
    std::deque<TrioMatch> all;
    visit_trio_matches_unordered(tables, options, settings, [&](const TrioMatch& match) { all.push_back(match); });
    std::sort(all.begin(), all.end(), [](const TrioMatch& a, const TrioMatch& b) {
        if (a.parent1 != b.parent1) return a.parent1 < b.parent1;
        if (a.parent2 != b.parent2) return a.parent2 < b.parent2;
        return a.offspring < b.offspring;
    });
    if (count) count(all.size());
    for (; !all.empty(); all.pop_front()) visit(all.front());
}

void visit_trio_matches_unordered(const TrioTables& tables, const RelationOptions& options,
                                  const OrderedRunSettings& settings,
                                  const std::function<void(const TrioMatch&)>& visit) {
    if (tables.clone_count < 3 || options.mismatches < 0) return;
    TrioMatchSearch search(tables, options, visit);
    OrderedWriter(search, settings).run();
}

void visit_trio_matches_unordered(const GenotypeData& data, const RelationOptions& options,
                                  const std::function<void(const TrioMatch&)>& visit) {
    if (data.clone_count < 3 || options.mismatches < 0) return;
    const OrderedRunSettings settings = relation_run_settings(options);
    visit_trio_matches_unordered(search_tables(data, options, settings), options, settings, visit);
}

void visit_trio_matches(const GenotypeData& data, const RelationOptions& options, const OrderedRunSettings& settings,
                        const std::function<void(const TrioMatch&)>& visit,
                        const std::function<void(std::size_t)>& count) {
    if (data.clone_count < 3 || options.mismatches < 0) {
        if (count) count(0);
        return;
    }
    visit_trio_matches(search_tables(data, options, settings), options, settings, visit, count);
}

void visit_trio_matches(const GenotypeData& data, const RelationOptions& options,
                        const std::function<void(const TrioMatch&)>& visit,
                        const std::function<void(std::size_t)>& count) {
    visit_trio_matches(data, options, relation_run_settings(options), visit, count);
}

std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options) {
    return find_trio_matches(data, options, relation_run_settings(options));
}

std::vector<TrioMatch> find_trio_matches(const GenotypeData& data, const RelationOptions& options,
                                         const OrderedRunSettings& settings) {
    std::vector<TrioMatch> matches;
    // Room for all at once, told before the first match.
    visit_trio_matches(
        data, options, settings, [&](const TrioMatch& match) { matches.push_back(match); },
        [&](std::size_t count) { matches.reserve(count); });
    return matches;
}

}  // namespace morvanti
