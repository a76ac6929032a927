#include "relations/chance_sums.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <unordered_map>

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

// The chance that a unit over the loci `compared` passes by chance, failing
// at no more than f loci, for f = 0 to the rules' mismatches: by_failing[f].
// False, with every entry 0, for a unit with too few loci. The recurrence
// is that of chance_at_most_failing, kept on the stack: it runs for every
// group combination and every sampled unit.
bool unit_chance(LocusMask compared, const LocusPasses& pass, const UnitRules& rules, double* by_failing) {
    const int loci = std::popcount(compared);
    std::fill(by_failing, by_failing + rules.mismatches + 1, 0.0);
    if (loci < rules.min_loci) return false;
    // A trio passing at fewer than M loci is no unit of its list.
    const int allowed = rules.count_passing ? std::min(rules.mismatches, loci - rules.min_loci) : rules.mismatches;
    std::array<double, MAX_LOCI + 1> at{};
    at[0] = 1.0;
    for (LocusMask left = compared; left != 0; left &= left - 1) {
        const double p = pass[static_cast<std::size_t>(std::countr_zero(left))];
        for (int f = allowed; f > 0; --f) {
            const auto i = static_cast<std::size_t>(f);
            at[i] = at[i] * p + at[i - 1] * (1.0 - p);
        }
        at[0] = at[0] * p;
    }
    double sum = 0;
    for (int f = 0; f <= rules.mismatches; ++f) {
        if (f <= allowed) sum += at[static_cast<std::size_t>(f)];
        by_failing[f] = sum;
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

// Unordered pairs of groups, a group with itself included.
double group_pairs(const MaskGroups& groups) {
    const auto g = static_cast<double>(groups.masks.size());
    return g * (g + 1.0) / 2.0;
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

// A uniform draw below `bound` (> 0), by rejection, so that it is the same
// on every host and exactly uniform.
std::uint64_t draw_below(std::mt19937_64& random, std::uint64_t bound) {
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t r = random();
        if (r >= threshold) return r % bound;
    }
}

// Seeds of the separate streams of one run or row.
std::uint64_t mixed_seed(std::uint64_t seed, std::uint64_t stream) {
    std::uint64_t z = seed + (stream + 1) * 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// Sums over units of their tested indicator and exact and near chances.
struct UnitSums {
    double tested = 0;
    double exact = 0;
    double near = 0;

    void add(double weight, LocusMask compared, const LocusPasses& pass, const UnitRules& rules) {
        std::array<double, MAX_LOCI + 1> by_failing{};
        if (!unit_chance(compared, pass, rules, by_failing.data())) return;
        tested += weight;
        exact += weight * by_failing[0];
        near += weight * by_failing[static_cast<std::size_t>(rules.mismatches)];
    }
};

// The mean and spread of values drawn one by one (Welford's update).
struct Moments {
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
        if (count > 1.0) estimate.standard_error = units * std::sqrt(squares / (count - 1.0) / count);
        return estimate;
    }
};

struct RunSums {
    double tested = 0;
    ChanceEstimate exact, near;
};

RunSums exact_sums(const UnitSums& sums) {
    RunSums run;
    run.tested = sums.tested;
    run.exact.value = sums.exact;
    run.near.value = sums.near;
    return run;
}

// Draws units (a clone and `others` further distinct clones, unordered
// among themselves) uniformly and estimates the sums over all `units` units.
RunSums sampled_sums(const std::vector<LocusMask>& masks, int others, double units, const LocusPasses& pass,
                     const UnitRules& rules, std::uint64_t samples, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    const auto n = static_cast<std::uint64_t>(masks.size());
    Moments exact, near;
    double tested = 0;
    std::array<double, MAX_LOCI + 1> by_failing{};
    for (std::uint64_t s = 0; s < samples; ++s) {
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
        if (unit_chance(compared, pass, rules, by_failing.data())) tested += 1.0;
        exact.add(by_failing[0]);
        near.add(by_failing[static_cast<std::size_t>(rules.mismatches)]);
    }
    RunSums run;
    run.exact = exact.total(units);
    run.near = near.total(units);
    run.tested = samples > 0 ? units * tested / static_cast<double>(samples) : 0.0;
    return run;
}

// Unordered pairs of distinct clones.
RunSums pair_sums(const std::vector<LocusMask>& masks, const LocusPasses& pass, const UnitRules& rules,
                  const ChanceBudget& budget, std::uint64_t seed) {
    const auto n = static_cast<double>(masks.size());
    if (masks.size() < 2) return {};
    const MaskGroups groups = group_masks(masks);
    if (group_pairs(groups) > budget.combinations && budget.samples > 0)
        return sampled_sums(masks, 1, n * (n - 1.0) / 2.0, pass, rules, budget.samples, seed);
    UnitSums sums;
    for_each_group_pair(groups, [&](double weight, std::size_t i, std::size_t j) {
        sums.add(weight, groups.masks[i] & groups.masks[j], pass, rules);
    });
    return exact_sums(sums);
}

// Trio units: an offspring and an unordered pair of two other clones. Exact
// sums go through the pairs of the whole collection grouped by the loci both
// have (D): every clone as offspring of every pair, over the mask of the
// clone and D, less the units whose offspring is one of the pair, where the
// mask is that of the pair (each pair twice, once for each member).
RunSums trio_sums(const std::vector<LocusMask>& masks, const LocusPasses& pass, const UnitRules& rules,
                  const ChanceBudget& budget, std::uint64_t seed) {
    const auto n = static_cast<double>(masks.size());
    if (masks.size() < 3) return {};
    const double units = n * (n - 1.0) * (n - 2.0) / 2.0;
    const auto sampled = [&] { return sampled_sums(masks, 2, units, pass, rules, budget.samples, seed); };
    const MaskGroups groups = group_masks(masks);
    const double pairs_work = group_pairs(groups);
    if (pairs_work > budget.combinations && budget.samples > 0) return sampled();

    std::unordered_map<LocusMask, double> pairs_by_mask;
    UnitSums offspring_in_pair;
    for_each_group_pair(groups, [&](double weight, std::size_t i, std::size_t j) {
        const LocusMask both = groups.masks[i] & groups.masks[j];
        pairs_by_mask[both] += weight;
        offspring_in_pair.add(weight, both, pass, rules);
    });
    const auto g = static_cast<double>(groups.masks.size());
    const auto d = static_cast<double>(pairs_by_mask.size());
    if (pairs_work + g * d > budget.combinations && budget.samples > 0) return sampled();
    // In mask order, so that the sums do not depend on the hash table.
    std::vector<std::pair<LocusMask, double>> shared(pairs_by_mask.begin(), pairs_by_mask.end());
    std::sort(shared.begin(), shared.end());

    UnitSums all;
    for (std::size_t i = 0; i < groups.masks.size(); ++i)
        for (const auto& [both, count] : shared) all.add(groups.counts[i] * count, groups.masks[i] & both, pass, rules);
    UnitSums sums;
    sums.tested = all.tested - 2.0 * offspring_in_pair.tested;
    sums.exact = all.exact - 2.0 * offspring_in_pair.exact;
    sums.near = all.near - 2.0 * offspring_in_pair.near;
    return exact_sums(sums);
}

LocusMask loci_below(std::size_t count) {
    return count >= 64 ? ~LocusMask{0} : (LocusMask{1} << count) - 1;
}

std::vector<LocusMask> restricted(const std::vector<LocusMask>& masks, LocusMask loci) {
    std::vector<LocusMask> kept(masks);
    for (LocusMask& mask : kept) mask &= loci;
    return kept;
}

LocusMask present_of(const GenotypeData& data, int clone) {
    const CloneRecord& record = data.clones[static_cast<std::size_t>(clone)];
    LocusMask present = 0;
    const int loci = std::clamp(data.locus_count, 0, 64);
    for (int k = 0; k < loci; ++k) {
        const AllelePair& pair = record.alleles[static_cast<std::size_t>(k)];
        if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE) present |= LocusMask{1} << k;
    }
    return present;
}

// q_x: the chance that a random clone carries allele x.
double carrier_chance(double p) { return 1.0 - (1.0 - p) * (1.0 - p); }

double single_fit_of(double pc, double pd, bool homozygous) {
    if (homozygous) return carrier_chance(pc);
    const double neither = 1.0 - pc - pd;
    return 1.0 - neither * neither;
}

double pair_fit_of(double pc, double pd, bool homozygous) {
    const double qc = carrier_chance(pc);
    if (homozygous) return qc * qc;
    const double both = 2.0 * pc * pd;
    return 2.0 * qc * carrier_chance(pd) - both * both;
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
        pass[static_cast<std::size_t>(k)] = fit(frequencies.at(k, o.first), frequencies.at(k, o.second), o.first == o.second);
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
        if (c != offspring) loci.push_back(present & present_of(data, c));
    return loci;
}

void add_scaled(std::vector<double>& sums, double weight, const double* by_failing) {
    for (std::size_t f = 0; f < sums.size(); ++f) sums[f] += weight * by_failing[f];
}

// Seed of the row samples: fixed, so that a row's figures depend on nothing
// but its offspring.
constexpr std::uint64_t ROW_SEED = 0x6D6F7276616E7469u;

}  // namespace

std::vector<LocusChances> locus_chances(const GenotypeData& data, const FrequencyTable& frequencies) {
    std::vector<LocusChances> chances(static_cast<std::size_t>(std::max(data.locus_count, 0)));
    for (std::size_t k = 0; k < chances.size(); ++k) {
        static const std::vector<double> none;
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
        if (p.empty()) continue;
        // Sum over the offspring genotypes (c, d), c <= d, of P(o) times the
        // chance that a random pair (clone) fits it.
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

    const RunSums pairs = pair_sums(whole, identity, rules_of(options, false), budget, mixed_seed(seed, 0));
    const RunSums duos = pair_sums(folded, single, rules_of(options, false), budget, mixed_seed(seed, 1));
    const RunSums trios = trio_sums(folded, pair, rules_of(options, true), budget, mixed_seed(seed, 2));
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
    const LocusMask present = present_of(folded, offspring);
    const LocusPasses pass = offspring_fits(folded, frequencies, offspring, present, single_fit_of);
    // One candidate at a time: n dynamic programmes of a few loci each.
    std::array<double, MAX_LOCI + 1> by_failing{};
    for (const LocusMask compared : candidate_loci(folded, offspring, present))
        if (unit_chance(compared, pass, rules, by_failing.data())) add_scaled(expected, 1.0, by_failing.data());
    return expected;
}

std::vector<double> expected_parent_pairs(const GenotypeData& folded, const FrequencyTable& frequencies,
                                          int offspring, const RelationOptions& options) {
    return expected_parent_pairs_within(folded, frequencies, offspring, options, ROW_BUDGET);
}

std::vector<double> expected_parent_pairs_within(const GenotypeData& folded, const FrequencyTable& frequencies,
                                                 int offspring, const RelationOptions& options,
                                                 const ChanceBudget& budget) {
    const UnitRules rules = rules_of(options, true);
    std::vector<double> expected(static_cast<std::size_t>(rules.mismatches) + 1, 0.0);
    if (!valid_offspring(folded, offspring)) return expected;
    const LocusMask present = present_of(folded, offspring);
    const LocusPasses pass = offspring_fits(folded, frequencies, offspring, present, pair_fit_of);
    const std::vector<LocusMask> candidates = candidate_loci(folded, offspring, present);
    if (candidates.size() < 2) return expected;
    std::array<double, MAX_LOCI + 1> by_failing{};

    // The candidates grouped by the loci they share with the offspring; a
    // pair compares the loci both groups share.
    const MaskGroups groups = group_masks(candidates);
    if (group_pairs(groups) <= budget.combinations || budget.samples == 0) {
        for_each_group_pair(groups, [&](double weight, std::size_t i, std::size_t j) {
            if (unit_chance(groups.masks[i] & groups.masks[j], pass, rules, by_failing.data()))
                add_scaled(expected, weight, by_failing.data());
        });
        return expected;
    }
    // Too many groups: the mean over uniformly drawn pairs times their number.
    std::mt19937_64 random(mixed_seed(ROW_SEED, static_cast<std::uint64_t>(offspring)));
    const auto n = static_cast<std::uint64_t>(candidates.size());
    for (std::uint64_t s = 0; s < budget.samples; ++s) {
        const std::uint64_t a = draw_below(random, n);
        std::uint64_t b = draw_below(random, n - 1);
        if (b >= a) ++b;
        if (unit_chance(candidates[a] & candidates[b], pass, rules, by_failing.data()))
            add_scaled(expected, 1.0, by_failing.data());
    }
    const auto m = static_cast<double>(n);
    const double scale = m * (m - 1.0) / 2.0 / static_cast<double>(budget.samples);
    for (double& value : expected) value *= scale;
    return expected;
}

}  // namespace morvanti
