/*
 * Finds pairs of clones whose genotypes agree at all but a few compared loci, then merges the
 * pairs without a differing locus into groups. The search gives each clone a row of its own,
 * filled on threads and joined in clone order. Grouping works on the finished pairs alone and
 * ignores those that differ anywhere, so near matches are listed but never bind clones together.
 */
#include "relations/near_identity.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "compare/genotype_mismatch.h"
#include "parentage/ordered_writer.h"
#include "relations/pair_masks.h"
#include "relations/trio_matches.h"

namespace morvanti {

std::vector<IdentityPair> find_near_identical_pairs(const GenotypeData& data, const RelationOptions& options) {
    const int n = data.clone_count;
    const PairMasks masks(data);
    // A pair is compared at one locus at least, whatever M asks.
    const int min_loci = std::max(options.min_loci, 1);
    // One row per clone lets threads write without sharing a list.
    std::vector<std::vector<IdentityPair>> rows(static_cast<std::size_t>(std::max(n, 0)));
    // Each thread keeps its own buffer of a row's candidates; a row is filled
    // anew, so a row run again after an allocation failure is the same.
    const auto row_buffer = [] { return std::vector<PairMasks::RowEntry>(); };
    parallel_for<std::vector<PairMasks::RowEntry>>(
        rows.size(), relation_run_settings(options), row_buffer,
        [&](std::size_t at, std::vector<PairMasks::RowEntry>& row) {
            const int a = static_cast<int>(at);
            rows[at].clear();
            masks.fill_row(a, PairRelation::same_genotype, options.mismatches, row);
            for (const PairMasks::RowEntry& entry : row) {
                const int b = entry.clone;
                const LocusMask compared = masks.present(a) & masks.present(b);
                const LocusMask same = entry.loci;
                // Loci outside compared never count as differing. Compared 0b1111 and same 0b1011
                // leave 0b0100: one differing locus, kept when one mismatch is allowed.
                const LocusMask differing = compared & ~same;
                if (more_loci_than(differing, options.mismatches)) continue;
                if (std::popcount(compared) < min_loci) continue;
                IdentityPair pair;
                pair.first = a;
                pair.second = b;
                pair.compared = compared;
                pair.differing = differing;
                // Judged on the two whole clone records, separately from the masks and limits used
                // above.
                pair.listed_as_synonyms =
                    same_genotype(data.clones[static_cast<std::size_t>(a)], data.clones[static_cast<std::size_t>(b)]);
                rows[at].push_back(pair);
            }
        });
    std::vector<IdentityPair> pairs;
    for (std::vector<IdentityPair>& row : rows) pairs.insert(pairs.end(), row.begin(), row.end());
    return pairs;
}

std::vector<SynonymGroup> synonym_groups(const std::vector<IdentityPair>& pairs) {
    int clones = 0;
    // Sized by the highest clone named in a pair; without pairs this stays 0 and no group results.
    for (const IdentityPair& pair : pairs) clones = std::max({clones, pair.first + 1, pair.second + 1});
    // Union-find, each root the smallest clone of its group.
    std::vector<int> parent(static_cast<std::size_t>(clones));
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&](int c) {
        while (parent[static_cast<std::size_t>(c)] != c) {
            // Pointing each visited clone at its grandparent shortens the path for later lookups
            // without changing its root.
            parent[static_cast<std::size_t>(c)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(c)])];
            c = parent[static_cast<std::size_t>(c)];
        }
        return c;
    };
    // Every clone is its own root at first, so this mark is what keeps clones without an exact
    // pair from forming groups of one.
    std::vector<char> joined(static_cast<std::size_t>(clones), 0);
    for (const IdentityPair& pair : pairs) {
        if (pair.differing != 0) continue;
        const int x = root(pair.first);
        const int y = root(pair.second);
        // Linking the larger root below the smaller keeps the smallest clone as root. Exact pairs
        // (0, 3) and (3, 5) link 3 to 0, then 5 to 0, giving the group 0, 3, 5 even if 0 and 5 are
        // not an exact pair themselves. With equal roots nothing changes.
        parent[static_cast<std::size_t>(std::max(x, y))] = std::min(x, y);
        joined[static_cast<std::size_t>(pair.first)] = 1;
        joined[static_cast<std::size_t>(pair.second)] = 1;
    }
    std::vector<SynonymGroup> groups;
    std::vector<int> group_of(static_cast<std::size_t>(clones), -1);
    // Going upwards puts the clones of a group in ascending order and the groups in order of their
    // smallest clone.
    for (int c = 0; c < clones; ++c) {
        if (!joined[static_cast<std::size_t>(c)]) continue;
        const int r = root(c);
        int& group = group_of[static_cast<std::size_t>(r)];
        // The first member met opens the group and stores its index under the root, where later
        // members find it.
        if (group < 0) {
            group = static_cast<int>(groups.size());
            groups.emplace_back();
        }
        groups[static_cast<std::size_t>(group)].clones.push_back(c);
    }
    return groups;
}

}  // namespace morvanti
