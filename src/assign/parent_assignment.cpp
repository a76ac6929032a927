#include "assign/parent_assignment.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "data/present_loci.h"
#include "parentage/ordered_writer.h"
#include "relations/scoring.h"

namespace morvanti {
namespace {

// What a candidate's genotype at a locus means for the offspring o = (c, d):
// the scores depend on it only through n_c and n_d, the copies of c and of d
// it carries (n_c alone for c = d), so one locus has at most six kinds of
// candidate. A kind is n_c * 3 + n_d; UNRATED stands for a candidate that has
// no allele there or an allele without a frequency, which the scores leave
// out.
constexpr int KINDS = 10;
constexpr std::uint8_t UNRATED = 9;
constexpr std::array<int, 6> HETEROZYGOUS_KINDS = {0, 1, 2, 3, 4, 6};
constexpr std::array<int, 3> HOMOZYGOUS_KINDS = {0, 3, 6};

// Candidates are bounded in groups by the loci they leave out of the
// offspring's scored ones: 0 to 4, and 5 or more.
constexpr int GROUPS = 6;
// The pairs of this many candidates of the highest bound are scored first,
// so that the runner-up, the mark a pair must reach, is high from the start.
constexpr std::size_t OPENING = 64;
// The partners that reach the mark are gathered anew after this many
// candidates at most, once the mark has risen.
constexpr std::size_t REGATHER = 128;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

bool rated(const FrequencyTable& frequencies, int locus, const AllelePair& pair) {
    return frequencies.has(locus, pair.first) && frequencies.has(locus, pair.second);
}

int kind_of(const AllelePair& genotype, const AllelePair& offspring) {
    const std::int32_t c = offspring.first;
    const std::int32_t d = offspring.second;
    const int copies_c = (genotype.first == c ? 1 : 0) + (genotype.second == c ? 1 : 0);
    const int copies_d = (genotype.first == d ? 1 : 0) + (genotype.second == d ? 1 : 0);
    return copies_c * 3 + (c == d ? 0 : copies_d);
}

// A genotype of the kind. The scores look at a parent only through the
// copies of c and d it passes on, so the stand-in scores as every genotype
// of its kind, to the bit. -2 is neither c nor d, which are allele indices.
AllelePair stand_in(int kind, const AllelePair& offspring) {
    std::int32_t alleles[2] = {-2, -2};
    int filled = 0;
    for (int i = 0; i < kind / 3; ++i) alleles[filled++] = offspring.first;
    for (int i = 0; i < kind % 3; ++i) alleles[filled++] = offspring.second;
    return {alleles[0], alleles[1]};
}

std::size_t at(int value) { return static_cast<std::size_t>(value); }

// A pair or a single parent with its lod; `second` is -1 for a single.
struct Ranked {
    double lod = 0;
    int first = -1;
    int second = -1;
};

// The order of the choice: the higher lod, then the smaller indices; a NaN
// lod comes after every other.
bool ranks_before(const Ranked& a, const Ranked& b) {
    const bool a_nan = std::isnan(a.lod);
    const bool b_nan = std::isnan(b.lod);
    if (a_nan != b_nan) return b_nan;
    if (!a_nan && a.lod != b.lod) return a.lod > b.lod;
    if (a.first != b.first) return a.first < b.first;
    return a.second < b.second;
}

// The best two of what is offered, each unit once.
struct BestTwo {
    Ranked best;
    Ranked next;
    int count = 0;

    void offer(const Ranked& item) {
        const auto same = [&](const Ranked& held) { return held.first == item.first && held.second == item.second; };
        if (count >= 1 && same(best)) return;
        if (count >= 2 && same(next)) return;
        if (count == 0 || ranks_before(item, best)) {
            next = best;
            best = item;
            count = std::min(count + 1, 2);
        } else if (count == 1 || ranks_before(item, next)) {
            next = item;
            count = 2;
        }
    }
    // A unit with a lod below this can no longer enter: the runner-up's
    // lod, and -Inf (nothing is below it) while there is no runner-up or its
    // lod is NaN, which every other lod beats.
    double mark() const { return count == 2 && !std::isnan(next.lod) ? next.lod : -INF; }
};

// The scores of one offspring, per scored locus (r) and kinds of the
// parents: every lod of the search is a sum of these.
struct Tables {
    int scored = 0;          // loci at which the offspring has two alleles with frequencies
    std::vector<int> locus;  // those loci, ascending
    // [r][kind][kind]: ln of the trio ratio, 0 where a parent is UNRATED.
    std::vector<double> trio;
    // [r][kind]: the largest trio value over the partner's kinds.
    std::vector<double> best_partner;
    // [r][kind]: of best_partner, max(0, value), min(0, value) where finite
    // (else 0), and whether it is -Inf: the terms of a candidate's bounds.
    std::vector<double> positive_term;
    std::vector<double> finite_term;
    std::vector<std::uint8_t> infinite_term;
    // [r][kind]: ln of the parent-offspring ratio, 0 for UNRATED.
    std::vector<double> single;
    // [r][kind]: the partners' kinds that lose at least `penalty` against
    // the ceiling, max(0, best_partner), which bounds the term of a partner
    // of any kind and of a partner that is not typed there alike.
    std::vector<std::uint16_t> failing_kinds;
    std::vector<double> penalty;
    std::vector<std::int32_t> allele_count;  // [r]: the alleles with a frequency
    double margin = 0;                       // beyond any rounding of a sum of these

    bool rated(std::size_t r, const AllelePair& pair) const {
        const std::int32_t limit = allele_count[r];
        return pair.first >= 0 && pair.first < limit && pair.second >= 0 && pair.second < limit;
    }
};

Tables score_tables(const CloneRecord& offspring, LocusMask offspring_present, const FrequencyTable& frequencies,
                    double error_rate) {
    Tables tables;
    for (LocusMask left = offspring_present; left != 0; left &= left - 1) {
        const int k = std::countr_zero(left);
        if (rated(frequencies, k, offspring.alleles[at(k)])) tables.locus.push_back(k);
    }
    tables.scored = static_cast<int>(tables.locus.size());
    const std::size_t scored = tables.locus.size();
    tables.trio.assign(scored * KINDS * KINDS, 0.0);
    tables.best_partner.assign(scored * KINDS, 0.0);
    tables.single.assign(scored * KINDS, 0.0);
    tables.failing_kinds.assign(scored * KINDS, 0);
    tables.penalty.assign(scored * KINDS, 0.0);
    double largest = 0;
    for (std::size_t r = 0; r < scored; ++r) {
        const std::size_t k = at(tables.locus[r]);
        const AllelePair& o = offspring.alleles[k];
        const std::vector<double>& p = frequencies.by_locus[k];
        tables.allele_count.push_back(static_cast<std::int32_t>(p.size()));
        const bool homozygous = o.first == o.second;
        const int* kinds = homozygous ? HOMOZYGOUS_KINDS.data() : HETEROZYGOUS_KINDS.data();
        const int kind_count = homozygous ? 3 : 6;
        for (int i = 0; i < kind_count; ++i) {
            const std::size_t x = r * KINDS + at(kinds[i]);
            const AllelePair m = stand_in(kinds[i], o);
            double* row = &tables.trio[x * KINDS];
            double best = -INF;
            for (int j = 0; j < kind_count; ++j) {
                const double value = std::log(trio_locus_ratio_with_error(p, error_rate, m, stand_in(kinds[j], o), o));
                row[kinds[j]] = value;
                best = std::max(best, value);
                if (std::isfinite(value)) largest = std::max(largest, std::fabs(value));
            }
            tables.best_partner[x] = best;
            tables.single[x] = std::log(class_locus_ratio(p, error_rate, Relationship::parent_offspring, m, o));

            // The partners that fail: those that lose at least half the
            // largest loss, and at least 1. An infinite ceiling bounds
            // nothing.
            const double ceiling = std::max(0.0, best);
            if (!std::isfinite(ceiling)) continue;
            double largest_loss = 0;
            for (int j = 0; j < kind_count; ++j) largest_loss = std::max(largest_loss, ceiling - row[kinds[j]]);
            const double cut = std::max(1.0, largest_loss / 2);
            double least = INF;
            for (int j = 0; j < kind_count; ++j) {
                const double loss = ceiling - row[kinds[j]];
                if (loss < cut) continue;
                tables.failing_kinds[x] = static_cast<std::uint16_t>(tables.failing_kinds[x] | 1u << kinds[j]);
                least = std::min(least, loss);
            }
            tables.penalty[x] = least;
        }
    }
    tables.positive_term.resize(scored * KINDS);
    tables.finite_term.resize(scored * KINDS);
    tables.infinite_term.resize(scored * KINDS);
    for (std::size_t x = 0; x < scored * KINDS; ++x) {
        const double best = tables.best_partner[x];
        const double below = std::min(best, 0.0);
        tables.positive_term[x] = std::max(best, 0.0);
        tables.infinite_term[x] = below == -INF ? 1 : 0;
        tables.finite_term[x] = below == -INF ? 0.0 : below;
    }
    // A sum of at most 50 terms of at most `largest` each (or of losses of
    // at most twice that) is off by far less than this; the bounds carry it
    // so that rounding never prunes a pair that ties or beats the mark.
    tables.margin = 1e-9 * (1.0 + static_cast<double>(tables.scored) * largest);
    return tables;
}

// One candidate for one offspring.
struct Candidate {
    int index = 0;          // candidate index, as in CandidateSet
    LocusMask present = 0;  // loci at which both it and the offspring have both alleles
    int group = 0;
    // Upper bounds of the lod of any pair with it whose partner leaves out
    // 0, 1, 2, 3, 4 or any number of the offspring's scored loci, the margin
    // included; the first also bounds the pair with itself. Each is the sum
    // of best_partner over this candidate's loci, less the terms that the
    // partner can leave out: at most j of them, or all the negative ones.
    std::array<double, GROUPS> bound{};
    double ceiling = 0;  // the sum of max(0, best_partner) over its loci
    double single_lod = 0;
};

// Everything about one offspring that the search reads.
struct Search {
    const CloneRecord& offspring;
    const FrequencyTable& frequencies;
    int min_loci;
    Tables tables;
    std::vector<Candidate> candidates;
    std::vector<std::uint8_t> kinds;  // [candidate][r]

    const std::uint8_t* kinds_of(std::size_t a) const { return kinds.data() + a * at(tables.scored); }

    // The sum of the table over the scored loci in ascending order: trio_lod
    // adds the same logs in the same order, and a term of +0 for a locus it
    // leaves out changes no sum, so the bits are those of trio_lod.
    double pair_lod(std::size_t a, std::size_t b) const {
        const std::uint8_t* x = kinds_of(a);
        const std::uint8_t* y = kinds_of(b);
        const double* trio = tables.trio.data();
        double lod = 0.0;
        for (int r = 0; r < tables.scored; ++r, trio += KINDS * KINDS) lod += trio[x[r] * KINDS + y[r]];
        return lod;
    }

    // As score_pair's lod_parent_offspring, to the bit, for the same reason.
    double single_lod(const std::uint8_t* x) const {
        const double* single = tables.single.data();
        double lod = 0.0;
        for (int r = 0; r < tables.scored; ++r, single += KINDS) lod += single[x[r]];
        return lod;
    }

    void try_pair(std::size_t a, std::size_t b, BestTwo& pairs) const {
        const Candidate& x = candidates[a];
        const Candidate& y = candidates[b];
        if (std::popcount(x.present & y.present) < min_loci) return;
        Ranked item;
        item.lod = pair_lod(a, b);
        item.first = std::min(x.index, y.index);
        item.second = std::max(x.index, y.index);
        pairs.offer(item);
    }
};

const CloneRecord& candidate_record(const CandidateSet& set, int index) {
    if (index < set.collection->clone_count) return set.collection->clones[at(index)];
    return (*set.extra)[at(index - set.collection->clone_count)];
}

void gather_candidates(Search& search, const CandidateSet& set, int offspring_position, LocusMask offspring_present) {
    const int locus_count = set.collection->locus_count;
    const int clone_count = set.collection->clone_count;
    const int extra_count = set.extra == nullptr ? 0 : static_cast<int>(set.extra->size());
    const Tables& tables = search.tables;
    const std::size_t scored = at(tables.scored);
    std::vector<Candidate> candidates;
    std::vector<std::uint8_t> kinds;
    candidates.reserve(at(clone_count + extra_count));
    kinds.reserve(at(clone_count + extra_count) * scored);
    for (int index = 0; index < clone_count + extra_count; ++index) {
        if (index == offspring_position) continue;
        if (index < clone_count && set.excluded != nullptr && at(index) < set.excluded->size() &&
            (*set.excluded)[at(index)] != 0)
            continue;
        const CloneRecord& clone = candidate_record(set, index);
        const LocusMask clone_present = index < clone_count && set.present != nullptr
                                            ? (*set.present)[at(index)]
                                            : present_loci(clone, locus_count);
        const LocusMask present = clone_present & offspring_present;
        // Neither a pair with it nor it alone would have enough loci.
        if (std::popcount(present) < search.min_loci) continue;

        // The terms of best_partner over its loci: their positive sum, and
        // of the negative ones the finite sum, the least and the infinite
        // count.
        double positive = 0;
        double negative = 0;
        double least = 0;
        int infinite = 0;
        int left_out = 0;
        const std::size_t first = kinds.size();
        kinds.resize(first + scored);
        // Without branches: missing loci and the signs come in no order. The
        // tables hold 0 for UNRATED.
        for (std::size_t r = 0; r < scored; ++r) {
            const int k = tables.locus[r];
            const AllelePair& genotype = clone.alleles[at(k)];
            const bool typed = ((present >> k) & 1) != 0 && tables.rated(r, genotype);
            const auto kind =
                static_cast<std::uint8_t>(typed ? kind_of(genotype, search.offspring.alleles[at(k)]) : UNRATED);
            kinds[first + r] = kind;
            left_out += typed ? 0 : 1;
            const std::size_t x = r * KINDS + kind;
            positive += tables.positive_term[x];
            infinite += tables.infinite_term[x];
            const double finite = tables.finite_term[x];
            negative += finite;
            least = std::min(least, finite);
        }
        Candidate candidate;
        candidate.index = index;
        candidate.present = present;
        candidate.group = std::min(left_out, GROUPS - 1);
        // Dropping j terms of at least `least` each adds at most -j x least.
        for (int g = 0; g < GROUPS; ++g) {
            double bound = positive;
            if (g < GROUPS - 1 && positive != INF)
                bound = infinite > g
                            ? -INF
                            : std::min(positive, positive + negative - static_cast<double>(g - infinite) * least);
            candidate.bound[at(g)] = bound + tables.margin;
        }
        candidate.ceiling = positive;
        candidate.single_lod = search.single_lod(kinds.data() + first);
        candidates.push_back(candidate);
    }

    // In falling order of the first bound, which the search takes them in.
    std::vector<std::pair<double, std::size_t>> order;
    order.reserve(candidates.size());
    for (std::size_t a = 0; a < candidates.size(); ++a) order.emplace_back(-candidates[a].bound[0], a);
    std::sort(order.begin(), order.end());
    search.candidates.reserve(candidates.size());
    search.kinds.reserve(kinds.size());
    for (const auto& [key, a] : order) {
        search.candidates.push_back(candidates[a]);
        search.kinds.insert(search.kinds.end(), kinds.begin() + static_cast<std::ptrdiff_t>(a * scored),
                            kinds.begin() + static_cast<std::ptrdiff_t>((a + 1) * scored));
    }
}

// The loss counters of one sweep, in `width` bit planes per word of
// partners: each partner's counter starts at 2^width - 1 - f, so that it
// carries out of the top plane at its (f + 1)-th failing locus, which clears
// the partner from `alive`.
template <int Width>
void count_failures(const std::uint64_t* failing, std::uint64_t* alive, std::uint64_t* planes,
                    const std::vector<std::size_t>& live) {
    for (const std::size_t w : live) {
        std::uint64_t carry = failing[w] & alive[w];
        std::uint64_t* plane = planes + w * 8;
        for (int b = 0; b < Width; ++b) {
            const std::uint64_t next = plane[b] & carry;
            plane[b] ^= carry;
            carry = next;
        }
        alive[w] &= ~carry;
    }
}

void count_failures(int width, const std::uint64_t* failing, std::uint64_t* alive, std::uint64_t* planes,
                    const std::vector<std::size_t>& live) {
    switch (width) {
        case 0:
            return count_failures<0>(failing, alive, planes, live);
        case 1:
            return count_failures<1>(failing, alive, planes, live);
        case 2:
            return count_failures<2>(failing, alive, planes, live);
        case 3:
            return count_failures<3>(failing, alive, planes, live);
        case 4:
            return count_failures<4>(failing, alive, planes, live);
        case 5:
            return count_failures<5>(failing, alive, planes, live);
        default:
            return count_failures<6>(failing, alive, planes, live);
    }
}

// The best two pairs of all, scoring only the pairs whose lod can reach the
// runner-up's (the mark): a pair left out has a lod below the mark at that
// time, so it is below the final runner-up too. Two upper bounds of a pair's
// lod leave it out:
// - the bound of either member for the group of the other;
// - the ceiling of the first member less the penalties of the loci at which
//   the second is typed and fails it. A pair that fails at more loci than f,
//   the most of the first member's cheapest penalties that its ceiling can
//   pay above the mark, lies below the mark.
// The failing loci are counted for 64 partners at once, with bit sets over
// the candidates in their order (falling first bound); each pair is counted
// once, from its member that comes first.
BestTwo best_pairs(const Search& search, bool selfing) {
    const std::vector<Candidate>& candidates = search.candidates;
    const Tables& tables = search.tables;
    const std::size_t n = candidates.size();
    const std::size_t scored = at(tables.scored);
    BestTwo pairs;
    const std::size_t opening = std::min(OPENING, n);
    for (std::size_t j = 0; j < opening; ++j)
        for (std::size_t i = 0; i < j; ++i) search.try_pair(i, j, pairs);
    if (selfing) {
        for (std::size_t a = 0; a < n; ++a) {
            if (candidates[a].bound[0] < pairs.mark()) break;
            search.try_pair(a, a, pairs);
        }
    }
    if (n < 2) return pairs;

    // Bit p of a set stands for candidate p.
    const std::size_t words = (n + 63) / 64;
    const auto set_bit = [](std::uint64_t* set, std::size_t p) { set[p / 64] |= std::uint64_t{1} << (p % 64); };
    std::vector<std::uint64_t> kind_sets(scored * KINDS * words, 0);
    for (std::size_t p = 0; p < n; ++p) {
        const std::uint8_t* kinds = search.kinds_of(p);
        for (std::size_t r = 0; r < scored; ++r)
            if (kinds[r] != UNRATED) set_bit(&kind_sets[(r * KINDS + kinds[r]) * words], p);
    }
    // [r][kind]: the candidates that fail a candidate of this kind there.
    std::vector<std::uint64_t> failing_sets(scored * KINDS * words, 0);
    for (std::size_t x = 0; x < scored * KINDS; ++x) {
        for (unsigned kinds = tables.failing_kinds[x]; kinds != 0; kinds &= kinds - 1) {
            const auto q = static_cast<std::size_t>(std::countr_zero(kinds));
            const std::uint64_t* from = &kind_sets[((x / KINDS) * KINDS + q) * words];
            std::uint64_t* to = &failing_sets[x * words];
            for (std::size_t w = 0; w < words; ++w) to[w] |= from[w];
        }
    }
    // [g][h]: the candidates after `from` of group h or above whose bound
    // for a partner of group g reaches the mark as it was when they were
    // gathered (it only rises), and the end of each set: the word after its
    // last nonzero one.
    std::vector<std::uint64_t> reaching(GROUPS * GROUPS * words);
    std::vector<std::size_t> reaching_end(GROUPS * GROUPS);
    double reaching_mark = 0;
    std::size_t reaching_from = 0;
    const auto gather_reaching = [&](std::size_t from) {
        reaching_mark = pairs.mark();
        reaching_from = from;
        std::fill(reaching.begin(), reaching.end(), 0);
        std::fill(reaching_end.begin(), reaching_end.end(), 0);
        for (std::size_t p = from; p < n; ++p) {
            const Candidate& y = candidates[p];
            for (std::size_t g = 0; g < GROUPS; ++g) {
                if (y.bound[g] < reaching_mark) continue;
                for (std::size_t h = 0; h <= at(y.group); ++h) {
                    set_bit(&reaching[(g * GROUPS + h) * words], p);
                    reaching_end[g * GROUPS + h] = p / 64 + 1;
                }
            }
        }
    };
    gather_reaching(0);

    std::vector<std::uint64_t> alive(words);
    std::vector<std::uint64_t> planes(words * 8);
    std::vector<std::size_t> live;
    std::vector<std::size_t> loci;
    std::vector<std::size_t> sharing_loci;
    std::vector<double> penalties;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Candidate& x = candidates[i];
        const double mark = pairs.mark();
        // Gathered anew once the mark has risen, now and then.
        if (mark > reaching_mark && i >= reaching_from + REGATHER) gather_reaching(i);
        if (x.bound[GROUPS - 1] < mark) continue;
        std::size_t partner_group = 0;
        while (x.bound[partner_group] < mark) ++partner_group;
        const std::size_t set = at(x.group) * GROUPS + partner_group;
        const std::uint64_t* allowed = &reaching[set * words];
        live.clear();
        for (std::size_t w = (i + 1) / 64; w < reaching_end[set]; ++w) {
            alive[w] = allowed[w];
            if (w == (i + 1) / 64) alive[w] &= ~std::uint64_t{0} << ((i + 1) % 64);
            if (alive[w] != 0) live.push_back(w);
        }
        if (live.empty()) continue;

        const std::uint8_t* kinds = search.kinds_of(i);
        // Loci at which it shares no allele first: nearly every partner
        // fails there, which ends the sweep early.
        loci.clear();
        sharing_loci.clear();
        penalties.clear();
        for (std::size_t r = 0; r < scored; ++r) {
            const std::size_t x_kind = r * KINDS + kinds[r];
            if (kinds[r] == UNRATED || tables.failing_kinds[x_kind] == 0) continue;
            (kinds[r] == 0 ? loci : sharing_loci).push_back(r);
            penalties.push_back(tables.penalty[x_kind]);
        }
        loci.insert(loci.end(), sharing_loci.begin(), sharing_loci.end());
        const double budget = x.ceiling - mark + tables.margin;
        std::size_t allowed_failures = loci.size();
        if (!std::isnan(budget)) {
            if (budget < 0) continue;
            // The cheapest penalties first, taken one by one while the
            // budget lasts (mostly none or a few of them, so no sort).
            double paid = 0;
            allowed_failures = 0;
            while (allowed_failures < penalties.size()) {
                const auto cheapest = std::min_element(
                    penalties.begin() + static_cast<std::ptrdiff_t>(allowed_failures), penalties.end());
                if (!(paid + *cheapest <= budget)) break;
                paid += *cheapest;
                std::iter_swap(penalties.begin() + static_cast<std::ptrdiff_t>(allowed_failures), cheapest);
                ++allowed_failures;
            }
        }
        if (allowed_failures < loci.size()) {
            const int width = static_cast<int>(std::bit_width(allowed_failures));
            const std::uint64_t start = (std::uint64_t{1} << width) - 1 - allowed_failures;
            for (const std::size_t w : live)
                for (int b = 0; b < width; ++b) planes[w * 8 + at(b)] = (start >> b & 1) != 0 ? ~std::uint64_t{0} : 0;
            for (std::size_t t = 0; t < loci.size() && !live.empty(); ++t) {
                const std::size_t r = loci[t];
                count_failures(width, &failing_sets[(r * KINDS + kinds[r]) * words], alive.data(), planes.data(), live);
                if (t % 4 == 3)
                    live.erase(std::remove_if(live.begin(), live.end(), [&](std::size_t w) { return alive[w] == 0; }),
                               live.end());
            }
        }
        for (const std::size_t w : live)
            for (std::uint64_t bits = alive[w]; bits != 0; bits &= bits - 1)
                search.try_pair(i, w * 64 + at(std::countr_zero(bits)), pairs);
    }
    return pairs;
}

BestTwo best_singles(const Search& search) {
    BestTwo singles;
    for (const Candidate& candidate : search.candidates) {
        Ranked item;
        item.lod = candidate.single_lod;
        item.first = candidate.index;
        singles.offer(item);
    }
    return singles;
}

// Compared loci at which the offspring does not carry one allele of each
// parent.
LocusMask failing_pair_loci(const CloneRecord& m, const CloneRecord& f, const CloneRecord& o, LocusMask compared) {
    LocusMask failing = 0;
    for (LocusMask left = compared; left != 0; left &= left - 1) {
        const int k = std::countr_zero(left);
        const AllelePair& x = m.alleles[at(k)];
        const AllelePair& y = f.alleles[at(k)];
        const AllelePair& c = o.alleles[at(k)];
        const bool fits =
            (carries(x, c.first) && carries(y, c.second)) || (carries(x, c.second) && carries(y, c.first));
        if (!fits) failing |= LocusMask{1} << k;
    }
    return failing;
}

LocusMask failing_single_loci(const CloneRecord& a, const CloneRecord& o, LocusMask compared) {
    LocusMask failing = 0;
    for (LocusMask left = compared; left != 0; left &= left - 1) {
        const int k = std::countr_zero(left);
        const AllelePair& c = o.alleles[at(k)];
        if (!carries(a.alleles[at(k)], c.first) && !carries(a.alleles[at(k)], c.second)) failing |= LocusMask{1} << k;
    }
    return failing;
}

double delta_of(double lod, double runner_up_lod) { return lod - std::max(runner_up_lod, 0.0); }

}  // namespace

Assignment assign_parents(const CloneRecord& offspring, int offspring_position, const CandidateSet& candidates,
                          const FrequencyTable& frequencies, const AssignmentOptions& options) {
    Assignment result;
    result.pair.lod = result.pair.delta = NOT_A_NUMBER;
    result.pair.runner_up_lod = -INF;
    result.single.lod = result.single.delta = NOT_A_NUMBER;
    result.single.runner_up_lod = -INF;
    if (candidates.collection == nullptr) return result;

    const int locus_count = candidates.collection->locus_count;
    const double e = options.error_rate;
    const LocusMask offspring_present = present_loci(offspring, locus_count);
    Search search{offspring,
                  frequencies,
                  std::max(options.min_loci, 1),
                  score_tables(offspring, offspring_present, frequencies, e),
                  {},
                  {}};
    gather_candidates(search, candidates, offspring_position, offspring_present);

    // The lods given are those of the scores themselves, one call each; the
    // search's sums are the same to the bit.
    const BestTwo pairs = best_pairs(search, options.selfing);
    if (pairs.count >= 1) {
        PairChoice& choice = result.pair;
        const auto lod_of = [&](const Ranked& item, LocusMask& compared) {
            const CloneRecord& m = candidate_record(candidates, item.first);
            const CloneRecord& f = candidate_record(candidates, item.second);
            compared = present_loci(m, locus_count) & present_loci(f, locus_count) & offspring_present;
            return trio_lod(frequencies, e, m, f, offspring, compared);
        };
        choice.parent1 = pairs.best.first;
        choice.parent2 = pairs.best.second;
        choice.lod = lod_of(pairs.best, choice.compared);
        choice.failing = failing_pair_loci(candidate_record(candidates, choice.parent1),
                                           candidate_record(candidates, choice.parent2), offspring, choice.compared);
        if (pairs.count == 2) {
            LocusMask unused = 0;
            choice.runner_up1 = pairs.next.first;
            choice.runner_up2 = pairs.next.second;
            choice.runner_up_lod = lod_of(pairs.next, unused);
        }
        choice.delta = delta_of(choice.lod, choice.runner_up_lod);
        choice.assigned = choice.lod > 0 && choice.delta > 0;
    }

    const BestTwo singles = best_singles(search);
    if (singles.count >= 1) {
        SingleChoice& choice = result.single;
        const auto lod_of = [&](int index, LocusMask& compared) {
            const CloneRecord& a = candidate_record(candidates, index);
            compared = present_loci(a, locus_count) & offspring_present;
            return score_pair(frequencies, e, a, offspring, compared).lod_parent_offspring;
        };
        choice.parent = singles.best.first;
        choice.lod = lod_of(choice.parent, choice.compared);
        choice.failing = failing_single_loci(candidate_record(candidates, choice.parent), offspring, choice.compared);
        if (singles.count == 2) {
            LocusMask unused = 0;
            choice.runner_up = singles.next.first;
            choice.runner_up_lod = lod_of(choice.runner_up, unused);
        }
        choice.delta = delta_of(choice.lod, choice.runner_up_lod);
        choice.assigned = choice.lod > 0 && choice.delta > 0;
    }
    return result;
}

std::vector<Assignment> assign_collection(const GenotypeData& collection, const FrequencyTable& frequencies,
                                          const AssignmentOptions& options, int threads,
                                          const std::vector<std::vector<int>>* partners) {
    std::vector<Assignment> result(at(std::max(collection.clone_count, 0)));
    OrderedRunSettings settings;
    settings.threads = std::max(threads, 1);
    const std::vector<LocusMask> present = present_loci(collection);
    // Each thread keeps one excluded vector, set and reset around an offspring.
    const auto make_excluded = [&] { return std::vector<char>(partners != nullptr ? result.size() : 0, 0); };
    parallel_for<std::vector<char>>(
        result.size(), settings, make_excluded, [&](std::size_t offspring, std::vector<char>& excluded) {
            static const std::vector<int> none;
            const std::vector<int>& near =
                partners != nullptr && offspring < partners->size() ? (*partners)[offspring] : none;
            for (const int partner : near) excluded[static_cast<std::size_t>(partner)] = 1;
            CandidateSet candidates;
            candidates.collection = &collection;
            candidates.excluded = partners != nullptr ? &excluded : nullptr;
            candidates.present = &present;
            result[offspring] = assign_parents(collection.clones[offspring], static_cast<int>(offspring), candidates,
                                               frequencies, options);
            for (const int partner : near) excluded[static_cast<std::size_t>(partner)] = 0;
        });
    return result;
}

}  // namespace morvanti
