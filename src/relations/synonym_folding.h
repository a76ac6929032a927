#pragma once

#include <memory>
#include <vector>

#include "data/genotype_data.h"
#include "relations/frequency_table.h"
#include "relations/near_identity.h"

namespace morvanti {

// The collection with every synonym group as one genotype, for the duo and
// trio searches and the figures that count unrelated clones.
struct FoldedCollection {
    // The clones outside groups and one member of each group (its
    // representative), in file order; loci tables as in the data file.
    std::unique_ptr<GenotypeData> data;
    std::vector<int> original;  // per folded clone: its position in the data file
    std::vector<int> group_of;  // per clone of the data file: its group (0-based), -1 for none
    // Allele frequencies counted with one member per group: at each locus a
    // group counts the genotype of its representative, or, where that is not
    // typed, of its first member typed there.
    FrequencyTable frequencies;
};

// The representative of a group is the member typed at most loci, the first
// in the file of equally typed ones.
FoldedCollection fold_synonyms(const GenotypeData& data, const std::vector<SynonymGroup>& groups);

// Per clone of the data file (`clones` of them), the folded clone that stands
// for it: itself, or the representative of its group; -1 for none.
std::vector<int> folded_clone_of(const FoldedCollection& folded, int clones);

// Per folded clone, the other folded clones that one of `pairs` joins it to
// (near-identical clones that are not synonyms), given folded_clone_of.
std::vector<std::vector<int>> folded_partners(const FoldedCollection& folded, const std::vector<int>& folded_of,
                                              const std::vector<IdentityPair>& pairs);

}  // namespace morvanti
