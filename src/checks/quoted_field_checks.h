#pragma once

#include <string_view>
#include <vector>

#include "checks/data_lines.h"
#include "checks/input_checks.h"
#include "data/genotype_data.h"

namespace morvanti {

// Reads a line as a spreadsheet writes it (a field that starts with a double
// quote runs to the closing quote, "" standing for a quote in it) and counts
// the delimiters inside closed quoted fields: the reader, which knows no
// quotes, splits the line there, so every later field stands that many
// columns to the right. The note holds the first such field (as written, with
// its quotes) and its column; `shifted` is 0 for a line without one.
QuotedFieldNote quoted_delimiters(std::string_view line, char delimiter);

// One finding per line (the header or a clone line) with a delimiter inside
// quotes, in file order.
void check_quoted_fields(const GenotypeData& data, const DataLines& lines, std::vector<InputCheck>& checks);

}  // namespace morvanti
