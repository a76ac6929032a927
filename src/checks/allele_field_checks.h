#pragma once

#include <string_view>
#include <vector>

#include "checks/data_lines.h"
#include "checks/input_checks.h"
#include "data/genotype_data.h"

namespace morvanti {

// What an allele field holds when it is not empty: a whole number (blanks
// around it allowed, as an empty or blank field is), no number at all (NA, ?,
// -, a letter: read as missing), a number with decimals (148.7, 148,7: read
// as its whole part), a number with other text after it (148bp: read as the
// number), or a quoted field ("148": read as missing).
AlleleFieldKind allele_field_kind(std::string_view field);

// The check code of a kind that is not whole.
std::string_view allele_field_check(AlleleFieldKind kind);

// One finding per allele field that is not a whole number, kind by kind
// (not_a_number, decimal, text_after_number, quoted), each in file order.
void check_allele_fields(const GenotypeData& data, const DataLines& lines, std::vector<InputCheck>& checks);

}  // namespace morvanti
