#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "checks/input_checks.h"
#include "data/genotype_data.h"

namespace morvanti {

// Where the first character of `text` that XML 1.0 does not allow starts (a
// control character other than tab, line feed and carriage return, U+FFFE,
// U+FFFF, or bytes that are no well-formed UTF-8), and how many such
// characters it holds, each byte that is not UTF-8 counting as one.
struct XmlFault {
    std::size_t count = 0;
    std::size_t first_byte = 0;  // 0-based
    unsigned first_code = 0;     // the code point, or the byte that is not UTF-8
    bool first_is_byte = false;
};
XmlFault xml_faults(std::string_view text);

// Clone names (as read) and locus names (without a kept line end) that hold
// characters XML 1.0 does not allow: the report page and the drawing show
// them with U+FFFD in their place. Locus names first, by locus, then clones
// in file order.
void check_xml_names(const GenotypeData& data, std::vector<InputCheck>& checks);

}  // namespace morvanti
