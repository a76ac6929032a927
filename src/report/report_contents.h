#pragma once

#include <string>
#include <vector>

#include "checks/input_checks.h"
#include "data/genotype_data.h"
#include "relations/chance.h"
#include "relations/duos.h"
#include "relations/near_identity.h"
#include "relations/near_trios.h"
#include "relations/relation_options.h"

namespace morvanti {

// Everything one run of the report program found, as the tables and the
// report page write it.
struct ReportContents {
    std::string data_path;
    std::string run_date;  // ISO 8601, local time
    RelationOptions options;
    const GenotypeData* data = nullptr;  // read, coded, frequencies stored
    std::vector<LocusChances> chances;   // one per locus
    ChanceExpectations expected;
    std::vector<IdentityPair> pairs;
    std::vector<SynonymGroup> groups;
    std::vector<Duo> duos;
    std::vector<NearTrio> trios;
    std::vector<InputCheck> checks;
};

}  // namespace morvanti
