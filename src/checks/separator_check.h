#pragma once

#include <string>

#include "checks/data_lines.h"
#include "data/genotype_data.h"

namespace morvanti {

// The text of the --delimiter option that gives `delimiter`: ',' and ';'
// quoted for the shell, `tab` for the tab.
std::string delimiter_option(char delimiter);

// Why the file is not read with the delimiter given, empty when it is: the
// header holds no delimiter but another separator, or names no locus while it
// holds one, or no clone line goes on after its name while line 2 holds one.
// The message names the separator found and the option that reads it.
std::string separator_problem(const DataLines& lines, const GenotypeData& data);

}  // namespace morvanti
