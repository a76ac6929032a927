#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvanti::fuzz {

// Builds a small data set whose clone and locus names come from the bytes
// (markup characters, quotes, tabs, line ends, "%s", bytes that are no UTF-8,
// very long names), runs the report's searches, chances and input checks on
// it and writes the seven tables and, where the page is built, the report
// page and now and then the pedigree (laid out by Graphviz) into memory.
// Checks that every table row has the header's count of columns and that no
// carriage return is left in a table, that the page has the tags and
// attributes it has with plain names, every '&' of its text starts a
// character reference and every locus name is on it escaped, and that the
// pedigree's labels hold only their own markup. Empty when all hold,
// otherwise what broke.
std::string check_report_names(const std::uint8_t* bytes, std::size_t size);

}  // namespace morvanti::fuzz
