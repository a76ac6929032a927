/*
 * Turns fuzz bytes into a table of clones, runs the pair, duo and trio searches on it, and holds
 * each result against a plain version of the same search. The first three bytes choose the options
 * and the shape of the table, and the rest become clones, which are coded and counted before any
 * search starts. The first difference ends the check with a text showing both results; an empty
 * text means that all agreed. Lists are compared position by position, so their order counts too.
 * The table is one static object filled again for every input, so two checks must not run at the
 * same time.
 */
#include "fuzz/near_search_check.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "data/allele_coding.h"
#include "data/genotype_data.h"
#include "format/console.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_genotypes.h"
#include "relations/duos.h"
#include "relations/near_identity.h"
#include "relations/near_trios.h"
#include "relations/reference_duos.h"
#include "relations/reference_near_identity.h"
#include "relations/reference_near_trios.h"
#include "stats/allele_frequencies.h"

namespace morvanti::fuzz {
namespace {

// Clones read from the bytes; the plain trio loops go over all trios of them.
constexpr int kMaxClones = 10;
// Clones a grown set has: beyond one 64-clone word of the masks.
constexpr int kGrownClones = 66;

// Made once on the heap and kept for the whole process. Records past the current clone_count still
// hold clones of earlier inputs.
GenotypeData& tables() {
    static const std::unique_ptr<GenotypeData> data = std::make_unique<GenotypeData>();
    return *data;
}

void build_data(FuzzBytes& in, std::uint8_t shape, GenotypeData& data) {
    // The fields share bits of the one byte. Shape 0xF5 is 245: 245 % 11 gives 3 loci, bit 4 adds
    // a fourth pair, the high half asks for a grown set, and bits 5 and 6 give 2 + 3 * 3 = 11
    // sizes. A grown set thus has the extra pair and eleven sizes every time.
    const int loci = shape % 11;                   // 0..10
    const int pairs = loci + (shape >> 4) % 2;     // a pair beyond the loci stays uncoded
    const bool grow = (shape & 0xF0) == 0xF0;      // some sixty-six clones
    const int sizes = 2 + ((shape >> 5) & 3) * 3;  // 2..11 sizes a locus
    data.locus_count = loci;
    for (int k = 0; k < loci; ++k) data.loci[static_cast<std::size_t>(k)].name = "L" + std::to_string(k + 1);

    int n = 0;
    // Input that ends inside a clone still gives a whole one: the missing bytes read as 0, which
    // allele_from turns into size 100.
    while (n < kMaxClones && !in.empty()) {
        CloneRecord& c = data.clones[static_cast<std::size_t>(n)];
        c = CloneRecord{};
        const std::uint8_t head = in.byte();
        // The first clone has nothing to copy, and n = 0 would make the modulo below divide by
        // zero, so it is read in full whatever its head byte.
        if (head >= 0xC0 && n > 0) {
            // A copy of an earlier clone, one pair turned or changed.
            c.alleles = data.clones[static_cast<std::size_t>(in.byte() % n)].alleles;
            const std::uint8_t change = in.byte();
            if (pairs > 0) {
                AllelePair& pair = c.alleles[static_cast<std::size_t>(change % pairs)];
                // Head 0xD0 turns the chosen pair, 0xC8 replaces its second allele, and 0xC0
                // leaves an exact copy. When both bits are set the turn wins.
                if (head & 0x10)
                    std::swap(pair.first, pair.second);
                else if (head & 0x08)
                    pair.second = allele_from(in.byte(), sizes);
            }
        } else {
            for (int k = 0; k < pairs; ++k) {
                AllelePair& pair = c.alleles[static_cast<std::size_t>(k)];
                pair.first = allele_from(in.byte(), sizes);
                pair.second = allele_from(in.byte(), sizes);
            }
        }
        // The name has to be set before finish_clone, which appends the '*' of an incomplete clone
        // to it.
        c.name = "C" + std::to_string(n + 1);
        c.number = n + 1;
        // The pair beyond the loci is counted here too, so typed_loci can be one above
        // locus_count, and a gap in that pair alone marks the clone incomplete.
        finish_clone(c, pairs);
        ++n;
    }
    const int read = n;
    // With fewer than two clones read the set is not grown. With none, next(read) would take a
    // modulo by zero.
    const int target = grow && read >= 2 ? kGrownClones : read;
    // The seed depends on nothing but the input, so a kept input builds the same table again.
    std::uint64_t random = 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(read) << 32) ^ shape;
    const auto next = [&random](int below) {
        random = random * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods, so the result is taken from
        // the high ones.
        return static_cast<int>((random >> 33) % static_cast<std::uint64_t>(below));
    };
    for (; n < target; ++n) {
        // Copies of the clones read, now and then with a pair changed.
        CloneRecord& c = data.clones[static_cast<std::size_t>(n)];
        c = CloneRecord{};
        c.alleles = data.clones[static_cast<std::size_t>(next(read))].alleles;
        for (int k = 0; k < pairs; ++k) {
            // About a third of the pairs change, and only in their first allele. One change in
            // eight makes that allele missing, which leaves the pair typed if its second allele is
            // above 0.
            if (next(3) != 0) continue;
            AllelePair& pair = c.alleles[static_cast<std::size_t>(k)];
            pair.first = next(8) == 0 ? MISSING_ALLELE : 100 + 2 * next(sizes);
        }
        c.name = "D" + std::to_string(n + 1);
        c.number = n + 1;
        finish_clone(c, pairs);
    }
    // The count must be in place before the calls below, which learn the number of clones from the
    // table alone.
    data.clone_count = n;
    code_alleles(data);
    count_allele_copies(data);
    for (int k = 0; k < loci; ++k) store_allele_frequencies(data, k);
}

// Doubles agree when within a relative tolerance (the fast searches multiply
// in another order); texts print them in full.
bool near(double a, double b) { return a == b || std::fabs(a - b) <= 1e-9 * std::fmax(std::fabs(a), std::fabs(b)); }

// Seventeen significant digits tell any two different doubles apart, so values that differ never
// print alike. The longest such text has 24 characters and fits.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string pair_text(const std::vector<IdentityPair>& pairs) {
    std::string out;
    for (const IdentityPair& p : pairs)
        out += std::to_string(p.first) + " " + std::to_string(p.second) + " compared " + std::to_string(p.compared) +
               " differing " + std::to_string(p.differing) + (p.listed_as_synonyms ? " listed" : "") + "\n";
    return out;
}

// The lengths are compared first, which keeps the index within both lists.
bool same_pairs(const std::vector<IdentityPair>& a, const std::vector<IdentityPair>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first || a[i].second != b[i].second || a[i].compared != b[i].compared ||
            a[i].differing != b[i].differing || a[i].listed_as_synonyms != b[i].listed_as_synonyms)
            return false;
    return true;
}

std::string duo_text(const std::vector<Duo>& duos) {
    std::string out;
    for (const Duo& d : duos)
        out += std::to_string(d.first) + " " + std::to_string(d.second) + " compared " + std::to_string(d.compared) +
               " failing " + std::to_string(d.failing) + " unrated " + std::to_string(d.unrated) + " " +
               number(d.ratio) + "\n";
    return out;
}

// The counts must match exactly and the ratio within the tolerance. As that is relative, a ratio
// of 0 matches nothing but 0, and a NaN does not match even another NaN.
bool same_duos(const std::vector<Duo>& a, const std::vector<Duo>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].first != b[i].first || a[i].second != b[i].second || a[i].compared != b[i].compared ||
            a[i].failing != b[i].failing || a[i].unrated != b[i].unrated || !near(a[i].ratio, b[i].ratio))
            return false;
    return true;
}

std::string trio_text(const std::vector<NearTrio>& trios) {
    std::string out;
    for (const NearTrio& t : trios) {
        out += std::to_string(t.parent1) + " " + std::to_string(t.parent2) + " " + std::to_string(t.offspring) +
               " compared " + std::to_string(t.compared) + " failing";
        for (const FailingLocus& f : t.failing)
            out += " " + std::to_string(f.locus) + ":" + failure_cause_text(f.cause);
        out += " unrated " + std::to_string(t.unrated) + (t.in_parents_file ? " in parents file" : "");
        // The observed values come before the slash and the upper ones after it.
        for (const double v : t.observed.values) out += " " + number(v);
        out += " /";
        for (const double v : t.upper.values) out += " " + number(v);
        out += "\n";
    }
    return out;
}

bool same_trios(const std::vector<NearTrio>& a, const std::vector<NearTrio>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const NearTrio& x = a[i];
        const NearTrio& y = b[i];
        if (x.parent1 != y.parent1 || x.parent2 != y.parent2 || x.offspring != y.offspring ||
            x.compared != y.compared || x.unrated != y.unrated || x.in_parents_file != y.in_parents_file ||
            x.failing.size() != y.failing.size())
            return false;
        // Failing loci must come in the same order in both trios; their numbers were found equal
        // above.
        for (std::size_t f = 0; f < x.failing.size(); ++f)
            if (x.failing[f].locus != y.failing[f].locus || x.failing[f].cause != y.failing[f].cause) return false;
        for (std::size_t v = 0; v < 5; ++v)
            if (!near(x.observed.values[v], y.observed.values[v]) || !near(x.upper.values[v], y.upper.values[v]))
                return false;
    }
    return true;
}

// The synonym groups by plain loops: every clone starts as its own group, an
// exact pair joins the groups of its two clones (the lower label wins) until
// nothing changes; groups of two or more, by their first clone.
std::vector<SynonymGroup> plain_groups(const std::vector<IdentityPair>& pairs, int clones) {
    std::vector<int> label(static_cast<std::size_t>(clones));
    for (int i = 0; i < clones; ++i) label[static_cast<std::size_t>(i)] = i;
    for (bool changed = true; changed;) {
        changed = false;
        for (const IdentityPair& p : pairs) {
            if (p.differing != 0) continue;
            // The references change the labels of these two clones alone, not of the others in
            // their groups, hence the repeated passes. With exact pairs 0-3, 1-2 and 2-3 the first
            // pass leaves clone 1 at label 1 while the others have 0; the second brings it to 0,
            // and the third changes nothing. Labels only fall and stop at 0, so the loop ends.
            int& a = label[static_cast<std::size_t>(p.first)];
            int& b = label[static_cast<std::size_t>(p.second)];
            if (a != b) {
                a = b = std::min(a, b);
                changed = true;
            }
        }
    }
    std::vector<SynonymGroup> groups;
    for (int first = 0; first < clones; ++first) {
        SynonymGroup group;
        for (int i = first; i < clones; ++i)
            if (label[static_cast<std::size_t>(i)] == first) group.clones.push_back(i);
        // Once the labels are settled, each is the lowest clone of its group. Any other clone
        // collects an empty group here, and the size test also guards the access to clones[0].
        if (group.clones.size() > 1 && group.clones[0] == first) groups.push_back(std::move(group));
    }
    return groups;
}

std::string group_text(const std::vector<SynonymGroup>& groups) {
    std::string out;
    for (const SynonymGroup& g : groups) {
        for (const int c : g.clones) out += std::to_string(c) + " ";
        out += "\n";
    }
    return out;
}

std::string both(const std::string& what, const std::string& fast, const std::string& plain) {
    return what + " differ\nsearch:\n" + fast + "\nplain loops:\n" + plain;
}

}  // namespace

std::string check_near_searches(const std::uint8_t* bytes, std::size_t size) {
    FuzzBytes in(bytes, size);
    // Each byte is taken in a statement of its own, which fixes their order. An empty input gives
    // three zeros, and the searches then run on a table with no loci and no clones.
    const std::uint8_t how = in.byte();
    const std::uint8_t shape = in.byte();
    const std::uint8_t threads = in.byte();
    GenotypeData& data = tables();
    // Messages of the coding and counting are not looked at.
    static std::FILE* const sink = std::fopen("/dev/null", "w");
    // The sink is opened once and stays open across inputs. If it cannot be opened, the messages
    // go on to the console.
    if (sink != nullptr) redirect_console(sink);
    build_data(in, shape, data);
    redirect_console(stdout);

    RelationOptions options;
    options.mismatches = how & 3;
    // Runs from 0 to one more than the loci there are, so the limit can also be out of reach. With
    // 4 loci, how = 30 gives K = 30 & 3 = 2 and M = 7 % 6 = 1. Adding 2 keeps the divisor above
    // zero when there are no loci.
    options.min_loci = (how >> 2) % (data.locus_count + 2);
    options.threads = 1 + threads % 4;
    const auto run = [&] {
        return " (" + std::to_string(data.clone_count) + " clones, " + std::to_string(data.locus_count) + " loci, K " +
               std::to_string(options.mismatches) + ", M " + std::to_string(options.min_loci) + ", threads " +
               std::to_string(options.threads) + ")";
    };

    const std::vector<IdentityPair> pairs = find_near_identical_pairs(data, options);
    const std::vector<IdentityPair> plain_pairs = reference::find_near_identical_pairs(data, options);
    if (!same_pairs(pairs, plain_pairs))
        return both("near-identical pairs" + run(), pair_text(pairs), pair_text(plain_pairs));
    // Both groupings start from the pairs just found equal to the plain ones, so a difference here
    // comes from the grouping itself.
    const std::vector<SynonymGroup> groups = synonym_groups(pairs);
    const std::string group_texts[] = {group_text(groups), group_text(plain_groups(pairs, data.clone_count))};
    if (group_texts[0] != group_texts[1]) return both("synonym groups" + run(), group_texts[0], group_texts[1]);

    const std::vector<Duo> duos = find_duos(data, options);
    const std::vector<Duo> plain_duos = reference::find_duos(data, options);
    if (!same_duos(duos, plain_duos)) return both("duos" + run(), duo_text(duos), duo_text(plain_duos));

    // The trio searches of a grown set, whose clones are mostly copies, list
    // nearly every one of its 140,000 trios: too slow for a fuzz run. Their
    // masks across 64-clone words have tests of their own.
    if (data.clone_count > kMaxClones) return {};
    const std::vector<NearTrio> listed = find_near_trios(data, options);
    std::vector<NearTrio> visited;
    // The callback appends without a lock, so it relies on being called for one trio at a time,
    // whatever the number of threads. It copies each trio, as the reference need not outlast the
    // call.
    visit_near_trios(data, options, [&visited](const NearTrio& trio) { visited.push_back(trio); });
    const std::vector<NearTrio> plain_trios = reference::find_near_trios(data, options);
    if (!same_trios(listed, plain_trios)) return both("near trios" + run(), trio_text(listed), trio_text(plain_trios));
    // The list and the visits are two ways into the trio search, and each must give the plain
    // loops' trios in the same order.
    if (!same_trios(visited, plain_trios))
        return both("visited near trios" + run(), trio_text(visited), trio_text(plain_trios));
    return {};
}

}  // namespace morvanti::fuzz
