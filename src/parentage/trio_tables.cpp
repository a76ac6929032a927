#include "parentage/trio_tables.h"

#include <algorithm>
#include <utility>

namespace morvanti {
namespace {

constexpr std::size_t WORD_BITS = 64;

void describe_clones(const GenotypeData& data, TrioTables& tables) {
    tables.clones.assign(tables.clone_count, {});
    for (std::size_t c = 0; c < tables.clone_count; ++c) {
        const CloneRecord& clone = data.clones[c];
        tables.clones[c].typed = clone.typed_loci > 0;
        for (std::size_t k = 0; k < tables.locus_count; ++k) {
            const AllelePair& pair = clone.alleles[k];
            if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE)
                tables.clones[c].present |= LocusMask{1} << k;
        }
    }
}

// The byte codes where every locus can have them, else the values.
void choose_form(const GenotypeData& data, std::optional<MaskForm> form, TrioTables& tables) {
    tables.form = form.value_or(MaskForm::vector_bytes);
    if (tables.form != MaskForm::values) {
        std::optional<std::vector<AlleleCodes>> codes = code_clone_alleles(data);
        if (codes)
            tables.codes = std::move(*codes);
        else
            tables.form = MaskForm::values;
    }
    const std::size_t loci_per_unit = tables.form == MaskForm::vector_bytes ? 16 : 8;
    tables.code_units = (tables.locus_count + loci_per_unit - 1) / loci_per_unit;
}

// Makes the candidate list of parent x: the clones that lack its alleles at
// no more than `slack` loci, and counts those that lack them at no more than
// `close` and at none. Counting the loci of n masks for each of n parents is most of
// building the tables, so it is compiled twice, once for the processor's
// bit count instruction.
[[gnu::always_inline]] inline void list_candidates(TrioTables& tables, std::size_t x, int slack, int close) {
    std::vector<std::uint32_t>& list = tables.candidates[x];
    list.clear();
    std::uint32_t close_ones = 0;
    std::uint32_t sharing = 0;
    for (std::size_t o = 0; o < tables.clone_count; ++o) {
        if (o == x || !tables.takes_part(o)) continue;
        const int lacks = std::popcount(tables.unshared(x, o));
        if (lacks > slack) continue;
        list.push_back(static_cast<std::uint32_t>(o));
        close_ones += lacks <= close ? 1 : 0;
        sharing += lacks == 0 ? 1 : 0;
    }
    tables.close_candidates[x] = close_ones;
    tables.sharing_candidates[x] = sharing;
}

MORVANTI_WITH_BIT_COUNT void list_candidates_in_hardware(TrioTables& tables, std::size_t x, int slack, int close) {
    list_candidates(tables, x, slack, close);
}

void list_candidates_plain(TrioTables& tables, std::size_t x, int slack, int close) {
    list_candidates(tables, x, slack, close);
}

void build_candidates(const GenotypeData& data, std::optional<int> sparse_limit, bool lists,
                      const OrderedRunSettings& run, TrioTables& tables) {
    const std::size_t n = tables.clone_count;
    const LocusMask all_loci = data.locus_count == 64 ? ~LocusMask{0} : (LocusMask{1} << data.locus_count) - 1;
    const auto lacking = [&](std::size_t c) { return std::popcount(all_loci & ~tables.clones[c].present); };
    // The smallest limit that leaves at most one clone in 64 of those taking
    // part lacking more loci: the pairs of two such parents, which are tried
    // with every offspring, are then at most one in 4096 of all pairs.
    std::vector<std::size_t> lacking_count(WORD_BITS + 1, 0);
    std::size_t beyond = 0;
    for (std::size_t c = 0; c < n; ++c) {
        if (!tables.takes_part(c)) continue;
        ++lacking_count[static_cast<std::size_t>(lacking(c))];
        ++beyond;
    }
    tables.sparse_limit = 0;
    for (std::size_t limit = 0; limit <= WORD_BITS; ++limit) {
        beyond -= lacking_count[limit];
        tables.sparse_limit = static_cast<int>(limit);
        if (beyond <= n / 64) break;
    }
    if (sparse_limit) tables.sparse_limit = *sparse_limit;
    for (std::size_t c = 0; c < n; ++c) {
        tables.clones[c].lacking = lacking(c);
        tables.clones[c].sparse = tables.clones[c].lacking <= tables.sparse_limit;
    }
    const int slack = tables.sparse_limit + tables.tolerance;
    const int close = std::min(slack, tables.tolerance + 1);
    if (!lists) return;
    tables.candidates.assign(n, {});
    tables.close_candidates.assign(n, 0);
    tables.sharing_candidates.assign(n, 0);
    const auto no_state = [] { return 0; };
    const bool hardware = counts_bits_in_hardware();
    parallel_for<int>(n, run, no_state, [&](std::size_t x, int) {
        if (hardware)
            list_candidates_in_hardware(tables, x, slack, close);
        else
            list_candidates_plain(tables, x, slack, close);
    });
}

[[gnu::always_inline]] inline void level_candidates(GatheredCandidates& gathered) {
    for (std::vector<std::uint32_t>& level : gathered.within) level.clear();
    for (std::size_t at = 0; at < gathered.candidates.size(); ++at) {
        // Candidates lack alleles at no more than sparse_limit + K loci.
        const auto lacks = static_cast<std::size_t>(std::popcount(gathered.candidates[at].unshared));
        for (std::size_t level = lacks; level < gathered.within.size(); ++level)
            gathered.within[level].push_back(static_cast<std::uint32_t>(at));
    }
}

MORVANTI_WITH_BIT_COUNT void level_candidates_in_hardware(GatheredCandidates& gathered) {
    level_candidates(gathered);
}

void level_candidates_plain(GatheredCandidates& gathered) { level_candidates(gathered); }

}  // namespace

OrderedRunSettings table_loop_settings(const OrderedRunSettings& run, std::size_t clone_count) {
    OrderedRunSettings loops = run;
    loops.failure = InjectedFailure::none;
    if (clone_count < TABLE_THREADS_FROM) loops.threads = 1;
    return loops;
}

TrioTables build_trio_tables(const GenotypeData& data, const TrioTableOptions& options, const OrderedRunSettings& run) {
    TrioTables tables;
    tables.data = &data;
    tables.clone_count = static_cast<std::size_t>(std::max(data.clone_count, 0));
    tables.locus_count = static_cast<std::size_t>(std::max(data.locus_count, 0));
    tables.tolerance = options.tolerance;
    tables.typed_only = options.typed_only;
    const OrderedRunSettings loops = table_loop_settings(run, tables.clone_count);
    describe_clones(data, tables);
    choose_form(data, options.form, tables);
    build_candidates(data, options.sparse_limit, options.candidate_lists, loops, tables);
    return tables;
}

void gather_candidates(const TrioTables& tables, std::size_t parent1, std::vector<CandidateMasks>& gathered) {
    gathered.clear();
    for (const std::size_t o : tables.candidates[parent1]) {
        const SharedMasks shared = tables.shared(o, parent1);
        gathered.push_back({o, tables.unshared(parent1, o, shared), shared});
    }
}

GatheredCandidates gathered_room(const TrioTables& tables) {
    GatheredCandidates gathered;
    gathered.candidates.reserve(tables.clone_count);
    gathered.within.resize(static_cast<std::size_t>(tables.sparse_limit + tables.tolerance) + 1);
    for (std::vector<std::uint32_t>& level : gathered.within) level.reserve(tables.clone_count);
    return gathered;
}

void gather_candidates(const TrioTables& tables, std::size_t parent1, GatheredCandidates& gathered) {
    if (gathered.parent1 == parent1) return;
    gathered.parent1.reset();
    gather_candidates(tables, parent1, gathered.candidates);
    if (counts_bits_in_hardware())
        level_candidates_in_hardware(gathered);
    else
        level_candidates_plain(gathered);
    gathered.parent1 = parent1;
}

ParentStretches::ParentStretches(const TrioTables& tables, std::size_t bytes_per_trio)
    : clone_count_(tables.clone_count) {
    // About 4096 offspring tried in a stretch: small enough to keep the
    // threads busy to the end and the held text short, large enough that
    // handing out the stretches costs little next to their work. A parent
    // (2) costs a few offspring's work of its own, however few are tried.
    constexpr std::size_t OFFSPRING_PER_STRETCH = 4096;
    constexpr std::size_t COST_OF_A_PARENT2 = 8;
    const std::size_t n = clone_count_;
    first_.assign(n + 1, 0);
    step_.assign(n, 1);
    for (std::size_t parent1 = 0; parent1 < n; ++parent1) {
        const std::size_t tried = tables.close_candidates[parent1] + COST_OF_A_PARENT2;
        step_[parent1] = std::max<std::size_t>(1, OFFSPRING_PER_STRETCH / tried);
        if (bytes_per_trio > 0) {
            // An offspring that shares an allele with parent (1) at every
            // locus does so with a parent (2) about as often as a clone
            // does, so sharing^2 / n trios pass per parent (2).
            const double sharing = tables.sharing_candidates[parent1];
            const double passing = sharing * sharing / static_cast<double>(n) * static_cast<double>(bytes_per_trio);
            const double fit = static_cast<double>(OUTPUT_PER_STRETCH) / std::max(passing, 1.0);
            if (fit < static_cast<double>(step_[parent1]))
                step_[parent1] = std::max<std::size_t>(1, static_cast<std::size_t>(fit));
        }
        const std::size_t parents2 = n - parent1 - 1;
        first_[parent1 + 1] = first_[parent1] + (parents2 + step_[parent1] - 1) / step_[parent1];
    }
}

ParentStretch ParentStretches::operator[](std::size_t stretch) const {
    // The last parent (1) whose first stretch is at or before this one.
    const auto after = std::upper_bound(first_.begin(), first_.end(), stretch);
    const auto parent1 = static_cast<std::size_t>(after - first_.begin()) - 1;
    const std::size_t first = parent1 + 1 + (stretch - first_[parent1]) * step_[parent1];
    return {parent1, first, std::min(clone_count_, first + step_[parent1])};
}

}  // namespace morvanti
