#include "checks/separator_check.h"

namespace morvanti {
namespace {

std::string plural_name(char separator, int count) {
    const char* name = separator == ',' ? "comma" : separator == ';' ? "semicolon" : "tab";
    return std::to_string(count) + " " + name + (count == 1 ? "" : "s");
}

std::string_view single_name(char separator) {
    return separator == ',' ? "comma" : separator == ';' ? "semicolon" : "tab";
}

// The separator other than the delimiter that the line holds most of (the
// first in SEPARATORS of equal counts); its count is 0 when it holds none.
std::pair<char, int> other_separator(const SeparatorCounts& counts, char delimiter) {
    std::pair<char, int> most{delimiter, 0};
    // The strict comparison keeps the earlier separator on a tie and, as the count starts at 0,
    // leaves the delimiter itself in place when no other separator occurs.
    for (std::size_t s = 0; s < SEPARATORS.size(); ++s)
        if (SEPARATORS[s] != delimiter && counts[s] > most.second) most = {SEPARATORS[s], counts[s]};
    return most;
}

int count_of(const SeparatorCounts& counts, char delimiter) {
    for (std::size_t s = 0; s < SEPARATORS.size(); ++s)
        if (SEPARATORS[s] == delimiter) return counts[s];
    return 0;
}

}  // namespace

std::string delimiter_option(char delimiter) {
    if (delimiter == '\t') return "--delimiter tab";
    return std::string("--delimiter '") + delimiter + "'";
}

std::string separator_problem(const DataLines& lines, const GenotypeData& data) {
    const char delimiter = lines.delimiter;
    const auto give = [&](char found) {
        return "; give " + delimiter_option(found) + " for a file separated by " + std::string(single_name(found)) +
               "s";
    };
    const auto [in_header, header_count] = other_separator(lines.header, delimiter);
    if (header_count > 0 && count_of(lines.header, delimiter) == 0)
        return "the header holds no " + std::string(single_name(delimiter)) + " but " +
               plural_name(in_header, header_count) + give(in_header);
    // Reached with a header that does hold the delimiter, or holds no other separator at all; the
    // count tells the two apart.
    if (header_count > 0 && data.locus_count == 0)
        return "the header names no locus but holds " + plural_name(in_header, header_count) + give(in_header);
    const auto [in_second, second_count] = other_separator(lines.second, delimiter);
    if (lines.second_read && !lines.allele_field_seen && second_count > 0)
        return "the clone lines give no locus but line 2 holds " + plural_name(in_second, second_count) +
               give(in_second);
    return {};
}

}  // namespace morvanti
