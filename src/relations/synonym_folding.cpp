/*
 * Collapses each synonym group to one representative clone, so that later steps meet a genotype
 * once however many names it has. fold_synonyms picks the representatives, copies the remaining
 * clones into a new collection and counts allele frequencies from the full data. The two functions
 * after it translate between numberings: original holds file positions by folded index, group_of
 * holds groups by file position, and folded_clone_of combines them into the map that
 * folded_partners needs.
 */
#include "relations/synonym_folding.h"

#include <algorithm>
#include <cstddef>

#include "relations/chance.h"

namespace morvanti {
namespace {

// One allele with a frequency is enough here, whereas compared_loci counts a locus only when both
// alleles are present.
bool has_allele(const LocusTable& locus, const AllelePair& pair) {
    return allele_has_frequency(locus, pair.first) || allele_has_frequency(locus, pair.second);
}

int compared_loci(const GenotypeData& data, const CloneRecord& clone) {
    int loci = 0;
    for (int k = 0; k < data.locus_count; ++k) {
        const AllelePair& pair = clone.alleles[static_cast<std::size_t>(k)];
        loci += pair.first != MISSING_ALLELE && pair.second != MISSING_ALLELE ? 1 : 0;
    }
    return loci;
}

// The genotypes that count at one locus: every clone outside a group, and for
// a group the first of its members, representative first, that has an allele
// there. Copies are counted as the statistics count them.
FrequencyTable folded_counts(const GenotypeData& data, const std::vector<SynonymGroup>& groups,
                             const std::vector<int>& group_of, const std::vector<int>& representative) {
    FrequencyTable table;
    for (int k = 0; k < data.locus_count; ++k) {
        const auto locus_at = static_cast<std::size_t>(k);
        const LocusTable& locus = data.loci[locus_at];
        std::vector<double> copies(static_cast<std::size_t>(coded_alleles(locus)), 0.0);
        const auto count = [&](const CloneRecord& clone) {
            // Both alleles are visited even when equal, so a homozygote adds two copies to one
            // entry.
            for (const std::int32_t allele : {clone.alleles[locus_at].first, clone.alleles[locus_at].second})
                if (allele_has_frequency(locus, allele)) copies[static_cast<std::size_t>(allele)] += 1.0;
        };
        for (int c = 0; c < data.clone_count; ++c)
            if (group_of[static_cast<std::size_t>(c)] < 0) count(data.clones[static_cast<std::size_t>(c)]);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const CloneRecord* chosen = &data.clones[static_cast<std::size_t>(representative[g])];
            // The choice is made afresh at each locus, so one group may count different members at
            // different loci. If no member has an allele here, the representative stays chosen and
            // adds nothing.
            if (!has_allele(locus, chosen->alleles[locus_at])) {
                for (const int member : groups[g].clones) {
                    const CloneRecord& clone = data.clones[static_cast<std::size_t>(member)];
                    if (has_allele(locus, clone.alleles[locus_at])) {
                        chosen = &clone;
                        break;
                    }
                }
            }
            count(*chosen);
        }
        // An allele that only members left out carry (members of one group
        // that disagree where another member was not typed) keeps one copy,
        // so that no genotype of the data has the chance 0.
        double total = 0;
        for (std::size_t a = 0; a < copies.size(); ++a) {
            // The restored copy enters the total too, so the frequencies still sum to 1: copies of
            // 3, 0, 1 with the middle allele present in the data become 3, 1, 1 and then 0.6, 0.2,
            // 0.2.
            if (copies[a] == 0.0 && locus.copy_counts[a] > 0) copies[a] = 1.0;
            total += copies[a];
        }
        // A locus without any counted copy keeps zeros instead of dividing by 0.
        for (double& copy : copies) copy = total > 0 ? copy / total : 0.0;
        // Pushed for every locus, even an empty one, so that by_locus stays indexed by locus
        // number.
        table.by_locus.push_back(std::move(copies));
    }
    return table;
}

}  // namespace

FoldedCollection fold_synonyms(const GenotypeData& data, const std::vector<SynonymGroup>& groups) {
    FoldedCollection folded;
    const auto n = static_cast<std::size_t>(std::max(data.clone_count, 0));
    folded.group_of.assign(n, -1);
    std::vector<int> representative;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        int best = -1;
        // Starting below 0 lets a member typed at no locus still represent its group.
        int best_loci = -1;
        for (const int member : groups[g].clones) {
            if (member < 0 || static_cast<std::size_t>(member) >= n) continue;
            folded.group_of[static_cast<std::size_t>(member)] = static_cast<int>(g);
            const int loci = compared_loci(data, data.clones[static_cast<std::size_t>(member)]);
            // Strictly greater, so the earliest listed member wins a tie: with 10, 12 and 12 loci
            // the second is taken.
            if (loci > best_loci) {
                best = member;
                best_loci = loci;
            }
        }
        representative.push_back(best);
    }
    std::vector<char> enters(n, 0);
    for (std::size_t c = 0; c < n; ++c) enters[c] = folded.group_of[c] < 0 ? 1 : 0;
    for (const int r : representative)
        if (r >= 0) enters[static_cast<std::size_t>(r)] = 1;

    folded.data = std::make_unique<GenotypeData>();
    GenotypeData& into = *folded.data;
    into.locus_count = data.locus_count;
    // Copied unchanged, so allele indices keep their meaning; the copy counts still describe the
    // whole collection.
    into.loci = data.loci;
    into.clones.clear();
    for (std::size_t c = 0; c < n; ++c) {
        if (!enters[c]) continue;
        into.clones.push_back(data.clones[c]);
        folded.original.push_back(static_cast<int>(c));
    }
    // Set before the padding below, so clone_count, not clones.size(), tells how many clones are
    // real.
    into.clone_count = static_cast<std::int32_t>(into.clones.size());
    // Room for the fixed tables that some steps expect.
    if (into.clones.size() < static_cast<std::size_t>(MAX_CLONES)) into.clones.resize(MAX_CLONES);
    // Counted from data, not from the folded copy, because the fallback at an untyped locus needs
    // members that were left out.
    folded.frequencies = folded_counts(data, groups, folded.group_of, representative);
    return folded;
}

// Two passes: the first places the clones that were kept and notes each group's folded index, the
// second gives that index to the members left out. With six clones and a group of 2 and 5
// represented by 5, clone 5 becomes folded clone 4, and clone 2 then maps to 4 as well.
std::vector<int> folded_clone_of(const FoldedCollection& folded, int clones) {
    const auto n = static_cast<std::size_t>(std::max(clones, 0));
    std::vector<int> folded_of(n, -1);
    std::vector<int> of_group;
    const auto group_at = [&](std::size_t c) { return c < folded.group_of.size() ? folded.group_of[c] : -1; };
    for (std::size_t f = 0; f < folded.original.size(); ++f) {
        const int position = folded.original[f];
        if (position < 0 || static_cast<std::size_t>(position) >= n) continue;
        folded_of[static_cast<std::size_t>(position)] = static_cast<int>(f);
        if (const int group = group_at(static_cast<std::size_t>(position)); group >= 0) {
            // The number of groups is not stored, so the list grows to the highest group met, with
            // -1 in the gaps.
            if (of_group.size() <= static_cast<std::size_t>(group))
                of_group.resize(static_cast<std::size_t>(group) + 1, -1);
            of_group[static_cast<std::size_t>(group)] = static_cast<int>(f);
        }
    }
    // The other members of a group stand as its representative.
    for (std::size_t c = 0; c < n; ++c) {
        const int group = group_at(c);
        if (folded_of[c] < 0 && group >= 0 && static_cast<std::size_t>(group) < of_group.size())
            folded_of[c] = of_group[static_cast<std::size_t>(group)];
    }
    return folded_of;
}

std::vector<std::vector<int>> folded_partners(const FoldedCollection& folded, const std::vector<int>& folded_of,
                                              const std::vector<IdentityPair>& pairs) {
    std::vector<std::vector<int>> partners(folded.original.size());
    const auto of = [&](int c) {
        return c >= 0 && static_cast<std::size_t>(c) < folded_of.size() ? folded_of[static_cast<std::size_t>(c)] : -1;
    };
    for (const IdentityPair& pair : pairs) {
        const int a = of(pair.first);
        const int b = of(pair.second);
        // Both ends coincide when the pair lies within one group, and a clone is not its own
        // partner.
        if (a < 0 || b < 0 || a == b || static_cast<std::size_t>(std::max(a, b)) >= partners.size()) continue;
        // Entered on both sides. Pairs that fold to the same two clones are each added, so a
        // partner can appear more than once.
        partners[static_cast<std::size_t>(a)].push_back(b);
        partners[static_cast<std::size_t>(b)].push_back(a);
    }
    return partners;
}

}  // namespace morvanti
