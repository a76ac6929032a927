/*
 * Finds how large a delta an assignment needs before a wanted share of assignments is right, by
 * assigning simulated offspring whose parents are known. simulate_assignments builds tables that
 * the threads share read-only, then runs simulate_one once per offspring, with a Scratch for its
 * buffers and a generator seeded from the offspring's index. Each trial goes into its own slot,
 * and after the run critical_delta turns the assigned ones into thresholds. confidence_of grades a
 * delta against two such thresholds.
 */
#include "assign/assignment_simulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "data/present_loci.h"
#include "parentage/ordered_writer.h"
#include "relations/relation_options.h"
#include "relations/trio_matches.h"

namespace morvanti {
namespace {

// As a critical delta, INF means that no threshold reached the level; NaN stands for a share with
// nothing to divide by.
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Sets the streams of the simulated offspring apart from those of other
// seeded figures of a run that start from the same seed.
constexpr std::uint64_t SIMULATION_STREAM = 0x61737369676e6d74ULL;

// A true parent that cannot be named: unsampled, or from outside the
// collection. No candidate index is negative.
constexpr int NOT_A_CANDIDATE = -2;

// Each step can be undone (an addition, xor-shifts, odd multipliers), so different inputs never
// give the same output, and neighbouring indices become unrelated-looking seeds. The unsigned
// arithmetic wraps by design.
std::uint64_t splitmix64(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Draws from the generator's bits alone, so that a seed gives the same
// offspring with every standard library.
double uniform(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1.0p-53; }

// Gives 0 to count - 1: with count 5, a draw of 0.7 gives 3. The count must be at least 1, since 0
// would give -1.
int pick(std::mt19937_64& random, int count) { return std::min(static_cast<int>(uniform(random) * count), count - 1); }

// Running sums of the frequencies of each locus, for drawing alleles; empty
// for a locus without any.
std::vector<std::vector<double>> cumulative_frequencies(const GenotypeData& collection,
                                                        const FrequencyTable& frequencies) {
    std::vector<std::vector<double>> cumulative(static_cast<std::size_t>(collection.locus_count));
    for (int k = 0; k < collection.locus_count; ++k) {
        if (static_cast<std::size_t>(k) >= frequencies.by_locus.size()) break;
        std::vector<double>& sums = cumulative[static_cast<std::size_t>(k)];
        double sum = 0;
        // A negative frequency counts as 0, so the sums never fall, as the binary search in
        // draw_allele requires. Frequencies 0.2, 0, 0.8 give 0.2, 0.2, 1.0.
        for (const double p : frequencies.by_locus[static_cast<std::size_t>(k)])
            sums.push_back(sum += std::max(p, 0.0));
        if (sum <= 0) sums.clear();
    }
    return cumulative;
}

// Holds references only, so what it points to must outlive it. Its methods are const and take the
// generator as an argument, which lets the threads share one Simulator.
struct Simulator {
    const GenotypeData& collection;
    const std::vector<std::vector<double>>& cumulative;
    const SimulationOptions& options;
    const std::vector<LocusMask>& present;  // per clone, as present_loci gives them

    bool drawable(int locus) const { return !cumulative[static_cast<std::size_t>(locus)].empty(); }

    // Only for a drawable locus. An allele of frequency 0 is never drawn.
    std::int32_t draw_allele(std::mt19937_64& random, int locus) const {
        const std::vector<double>& sums = cumulative[static_cast<std::size_t>(locus)];
        // Scaling by the last sum means the frequencies need not add up to 1. With sums 0.2, 0.2,
        // 1.0, a u of 0.1 gives allele 0 and a u of exactly 0.2 gives allele 2, passing over
        // allele 1, whose frequency is 0.
        const double u = uniform(random) * sums.back();
        const auto at = std::upper_bound(sums.begin(), sums.end(), u) - sums.begin();
        return static_cast<std::int32_t>(std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(sums.size()) - 1));
    }

    // A genotype in Hardy-Weinberg proportions; missing at a locus without
    // frequencies.
    AllelePair draw_genotype(std::mt19937_64& random, int locus) const {
        if (!drawable(locus)) return {};
        const std::int32_t first = draw_allele(random, locus);
        return {first, draw_allele(random, locus)};
    }

    // The genotype a parent passes alleles from: a clone's own, its missing
    // alleles drawn from the frequencies (once, so that an offspring and its
    // sib share them), or all of it for a parent from outside the collection.
    void parent_genotype(std::mt19937_64& random, int clone, bool outside,
                         std::array<AllelePair, MAX_LOCI>& genotype) const {
        const CloneRecord& record = collection.clones[static_cast<std::size_t>(clone)];
        for (int k = 0; k < collection.locus_count; ++k) {
            AllelePair& pair = genotype[static_cast<std::size_t>(k)];
            if (outside) {
                pair = draw_genotype(random, k);
                continue;
            }
            pair = record.alleles[static_cast<std::size_t>(k)];
            // Each allele is filled in by itself, so a half-missing pair keeps the one it has.
            // Without frequencies the gap stays, and offspring() may then leave the locus untyped.
            if (pair.first == MISSING_ALLELE && drawable(k)) pair.first = draw_allele(random, k);
            if (pair.second == MISSING_ALLELE && drawable(k)) pair.second = draw_allele(random, k);
        }
    }

    // A Mendelian offspring of the two genotypes, typed where a random clone
    // of the collection is and mistyped at the simulation's error rate.
    void offspring(std::mt19937_64& random, const std::array<AllelePair, MAX_LOCI>& mother,
                   const std::array<AllelePair, MAX_LOCI>& father, CloneRecord& child) const {
        // Only the gaps of this clone are used, not its alleles, so simulated offspring miss loci
        // in the same patterns as real clones.
        const CloneRecord& pattern = collection.clones[static_cast<std::size_t>(pick(random, collection.clone_count))];
        child.typed_loci = 0;
        for (int k = 0; k < collection.locus_count; ++k) {
            const auto at = static_cast<std::size_t>(k);
            const AllelePair& m = mother[at];
            const AllelePair& f = father[at];
            AllelePair pair{uniform(random) < 0.5 ? m.first : m.second, uniform(random) < 0.5 ? f.first : f.second};
            const AllelePair& typed = pattern.alleles[at];
            if (typed.first == MISSING_ALLELE || typed.second == MISSING_ALLELE) pair = {};
            // The error draw comes after the tests for missing alleles, so an untyped locus uses
            // no random number here; reordering the conditions would change the offspring of a
            // given seed. An error replaces the whole genotype, and the new one may happen to
            // equal the old.
            if (pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE && uniform(random) < options.error_rate &&
                drawable(k))
                pair = draw_genotype(random, k);
            // A half-missing pair becomes wholly missing, so typed_loci counts complete pairs and
            // testing the first allele below is enough.
            if (pair.first == MISSING_ALLELE || pair.second == MISSING_ALLELE) pair = {};
            if (pair.first > pair.second) std::swap(pair.first, pair.second);
            child.alleles[at] = pair;
            if (pair.first != MISSING_ALLELE) ++child.typed_loci;
        }
        child.incomplete = child.typed_loci < collection.locus_count ? 1 : 0;
    }
};

// What one simulated offspring's assignment came to.
struct Trial {
    // The deltas are read only where the matching assigned flag is set.
    bool pair_assigned = false;
    bool pair_right = false;
    double pair_delta = 0;
    bool single_assigned = false;
    bool single_right = false;
    double single_delta = 0;
};

// The buffers of one thread, reused from offspring to offspring.
struct Scratch {
    std::mt19937_64 random;
    // One flag per clone, zeroed when the Scratch is made; simulate_one then resets just the
    // entries listed in `marked`.
    std::vector<char> excluded;
    std::vector<int> marked;  // the entries of `excluded` that are set
    std::array<std::array<AllelePair, MAX_LOCI>, 2> parents{};
    CloneRecord child;
    std::vector<CloneRecord> sib = std::vector<CloneRecord>(1);
};

// An unnameable parent matches no candidate, so an assignment that needs it counts as wrong.
bool names(int candidate, int truth) { return truth != NOT_A_CANDIDATE && candidate == truth; }

// Draws two parents, hides the unsampled ones from the candidates, makes the offspring and perhaps
// a sib, then assigns the offspring and compares the result with the truth. The collection needs
// at least one clone. The draws follow a fixed order, so adding or moving one changes the results
// of a given seed.
Trial simulate_one(const Simulator& simulator, const std::vector<std::vector<int>>& partners,
                   const FrequencyTable& frequencies, const AssignmentOptions& assignment, Scratch& scratch) {
    const SimulationOptions& options = simulator.options;
    const int clones = simulator.collection.clone_count;
    std::mt19937_64& random = scratch.random;

    // With a single clone, selfing is the only possible cross.
    const bool selfed = uniform(random) < options.selfing || clones < 2;
    std::array<int, 2> parent{pick(random, clones), 0};
    if (selfed) {
        parent[1] = parent[0];
    } else {
        // Picks among the other clones by stepping over the first parent: with 5 clones and parent
        // 2, picks 0, 1, 2, 3 become clones 0, 1, 3, 4, all equally likely.
        parent[1] = pick(random, clones - 1);
        if (parent[1] >= parent[0]) ++parent[1];
    }

    for (const int c : scratch.marked) scratch.excluded[static_cast<std::size_t>(c)] = 0;
    scratch.marked.clear();
    // Skipping clones already flagged keeps each index in `marked` once, even when the two parents
    // share partners.
    const auto exclude = [&](int c) {
        if (c < 0 || c >= clones || scratch.excluded[static_cast<std::size_t>(c)] != 0) return;
        scratch.excluded[static_cast<std::size_t>(c)] = 1;
        scratch.marked.push_back(c);
    };
    std::array<int, 2> truth = parent;
    std::array<bool, 2> outside{false, false};
    const int distinct = selfed ? 1 : 2;
    for (std::size_t p = 0; p < static_cast<std::size_t>(distinct); ++p) {
        if (uniform(random) < options.parents_sampled) continue;
        const auto clone = static_cast<std::size_t>(parent[p]);
        exclude(parent[p]);
        // The partners of a hidden parent are hidden with it, so that none of them can be assigned
        // in its place.
        if (clone < partners.size())
            for (const int partner : partners[clone]) exclude(partner);
        truth[p] = NOT_A_CANDIDATE;
        // An unsampled parent from outside gets a wholly drawn genotype. Otherwise the hidden
        // clone still passes on its own alleles, though it cannot be named.
        outside[p] = uniform(random) < options.outside_parents;
    }
    // The loop ran once for a selfed offspring, so the second truth must follow the first, hidden
    // or not.
    if (selfed) truth[1] = truth[0];

    for (std::size_t p = 0; p < static_cast<std::size_t>(distinct); ++p)
        simulator.parent_genotype(random, parent[p], outside[p], scratch.parents[p]);
    const auto& mother = scratch.parents[0];
    const auto& father = scratch.parents[selfed ? 0 : 1];
    const bool with_sib = uniform(random) < options.sibs;
    simulator.offspring(random, mother, father, scratch.child);
    if (with_sib) simulator.offspring(random, mother, father, scratch.sib[0]);

    CandidateSet candidates;
    candidates.collection = &simulator.collection;
    candidates.excluded = &scratch.excluded;
    candidates.extra = with_sib ? &scratch.sib : nullptr;
    candidates.present = &simulator.present;
    const Assignment made = assign_parents(scratch.child, -1, candidates, frequencies, assignment);

    Trial trial;
    trial.pair_assigned = made.pair.assigned;
    trial.pair_delta = made.pair.delta;
    // The order of the parents does not matter: for truth 4 and 7, the pair 7 and 4 is right,
    // while 4 and 9 is wrong. A single parent is right if it is either of the two.
    trial.pair_right = (names(made.pair.parent1, truth[0]) && names(made.pair.parent2, truth[1])) ||
                       (names(made.pair.parent1, truth[1]) && names(made.pair.parent2, truth[0]));
    trial.single_assigned = made.single.assigned;
    trial.single_delta = made.single.delta;
    trial.single_right = names(made.single.parent, truth[0]) || names(made.single.parent, truth[1]);
    return trial;
}

// Without the first test an infinite delta would reach a threshold of INF, which stands for none.
bool reached(double delta, double critical) { return critical < INF && delta >= critical; }

}  // namespace

const char* confidence_text(Confidence confidence) {
    switch (confidence) {
        case Confidence::strict:
            return "strict";
        case Confidence::relaxed:
            return "relaxed";
        case Confidence::none:
            break;
    }
    return "none";
}

// The strict threshold is tried first, so a delta that reaches both is strict. With thresholds 3
// and 1, a delta of 3.5 is strict, 2 is relaxed and 0.5 is none.
Confidence confidence_of(bool assigned, double delta, double strict_delta, double relaxed_delta) {
    if (!assigned) return Confidence::none;
    if (reached(delta, strict_delta)) return Confidence::strict;
    if (reached(delta, relaxed_delta)) return Confidence::relaxed;
    return Confidence::none;
}

// Returns the smallest delta at which the assignments at or above it are right in at least a
// `level` share. For deltas 5, 4, 3, 2, 1 with only 4 wrong, the shares are 1/1, 1/2, 2/3, 3/4 and
// 4/5, so level 0.8 gives 1 although the shares between fell short. The outcomes are taken by
// value because they are filtered and sorted here.
CriticalDelta critical_delta(const char* kind, double level, std::vector<SimulatedOutcome> outcomes, int simulations) {
    // NaN has to go first: it would break the ordering that the sort needs, and as it never equals
    // itself, the loop over equal deltas would not move on.
    outcomes.erase(std::remove_if(outcomes.begin(), outcomes.end(),
                                  [](const SimulatedOutcome& outcome) { return std::isnan(outcome.delta); }),
                   outcomes.end());
    std::sort(outcomes.begin(), outcomes.end(),
              [](const SimulatedOutcome& a, const SimulatedOutcome& b) { return a.delta > b.delta; });
    // The share right is not monotone in d, so every distinct delta is tried,
    // from the largest down, and the last one at the level is kept.
    std::size_t count = 0;
    std::size_t right = 0;
    double critical = INF;
    std::size_t critical_count = 0;
    std::size_t critical_right = 0;
    for (std::size_t at = 0; at < outcomes.size();) {
        const double d = outcomes[at].delta;
        // Equal deltas are counted together, since no threshold can separate them. At least one is
        // taken in each round, so the division below never has a zero count.
        for (; at < outcomes.size() && outcomes[at].delta == d; ++at) {
            ++count;
            if (outcomes[at].right) ++right;
        }
        if (static_cast<double>(right) / static_cast<double>(count) >= level) {
            critical = d;
            critical_count = count;
            critical_right = right;
        }
    }
    CriticalDelta row;
    row.kind = kind;
    row.level = level;
    row.critical_delta = critical;
    // This share is of all simulations, unassigned ones included, whereas correct_share is of the
    // assignments that reach the threshold. If none qualifies, the first is 0 and the second NaN.
    row.assigned_share = simulations > 0 ? static_cast<double>(critical_count) / static_cast<double>(simulations) : NaN;
    row.correct_share =
        critical_count > 0 ? static_cast<double>(critical_right) / static_cast<double>(critical_count) : NaN;
    return row;
}

SimulationResult simulate_assignments(const GenotypeData& collection, const FrequencyTable& frequencies,
                                      const std::vector<std::vector<int>>& partners,
                                      const AssignmentOptions& assignment, const SimulationOptions& simulation,
                                      int threads) {
    // An empty collection has no parents to draw, so nothing is simulated; the four rows are still
    // returned, with infinite thresholds.
    const int count = collection.clone_count > 0 ? std::max(simulation.simulations, 0) : 0;
    // Sized before the run, so each thread writes to separate elements without a lock.
    std::vector<Trial> trials(static_cast<std::size_t>(count));
    const std::vector<std::vector<double>> cumulative = cumulative_frequencies(collection, frequencies);
    const std::vector<LocusMask> present = present_loci(collection);
    const Simulator simulator{collection, cumulative, simulation, present};
    const std::uint64_t base = splitmix64(splitmix64(simulation.seed) ^ SIMULATION_STREAM);

    RelationOptions run;
    run.threads = threads;
    const auto make_scratch = [&] {
        Scratch scratch;
        scratch.excluded.assign(static_cast<std::size_t>(collection.clone_count), 0);
        scratch.child.name = "simulated offspring";
        scratch.sib[0].name = "simulated sib";
        return scratch;
    };
    parallel_for<Scratch>(trials.size(), relation_run_settings(run), make_scratch,
                          [&](std::size_t i, Scratch& scratch) {
                              // Seeding from the index makes an offspring independent of the
                              // thread that simulates it and of those simulated before it.
                              scratch.random.seed(splitmix64(base + static_cast<std::uint64_t>(i)));
                              trials[i] = simulate_one(simulator, partners, frequencies, assignment, scratch);
                          });

    std::vector<SimulatedOutcome> pairs;
    std::vector<SimulatedOutcome> singles;
    for (const Trial& trial : trials) {
        if (trial.pair_assigned) pairs.push_back({trial.pair_delta, trial.pair_right});
        if (trial.single_assigned) singles.push_back({trial.single_delta, trial.single_right});
    }
    SimulationResult result;
    result.simulations = count;
    result.rows.push_back(critical_delta("pair", 0.95, pairs, count));
    // The second call may move the outcomes because the first one worked on a copy; swapping the
    // moves would leave the later call an emptied vector.
    result.rows.push_back(critical_delta("pair", 0.80, std::move(pairs), count));
    result.rows.push_back(critical_delta("single", 0.95, singles, count));
    result.rows.push_back(critical_delta("single", 0.80, std::move(singles), count));
    return result;
}

}  // namespace morvanti
