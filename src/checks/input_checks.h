#pragma once

#include <string>
#include <vector>

#include "data/genotype_data.h"

namespace morvanti {

// One finding of the input checks: never fatal, each with where it is and
// what to do.
struct InputCheck {
    std::string check;   // short lower-case code, such as "data_cut_short"
    int line = 0;        // line of the data file, 1 for the header; 0 when none
    int clone = -1;      // clone position; -1 when none
    int locus = -1;      // locus position; -1 when none
    std::string detail;  // what was found
    std::string advice;  // what to do
};

struct DataLines;

// Looks at the read and coded data (with frequencies stored) and at what the
// reading noted of the text of the data file.
std::vector<InputCheck> check_input(const GenotypeData& data, const DataLines& lines);

// "clone 7 (Name) at line 9": a clone as the details of the checks name it.
std::string clone_text(const GenotypeData& data, int clone);

}  // namespace morvanti
