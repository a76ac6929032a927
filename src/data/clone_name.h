#pragma once

#include <string_view>

#include "data/genotype_data.h"

namespace morvanti {

// The mark that the page and the pedigree drawing put after the name of an
// incomplete clone (no result at one locus or more), explained once on the
// page. The name itself is shown as read everywhere, as the tables give it.
inline constexpr std::string_view INCOMPLETE_MARK = "\xE2\x80\xA0";  // U+2020 DAGGER

// The name as read: without the '*' the reader appends to an incomplete
// clone and without the line end of a line that ends after the name.
std::string_view name_as_read(const CloneRecord& clone);

}  // namespace morvanti
