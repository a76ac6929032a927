#pragma once

#include <string>

namespace morvanti {

// Numbers of the companion's tables and report page, in forms that R's
// read.delim and pandas read as numbers on any host.

// Ratios and chances: six significant digits in exponent notation with an
// exponent of at least two digits ("1.23457e-05", "2.00000e+00"); "NA" for
// a not-a-number, "Inf" and "-Inf" for infinities.
std::string table_exponent(double value);

// Frequencies and other shares: fixed notation with `decimals` decimals;
// "NA", "Inf" and "-Inf" as above.
std::string table_fixed(double value, int decimals);

}  // namespace morvanti
