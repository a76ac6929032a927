#pragma once

#include <string>
#include <vector>

#include "assign/assignment_simulation.h"
#include "assign/parent_assignment.h"
#include "assign/pedigree_claims.h"
#include "checks/data_lines.h"
#include "checks/input_checks.h"
#include "data/genotype_data.h"
#include "relations/chance.h"
#include "relations/duos.h"
#include "relations/near_identity.h"
#include "relations/listed_trios.h"
#include "relations/near_trios.h"
#include "relations/chance_sums.h"
#include "relations/permutation_null.h"
#include "relations/relation_options.h"
#include "relations/synonym_folding.h"
#include "stats/hardy_weinberg.h"

namespace morvanti {

// Everything one run of the report program found, as the tables and the
// report page write it.
struct ReportContents {
    std::string data_path;
    std::string run_date;  // ISO 8601, local time
    DataLines data_lines;  // what the reading noted of the file's text, for the input checks
    RelationOptions options;
    const GenotypeData* data = nullptr;  // read, coded, frequencies stored
    double error_rate = 0.01;            // E of the scores
    NullSettings null_settings;          // the permutation null asked for
    std::vector<LocusChances> chances;   // one per locus, from the statistics' frequencies
    FoldedCollection folded;             // synonym groups as one genotype each
    std::vector<LocusChances> folded_chances;  // one per locus, from the folded frequencies
    std::vector<HardyWeinbergTest> hardy_weinberg;  // one per locus, on the folded collection
    RunChances run_chances;              // over the units tested, each over its own loci
    PermutationNull null;
    std::vector<IdentityPair> pairs;
    std::vector<SynonymGroup> groups;
    std::vector<Duo> duos;
    ListedTrios trios;
    std::vector<InputCheck> checks;
    SimulationOptions simulation_settings;  // the simulation of assignments asked for
    std::vector<Assignment> assignments;    // one per clone of the folded collection
    SimulationResult simulation;
    bool pedigree_given = false;         // -p: recorded pedigrees to check
    std::vector<PedigreeClaim> claims;   // as read from the pedigree file
    PedigreeCheck pedigree;
};

}  // namespace morvanti
