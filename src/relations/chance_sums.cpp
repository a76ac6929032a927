#include "relations/chance_sums.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <unordered_map>

#include "data/present_loci.h"

namespace morvanti {
namespace {

// Per-locus chances by locus bit; a locus without one passes.
using LocusPasses = std::array<double, 64>;

// What a unit needs: at most `mismatches` failing loci (capped at the loci
// there are) and at least `min_loci` compared, or for a trio passing.
struct UnitRules {
    int mismatches = 0;
    int min_loci = 1;
    bool count_passing = false;
};

UnitRules rules_of(const RelationOptions& options, bool count_passing) {
    return {std::clamp(options.mismatches, 0, MAX_LOCI), std::max(options.min_loci, 1), count_passing};
}

using ByFailing = std::array<double, MAX_LOCI + 1>;

// at[f], f = 0 to `allowed`: the chance that exactly f of the loci fail,
// by the recurrence of chance_at_most_failing. For the few failures a list
// allows, the counts stay in registers (a fixed array per count).
template <int Allowed>
void failure_counts(LocusMask compared, const LocusPasses& pass, ByFailing& at) {
    std::array<double, Allowed + 1> local{};
    local[0] = 1.0;
    for (LocusMask left = compared; left != 0; left &= left - 1) {
        const double p = pass[static_cast<std::size_t>(std::countr_zero(left))];
        for (std::size_t f = Allowed; f > 0; --f) local[f] = local[f] * p + local[f - 1] * (1.0 - p);
        local[0] = local[0] * p;
    }
    std::copy(local.begin(), local.end(), at.begin());
}

void failure_counts(LocusMask compared, const LocusPasses& pass, int allowed, ByFailing& at) {
    switch (allowed) {
        case 0:
            return failure_counts<0>(compared, pass, at);
        case 1:
            return failure_counts<1>(compared, pass, at);
        case 2:
            return failure_counts<2>(compared, pass, at);
        case 3:
            return failure_counts<3>(compared, pass, at);
        case 4:
            return failure_counts<4>(compared, pass, at);
        case 5:
            return failure_counts<5>(compared, pass, at);
        default:
            break;
    }
    at[0] = 1.0;
    std::fill_n(at.begin() + 1, allowed, 0.0);
    for (LocusMask left = compared; left != 0; left &= left - 1) {
        const double p = pass[static_cast<std::size_t>(std::countr_zero(left))];
        for (auto f = static_cast<std::size_t>(allowed); f > 0; --f) at[f] = at[f] * p + at[f - 1] * (1.0 - p);
        at[0] = at[0] * p;
    }
}

// The chance that a unit over the loci `compared` passes by chance, failing
// at no more than f loci, for f = 0 to the rules' mismatches: by_failing[f].
// False, with those entries 0, for a unit with too few loci.
bool unit_chance(LocusMask compared, const LocusPasses& pass, const UnitRules& rules, ByFailing& by_failing) {
    const int loci = std::popcount(compared);
    if (loci < rules.min_loci) {
        std::fill_n(by_failing.begin(), rules.mismatches + 1, 0.0);
        return false;
    }
    // A trio passing at fewer than M loci is no unit of its list.
    const int allowed = rules.count_passing ? std::min(rules.mismatches, loci - rules.min_loci) : rules.mismatches;
    ByFailing at;
    failure_counts(compared, pass, allowed, at);
    double sum = 0;
    for (int f = 0; f <= rules.mismatches; ++f) {
        if (f <= allowed) sum += at[static_cast<std::size_t>(f)];
        by_failing[static_cast<std::size_t>(f)] = sum;
    }
    return true;
}

// Distinct masks in ascending order with the number of clones holding each.
struct MaskGroups {
    std::vector<LocusMask> masks;
    std::vector<double> counts;
};

MaskGroups group_masks(std::vector<LocusMask> masks) {
    std::sort(masks.begin(), masks.end());
    MaskGroups groups;
    for (const LocusMask mask : masks) {
        if (groups.masks.empty() || groups.masks.back() != mask) {
            groups.masks.push_back(mask);
            groups.counts.push_back(0.0);
        }
        groups.counts.back() += 1.0;
    }
    return groups;
}

// Calls visit(weight, i, j) for every unordered pair of clones taken from
// groups i <= j, once per group pair with the number of such clone pairs.
template <typename Visit>
void for_each_group_pair(const MaskGroups& groups, Visit visit) {
    const std::size_t count = groups.masks.size();
    for (std::size_t i = 0; i < count; ++i) {
        const double ci = groups.counts[i];
        if (ci >= 2.0) visit(ci * (ci - 1.0) / 2.0, i, i);
        for (std::size_t j = i + 1; j < count; ++j) visit(ci * groups.counts[j], i, j);
    }
}

// The units of a set of clones: unordered pairs (one other clone), or a
// clone with an unordered pair of two others (two).
double unit_count(std::size_t clones, int others) {
    const auto n = static_cast<double>(clones);
    if (clones < static_cast<std::size_t>(others) + 1) return 0.0;
    return others == 1 ? n * (n - 1.0) / 2.0 : n * (n - 1.0) * (n - 2.0) / 2.0;
}

// The same in unsigned arithmetic, exact modulo 2^64.
std::uint64_t unit_count_modular(std::uint64_t n, int others) {
    if (n < static_cast<std::uint64_t>(others) + 1) return 0;
    const auto half_product = [](std::uint64_t a) { return a % 2 == 0 ? a / 2 * (a - 1) : (a - 1) / 2 * a; };
    return others == 1 ? half_product(n) : n * half_product(n - 1);
}

// A uniform draw below `bound` (> 0), by rejection, so that it is exactly
// uniform and the same on every host.
std::uint64_t draw_below(std::mt19937_64& random, std::uint64_t bound) {
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t r = random();
        if (r >= threshold) return r % bound;
    }
}

// Seeds of the separate streams of one run or row (a splitmix64 step).
std::uint64_t mixed_seed(std::uint64_t seed, std::uint64_t stream) {
    std::uint64_t z = seed + (stream + 1) * 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

enum class SumMethod { groups, subsets, sample };

// The loci typed in every clone, and those typed in some but not all.
struct TypedLoci {
    LocusMask everywhere = 0;
    LocusMask varying = 0;
};

TypedLoci typed_loci(const std::vector<LocusMask>& masks) {
    LocusMask all = ~LocusMask{0};
    LocusMask some = 0;
    for (const LocusMask mask : masks) {
        all &= mask;
        some |= mask;
    }
    return {all, some & ~all};
}

// The bits of `varying` held by the mask, packed into the low bits.
std::size_t packed(LocusMask mask, LocusMask varying) {
    std::size_t bits = 0;
    std::size_t bit = 1;
    for (LocusMask left = varying; left != 0; left &= left - 1, bit <<= 1)
        if ((mask & left & (~left + 1)) != 0) bits |= bit;
    return bits;
}

LocusMask unpacked(std::size_t bits, LocusMask varying) {
    LocusMask mask = 0;
    for (LocusMask left = varying; left != 0 && bits != 0; left &= left - 1, bits >>= 1)
        if ((bits & 1) != 0) mask |= left & (~left + 1);
    return mask;
}

// Calls step(entry of set s, entry of s with one more locus) for each locus
// and each set without it, the sets of one locus after those of the last.
template <typename Step>
void over_supersets(std::vector<std::uint64_t>& sets, Step step) {
    for (std::size_t bit = 1; bit < sets.size(); bit <<= 1)
        for (std::size_t base = 0; base < sets.size(); base += 2 * bit)
            for (std::size_t s = base; s < base + bit; ++s) step(sets[s], sets[s + bit]);
}

// Visits the units with their compared loci, visit(weight, compared, drawn),
// so that the sum of weight times the unit's chance is the sum over all units.
// Grouped by mask (a trio through the pairs grouped by the loci both have:
// every clone as offspring of every pair, less twice each pair for the
// units whose offspring is one of the pair, where the trio compares the
// pair's loci); by every set of the varying loci (the units counted over
// supersets of each set, then the counts inverted); or sampled, each drawn
// unit with weight 1 (the caller scales by the units over the draws).
template <typename Visit>
SumMethod visit_units(const std::vector<LocusMask>& masks, int others, const ChanceBudget& budget, std::uint64_t seed,
                      Visit visit) {
    if (unit_count(masks.size(), others) == 0.0) return SumMethod::groups;
    const MaskGroups groups = group_masks(masks);
    const TypedLoci loci = typed_loci(masks);
    const auto g = static_cast<double>(groups.masks.size());
    const double pair_work = g * (g + 1.0) / 2.0;
    // For trios the pairs' masks are bounded by the group pairs.
    const double group_work = others == 1 ? pair_work : pair_work * (g + 1.0);
    const int varying = std::popcount(loci.varying);
    // A set of loci costs about one evaluation, as a group combination does.
    const double subset_work = std::ldexp(1.0, varying);
    // Never more than 2^24 counts (128 megabytes), whatever the budget says.
    const bool subsets_fit = varying <= std::min(budget.subset_loci, 24);

    const bool groups_cheaper = group_work <= budget.combinations && (!subsets_fit || group_work <= subset_work);
    if (subsets_fit && !groups_cheaper) {
        std::vector<std::uint64_t> units(std::size_t{1} << varying, 0);
        for (const LocusMask mask : masks) ++units[packed(mask, loci.varying)];
        // Clones typed at least at each set of loci, then the units among
        // them, then the units typed at exactly that set: sums over supersets
        // and their inverse, exact in unsigned arithmetic.
        over_supersets(units, [](std::uint64_t& set, std::uint64_t superset) { set += superset; });
        for (std::uint64_t& count : units) count = unit_count_modular(count, others);
        over_supersets(units, [](std::uint64_t& set, std::uint64_t superset) { set -= superset; });
        for (std::size_t s = 0; s < units.size(); ++s)
            if (units[s] != 0) visit(static_cast<double>(units[s]), loci.everywhere | unpacked(s, loci.varying), false);
        return SumMethod::subsets;
    }
    if (others == 1 && pair_work <= budget.combinations) {
        for_each_group_pair(groups, [&](double weight, std::size_t i, std::size_t j) {
            visit(weight, groups.masks[i] & groups.masks[j], false);
        });
        return SumMethod::groups;
    }
    if (others == 2 && pair_work <= budget.combinations) {
        // The pairs' masks, given up on once they are too many.
        const double most_masks = (budget.combinations - pair_work) / g;
        std::unordered_map<LocusMask, double> pairs_by_mask;
        const std::size_t group_count = groups.masks.size();
        for (std::size_t i = 0; i < group_count && static_cast<double>(pairs_by_mask.size()) <= most_masks; ++i) {
            const double ci = groups.counts[i];
            if (ci >= 2.0) pairs_by_mask[groups.masks[i]] += ci * (ci - 1.0) / 2.0;
            for (std::size_t j = i + 1; j < group_count; ++j)
                pairs_by_mask[groups.masks[i] & groups.masks[j]] += ci * groups.counts[j];
        }
        if (static_cast<double>(pairs_by_mask.size()) <= most_masks) {
            // In mask order, so that the sums do not depend on the hash table.
            std::vector<std::pair<LocusMask, double>> shared(pairs_by_mask.begin(), pairs_by_mask.end());
            std::sort(shared.begin(), shared.end());
            for (std::size_t i = 0; i < groups.masks.size(); ++i)
                for (const auto& [both, count] : shared) visit(groups.counts[i] * count, groups.masks[i] & both, false);
            for_each_group_pair(groups, [&](double weight, std::size_t i, std::size_t j) {
                visit(-2.0 * weight, groups.masks[i] & groups.masks[j], false);
            });
            return SumMethod::groups;
        }
    }
    std::mt19937_64 random(seed);
    const auto n = static_cast<std::uint64_t>(masks.size());
    for (std::uint64_t s = 0; s < std::max<std::uint64_t>(budget.samples, 1); ++s) {
        const std::uint64_t a = draw_below(random, n);
        std::uint64_t b = draw_below(random, n - 1);
        if (b >= a) ++b;
        LocusMask compared = masks[a] & masks[b];
        if (others == 2) {
            // The third clone skips the two drawn, the lower one first.
            std::uint64_t c = draw_below(random, n - 2);
            if (c >= std::min(a, b)) ++c;
            if (c >= std::max(a, b)) ++c;
            compared &= masks[c];
        }
        visit(1.0, compared, true);
    }
    return SumMethod::sample;
}

// The mean and spread of values drawn one by one (Welford's update, so
// that equal draws have no spread at all).
struct Draws {
    double count = 0;
    double mean = 0;
    double squares = 0;

    void add(double value) {
        count += 1.0;
        const double delta = value - mean;
        mean += delta / count;
        squares += delta * (value - mean);
    }
    // The sum over `units` units estimated from the draws.
    ChanceEstimate total(double units) const {
        ChanceEstimate estimate;
        estimate.sampled = true;
        estimate.value = units * mean;
        if (count > 1.0) estimate.standard_error = units * std::sqrt(std::max(squares, 0.0) / (count - 1.0) / count);
        return estimate;
    }
};

struct RunSums {
    double tested = 0;
    ChanceEstimate exact, near;
};

// Tested count, exact and near sums over the units of one list.
RunSums run_sums(const std::vector<LocusMask>& masks, int others, const LocusPasses& pass, const UnitRules& rules,
                 const ChanceBudget& budget, std::uint64_t seed) {
    double tested = 0;
    double exact = 0;
    double near = 0;
    Draws exact_draws, near_draws;
    ByFailing by_failing{};
    const SumMethod method =
        visit_units(masks, others, budget, seed, [&](double weight, LocusMask compared, bool drawn) {
            const bool counted = unit_chance(compared, pass, rules, by_failing);
            const double near_chance = by_failing[static_cast<std::size_t>(rules.mismatches)];
            if (drawn) {
                exact_draws.add(by_failing[0]);
                near_draws.add(near_chance);
            }
            if (!counted) return;
            tested += weight;
            exact += weight * by_failing[0];
            near += weight * near_chance;
        });
    RunSums sums;
    const double units = unit_count(masks.size(), others);
    if (method == SumMethod::sample) {
        sums.tested = units * tested / exact_draws.count;
        sums.exact = exact_draws.total(units);
        sums.near = near_draws.total(units);
        return sums;
    }
    sums.tested = tested;
    sums.exact.value = exact;
    sums.near.value = near;
    return sums;
}

LocusMask loci_below(std::size_t count) { return count >= 64 ? ~LocusMask{0} : (LocusMask{1} << count) - 1; }

std::vector<LocusMask> restricted(const std::vector<LocusMask>& masks, LocusMask loci) {
    std::vector<LocusMask> kept(masks);
    for (LocusMask& mask : kept) mask &= loci;
    return kept;
}

// The fit of the offspring's genotype at each of its present loci; 1 where
// an allele of it has no frequency.
template <typename Fit>
LocusPasses offspring_fits(const GenotypeData& data, const FrequencyTable& frequencies, int offspring,
                           LocusMask present, Fit fit) {
    LocusPasses pass;
    pass.fill(1.0);
    const CloneRecord& record = data.clones[static_cast<std::size_t>(offspring)];
    for (LocusMask left = present; left != 0; left &= left - 1) {
        const int k = std::countr_zero(left);
        const AllelePair& o = record.alleles[static_cast<std::size_t>(k)];
        if (!frequencies.has(k, o.first) || !frequencies.has(k, o.second)) continue;
        pass[static_cast<std::size_t>(k)] =
            fit(frequencies.at(k, o.first), frequencies.at(k, o.second), o.first == o.second);
    }
    return pass;
}

bool valid_offspring(const GenotypeData& data, int offspring) {
    return offspring >= 0 && offspring < data.clone_count && static_cast<std::size_t>(offspring) < data.clones.size();
}

// The offspring's loci shared with each other clone, in file order.
std::vector<LocusMask> candidate_loci(const GenotypeData& data, int offspring, LocusMask present) {
    std::vector<LocusMask> loci;
    for (int c = 0; c < data.clone_count; ++c)
        if (c != offspring)
            loci.push_back(present & present_loci(data.clones[static_cast<std::size_t>(c)], data.locus_count));
    return loci;
}

void add_scaled(std::vector<double>& sums, double weight, const ByFailing& by_failing) {
    for (std::size_t f = 0; f < sums.size(); ++f) sums[f] += weight * by_failing[f];
}

// Seed of the row samples: fixed, so that a row's figures depend on nothing
// but its offspring.
constexpr std::uint64_t ROW_SEED = 0x6D6F7276616E7469u;

}  // namespace

std::vector<LocusChances> locus_chances(const GenotypeData& data, const FrequencyTable& frequencies) {
    std::vector<LocusChances> chances(static_cast<std::size_t>(std::max(data.locus_count, 0)));
    const std::vector<double> none;
    for (std::size_t k = 0; k < chances.size(); ++k) {
        const std::vector<double>& p = k < frequencies.by_locus.size() ? frequencies.by_locus[k] : none;
        LocusChances& chance = chances[k];
        // PI and PI(sib) in the order of the statistics, for the same digits.
        double identity = 0.0;
        double s2 = 0.0;
        double s4 = 0.0;
        for (std::size_t i = 0; i < p.size(); ++i) {
            for (std::size_t j = i + 1; j < p.size(); ++j) {
                const double heterozygote = 2.0 * p[i] * p[j];
                identity += heterozygote * heterozygote;
            }
            identity += p[i] * p[i] * p[i] * p[i];
            s2 += p[i] * p[i];
            s4 += p[i] * p[i] * p[i] * p[i];
        }
        chance.identity_unrelated = identity;
        chance.identity_sibs = 0.25 + 0.5 * s2 + 0.5 * s2 * s2 - 0.25 * s4;
        // Sum over the offspring genotypes (c, d), c <= d, of P(o) times the
        // chance that a random pair (clone) fits it: 0 at a locus without
        // alleles, as PI is there.
        double pair = 0;
        double single = 0;
        for (std::size_t c = 0; c < p.size(); ++c) {
            for (std::size_t d = c; d < p.size(); ++d) {
                const double genotype = c == d ? p[c] * p[c] : 2.0 * p[c] * p[d];
                pair += genotype * pair_fit_of(p[c], p[d], c == d);
                single += genotype * single_fit_of(p[c], p[d], c == d);
            }
        }
        chance.non_exclusion_pair = pair;
        chance.non_exclusion_single = single;
    }
    return chances;
}

RunChances run_chances(const std::vector<LocusMask>& pair_present, const std::vector<LocusMask>& folded_present,
                       const std::vector<LocusChances>& chances, const RelationOptions& options, std::uint64_t seed,
                       const ChanceBudget& budget) {
    LocusPasses identity, single, pair;
    identity.fill(1.0);
    single.fill(1.0);
    pair.fill(1.0);
    const std::size_t loci = std::min<std::size_t>(chances.size(), 64);
    for (std::size_t k = 0; k < loci; ++k) {
        identity[k] = chances[k].identity_unrelated;
        single[k] = chances[k].non_exclusion_single;
        pair[k] = chances[k].non_exclusion_pair;
    }
    const LocusMask known = loci_below(loci);
    const std::vector<LocusMask> whole = restricted(pair_present, known);
    const std::vector<LocusMask> folded = restricted(folded_present, known);

    const RunSums pairs = run_sums(whole, 1, identity, rules_of(options, false), budget, mixed_seed(seed, 0));
    const RunSums duos = run_sums(folded, 1, single, rules_of(options, false), budget, mixed_seed(seed, 1));
    const RunSums trios = run_sums(folded, 2, pair, rules_of(options, true), budget, mixed_seed(seed, 2));
    RunChances run;
    run.tested_pairs = pairs.tested;
    run.pairs_exact = pairs.exact;
    run.pairs_near = pairs.near;
    run.tested_duos = duos.tested;
    run.duos_exact = duos.exact;
    run.duos_near = duos.near;
    run.tested_trios = trios.tested;
    run.trios_exact = trios.exact;
    run.trios_near = trios.near;
    return run;
}

double identity_tail(const std::vector<double>& agree, LocusMask compared, int differing) {
    std::vector<double> passing;
    for (LocusMask left = compared; left != 0; left &= left - 1) {
        const auto k = static_cast<std::size_t>(std::countr_zero(left));
        if (k < agree.size()) passing.push_back(agree[k]);
    }
    return chance_at_most_failing(passing, differing);
}

std::vector<double> expected_single_parents(const GenotypeData& folded, const FrequencyTable& frequencies,
                                            int offspring, const RelationOptions& options) {
    const UnitRules rules = rules_of(options, false);
    std::vector<double> expected(static_cast<std::size_t>(rules.mismatches) + 1, 0.0);
    if (!valid_offspring(folded, offspring)) return expected;
    const LocusMask present = present_loci(folded.clones[static_cast<std::size_t>(offspring)], folded.locus_count);
    const LocusPasses pass = offspring_fits(folded, frequencies, offspring, present, single_fit_of);
    // One candidate at a time: n dynamic programmes of a few loci each.
    ByFailing by_failing{};
    for (const LocusMask compared : candidate_loci(folded, offspring, present))
        if (unit_chance(compared, pass, rules, by_failing)) add_scaled(expected, 1.0, by_failing);
    return expected;
}

std::vector<double> expected_parent_pairs(const GenotypeData& folded, const FrequencyTable& frequencies, int offspring,
                                          const RelationOptions& options) {
    return expected_parent_pairs_within(folded, frequencies, offspring, options, ROW_BUDGET);
}

std::vector<double> expected_parent_pairs_within(const GenotypeData& folded, const FrequencyTable& frequencies,
                                                 int offspring, const RelationOptions& options,
                                                 const ChanceBudget& budget) {
    const UnitRules rules = rules_of(options, true);
    std::vector<double> expected(static_cast<std::size_t>(rules.mismatches) + 1, 0.0);
    if (!valid_offspring(folded, offspring)) return expected;
    const LocusMask present = present_loci(folded.clones[static_cast<std::size_t>(offspring)], folded.locus_count);
    const LocusPasses pass = offspring_fits(folded, frequencies, offspring, present, pair_fit_of);
    const std::vector<LocusMask> candidates = candidate_loci(folded, offspring, present);
    if (candidates.size() < 2) return expected;
    // Pairs of candidates compare the loci both share with the offspring.
    ByFailing by_failing{};
    const SumMethod method =
        visit_units(candidates, 1, budget, mixed_seed(ROW_SEED, static_cast<std::uint64_t>(offspring)),
                    [&](double weight, LocusMask compared, bool) {
                        if (unit_chance(compared, pass, rules, by_failing)) add_scaled(expected, weight, by_failing);
                    });
    if (method == SumMethod::sample) {
        const double scale =
            unit_count(candidates.size(), 1) / static_cast<double>(std::max<std::uint64_t>(budget.samples, 1));
        for (double& value : expected) value *= scale;
    }
    return expected;
}

}  // namespace morvanti
