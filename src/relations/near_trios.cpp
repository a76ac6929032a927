/*
 * Turns the matches of a trio search into full descriptions: for each compared locus, either a
 * cause of failure or a factor in the products of relationship ratios. The repeat steps and
 * frequency limits are worked out once per list into a context, which describing a trio only
 * reads, so trios can be described in parallel. Matches are gathered into blocks, described on
 * threads and then visited one after another in search order. The variant that returns a vector is
 * a thin collector on top of that streaming path.
 */
#include "relations/near_trios.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <stdexcept>

#include "compare/genotype_mismatch.h"
#include "relations/chance.h"
#include "relations/trio_matches.h"
#include "stats/allele_frequencies.h"

namespace morvanti {
namespace {

bool homozygous(const AllelePair& pair) { return pair.first == pair.second; }

// The frequency test doubles as the bounds check for the table lookup; a value that fails it is
// returned unchanged as its own size.
std::int64_t size_of(const LocusTable& locus, std::int32_t allele) {
    if (allele_has_frequency(locus, allele)) return locus.allele_sizes[static_cast<std::size_t>(allele)];
    return allele;
}

// Sizes are widened to 64 bits so that their difference cannot overflow. The step must be above 0,
// since a step of 0 would accept equal sizes; failure_cause checks this before calling.
bool one_step_apart(const LocusTable& locus, int step, std::int32_t allele, const AllelePair& parent) {
    const std::int64_t size = size_of(locus, allele);
    for (const std::int32_t other : {parent.first, parent.second}) {
        const std::int64_t difference = size - size_of(locus, other);
        if (difference == step || difference == -step) return true;
    }
    return false;
}

// The upper limits of the frequencies of every allele of every locus.
std::vector<std::vector<double>> upper_limits(const GenotypeData& data) {
    // A negative locus count is raised to 0 first, because cast to an unsigned size it would ask
    // for a huge vector.
    std::vector<std::vector<double>> limits(static_cast<std::size_t>(std::max(data.locus_count, 0)));
    for (std::size_t k = 0; k < limits.size(); ++k) {
        const LocusTable& locus = data.loci[k];
        for (int a = 0; a < coded_alleles(locus); ++a)
            limits[k].push_back(
                upper_confidence_limit(static_cast<double>(locus.copy_counts[static_cast<std::size_t>(a)]),
                                       static_cast<double>(locus.gene_count)));
    }
    return limits;
}

// One is the neutral start for a product, so a trio without a rated locus keeps these values.
RelationshipRatios ones() {
    RelationshipRatios ratios;
    ratios.values.fill(1.0);
    return ratios;
}

}  // namespace

const char* failure_cause_text(FailureCause cause) {
    switch (cause) {
        case FailureCause::null_allele:
            return "null allele";
        case FailureCause::repeat_step:
            return "one repeat step";
        case FailureCause::mismatch:
            break;
    }
    return "mismatch";
}

void FailingLoci::push_back(const FailingLocus& failing) {
    // Checked before anything is written, so a throw leaves the stored loci and the count as they
    // were.
    if (count_ == CAPACITY) throw std::length_error("more failing loci than a near trio holds");
    loci_[count_] = static_cast<std::uint8_t>(failing.locus);
    causes_[count_] = static_cast<std::uint8_t>(failing.cause);
    ++count_;
}

int repeat_step(const LocusTable& locus) {
    const int sizes = coded_alleles(locus);
    std::map<std::int64_t, int> counts;
    // Sizes 100, 102, 104 and 108 give the differences 2, 2 and 4, so 2 is counted twice and
    // becomes the step. With fewer than two sizes the loop never runs and the step stays 0.
    for (int a = 1; a < sizes; ++a)
        ++counts[static_cast<std::int64_t>(locus.allele_sizes[static_cast<std::size_t>(a)]) -
                 locus.allele_sizes[static_cast<std::size_t>(a - 1)]];
    std::int64_t step = 0;
    int most = 0;
    for (const auto& [difference, count] : counts) {  // ascending: ties keep the smallest
        if (count > most) {
            most = count;
            step = difference;
        }
    }
    return static_cast<int>(std::min<std::int64_t>(step, INT32_MAX));
}

FailureCause failure_cause(const LocusTable& locus, int step, const AllelePair& parent1, const AllelePair& parent2,
                           const AllelePair& offspring) {
    // Example: offspring 100/100 with a parent 104/104 is reported as a null allele even when 104
    // is also one repeat step away, because this test comes first.
    if (homozygous(offspring)) {
        for (const AllelePair* parent : {&parent1, &parent2})
            if (homozygous(*parent) && parent->first != offspring.first) return FailureCause::null_allele;
    }
    if (step > 0) {
        const AllelePair* parents[2] = {&parent1, &parent2};
        const std::int32_t alleles[2] = {offspring.first, offspring.second};
        // Either parent may have given either offspring allele, so all four assignments are tried.
        // With step 2, offspring 100/104, parent1 100/110 and parent2 106/120, parent1 supplies
        // 100 and the remaining 104 lies 2 from 106, which makes it a repeat step.
        for (int giver = 0; giver < 2; ++giver) {
            for (int given = 0; given < 2; ++given) {
                if (!carries(*parents[giver], alleles[given])) continue;
                if (one_step_apart(locus, step, alleles[1 - given], *parents[1 - giver]))
                    return FailureCause::repeat_step;
            }
        }
    }
    return FailureCause::mismatch;
}

// The context keeps a pointer to the data, not a copy, so the data must outlive it. Steps and
// limits are both indexed by locus, like data.loci.
TrioContext trio_context(const GenotypeData& data) {
    TrioContext context{&data, {}, upper_limits(data)};
    for (int k = 0; k < data.locus_count; ++k)
        context.steps.push_back(repeat_step(data.loci[static_cast<std::size_t>(k)]));
    return context;
}

void describe_trio(const TrioContext& context, const TrioMatch& match, NearTrio& trio) {
    const GenotypeData& data = *context.data;
    const CloneRecord& x = data.clones[static_cast<std::size_t>(match.parent1)];
    const CloneRecord& y = data.clones[static_cast<std::size_t>(match.parent2)];
    const CloneRecord& o = data.clones[static_cast<std::size_t>(match.offspring)];
    // A trio described again after an allocation failure starts afresh.
    trio = NearTrio{};
    trio.parent1 = match.parent1;
    trio.parent2 = match.parent2;
    trio.offspring = match.offspring;
    trio.compared = match.compared;
    trio.observed = ones();
    trio.upper = ones();
    // Each round clears the lowest set bit, so loci are taken in ascending order, which also keeps
    // the failing list ascending: a mask of binary 1011 visits 0, 1 and 3.
    for (LocusMask left = match.compared; left != 0; left &= left - 1) {
        const auto k = static_cast<std::size_t>(std::countr_zero(left));
        const LocusTable& locus = data.loci[k];
        const AllelePair& a = x.alleles[k];
        const AllelePair& b = y.alleles[k];
        const AllelePair& c = o.alleles[k];
        if (match.failing >> k & 1) {
            trio.failing.push_back({static_cast<int>(k), failure_cause(locus, context.steps[k], a, b, c)});
            continue;
        }
        // All six alleles are checked before any is used as an index; a negative value cast to
        // size_t below would read far outside the frequency tables.
        bool rated = true;
        for (const std::int32_t allele : {a.first, a.second, b.first, b.second, c.first, c.second})
            rated = rated && allele_has_frequency(locus, allele);
        if (!rated) {
            trio.unrated |= LocusMask{1} << k;
            continue;
        }
        const auto o1 = static_cast<std::size_t>(c.first);
        const auto o2 = static_cast<std::size_t>(c.second);
        RelationshipRatios observed;
        RelationshipRatios upper;
        relationship_ratios(c.first, c.second, a.first, a.second, b.first, b.second, locus.frequencies[o1],
                            locus.frequencies[o2], observed);
        relationship_ratios(c.first, c.second, a.first, a.second, b.first, b.second, context.limits[k][o1],
                            context.limits[k][o2], upper);
        // Passing loci are combined by multiplication, separately for the observed frequencies and
        // their upper limits.
        for (std::size_t v = 0; v < observed.values.size(); ++v) {
            trio.observed.values[v] *= observed.values[v];
            trio.upper.values[v] *= upper.values[v];
        }
    }
    trio.in_parents_file = match.failing == 0 && x.typed_loci > 0 && y.typed_loci > 0 && o.typed_loci > 0 &&
                           genotypes_differ(x, o) && genotypes_differ(y, o) && genotypes_differ(x, y);
}

void visit_near_trios(const GenotypeData& data, const RelationOptions& options,
                      const std::function<void(const NearTrio&)>& visit,
                      const std::function<void(std::size_t)>& count) {
    // A trio passes at one locus at least, whatever M asks.
    RelationOptions search = options;
    search.min_loci = std::max(options.min_loci, 1);
    const TrioContext context = trio_context(data);

    // The matches come in order as the search finds them; blocks of them are
    // described on the threads and handed on in order, so that only one
    // block of matches and descriptions is held at a time.
    constexpr std::size_t BLOCK = std::size_t{1} << 14;
    std::vector<TrioMatch> matches;
    std::vector<NearTrio> block;
    // Every index writes only its own slot of the block, so the threads share no output, and the
    // visitor runs in a plain loop afterwards. The block is reset and the matches cleared each
    // time, ready for the next batch.
    const auto hand_on = [&] {
        block.assign(matches.size(), NearTrio{});
        const auto no_state = [] { return 0; };
        parallel_for<int>(matches.size(), relation_run_settings(options), no_state,
                          [&](std::size_t at, int) { describe_trio(context, matches[at], block[at]); });
        for (const NearTrio& trio : block) visit(trio);
        matches.clear();
    };
    visit_trio_matches(
        data, search,
        [&](const TrioMatch& match) {
            matches.push_back(match);
            if (matches.size() == BLOCK) hand_on();
        },
        count);
    // Hands on the last, partly filled block: 40000 matches make two blocks of 16384 and a
    // remainder of 7232 that would otherwise never be visited.
    if (!matches.empty()) hand_on();
}

std::vector<NearTrio> find_near_trios(const GenotypeData& data, const RelationOptions& options) {
    std::vector<NearTrio> trios;
    // Room for all at once: growing by doubling would hold the old copy
    // beside the new, half again as much.
    visit_near_trios(
        data, options, [&](const NearTrio& trio) { trios.push_back(trio); },
        [&](std::size_t count) { trios.reserve(count); });
    return trios;
}

}  // namespace morvanti
