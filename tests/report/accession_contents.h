#pragma once

// A collection of five clones with relations set by hand, for the tests of
// the accession rows and their page section:
//   1 Ada, 2 B<e>ppe (incomplete), 3 Cora, 4 Dario & co, 5 Elsa;
//   Cora and Elsa are one synonym group, Cora its representative;
//   Dario's pair is Ada x Cora (delta 5, strict at a critical delta of 1);
//   Ada's pair is Dario x Dario (a selfing, delta 0.5: relaxed);
//   B<e>ppe has no pair, its single parent is Dario (confidence none);
//   the pedigree file claims parents for Dario on lines 2 and 5 and for Elsa
//   on line 3.
#include <memory>

#include "example_contents.h"

namespace morvanti::testing {

inline std::unique_ptr<OwnedContents> accession_contents() {
    auto owned = named_clones({"Ada", "B<e>ppe*", "Cora", "Dario & co", "Elsa"});
    owned->data->clones[1].incomplete = 1;
    ReportContents& c = owned->contents;
    c.groups = {SynonymGroup{{2, 4}}};
    c.folded.data = std::make_unique<GenotypeData>();
    c.folded.data->clone_count = 4;
    c.folded.original = {0, 1, 2, 3};
    c.folded.group_of = {-1, -1, 0, -1, 0};
    c.assignments.resize(4);
    Assignment& ada = c.assignments[0];
    ada.pair = {3, 3, 2.0, 0.5, -1, -1, 0, 0, 0, true};
    Assignment& beppe = c.assignments[1];
    beppe.pair.lod = -1;
    beppe.single.parent = 3;
    beppe.single.lod = 1;
    beppe.single.delta = 1;
    beppe.single.assigned = true;
    Assignment& dario = c.assignments[3];
    dario.pair = {0, 2, 7.0, 5.0, -1, -1, 0, 0, 0, true};
    c.simulation.simulations = 100;
    c.simulation.rows = {{"pair", 0.95, 1.0, 0.5, 0.95},
                         {"pair", 0.80, 0.4, 0.6, 0.8},
                         {"single", 0.95, 1.0, 0.5, 0.95},
                         {"single", 0.80, 0.4, 0.6, 0.8}};
    c.pedigree_given = true;
    for (const auto& [line, position, verdict] :
         {std::tuple{2, 3, ClaimVerdict::confirmed}, std::tuple{3, 4, ClaimVerdict::consistent},
          std::tuple{5, 3, ClaimVerdict::excluded}}) {
        ClaimResult claim;
        claim.claim.line = line;
        claim.offspring.position = position;
        claim.verdict = verdict;
        c.pedigree.rows.push_back(claim);
    }
    return owned;
}

}  // namespace morvanti::testing
