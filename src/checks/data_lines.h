#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_reader.h"
#include "data/genotype_data.h"
#include "data/line_reader.h"
#include "data/read_limits.h"

namespace morvanti {

// The separators a data file may be written with: the comma of morvanti, and
// the semicolon and the tab that spreadsheets write in many countries.
inline constexpr std::array<char, 3> SEPARATORS = {',', ';', '\t'};

// How many of each of SEPARATORS a line holds, in their order.
using SeparatorCounts = std::array<int, SEPARATORS.size()>;
SeparatorCounts count_separators(std::string_view line);

// An allele field whose text is not a whole number, as written (without the
// line end) and where it stands.
enum class AlleleFieldKind { whole, not_a_number, decimal, text_after_number, quoted };
struct AlleleFieldNote {
    AlleleFieldKind kind = AlleleFieldKind::whole;
    int line = 0;
    int clone = -1;
    int locus = -1;
    int column = 0;  // field of the line, 1 for the clone number
    std::string text;
};

// A line in which a quoted field holds the delimiter, so that every later
// field stands `shifted` columns to the right of its place.
struct QuotedFieldNote {
    int line = 0;
    int clone = -1;  // -1 for the header
    int column = 0;  // where the first such quoted field starts
    std::string field;
    int shifted = 0;
};

// What the input checks need of the text of the data file, gathered while it
// is read once: line by line as the reader takes it, then from the lines after
// the end of the data. Only findings are kept, never the lines.
struct DataLines {
    char delimiter = FIELD_DELIMITER;
    SeparatorCounts header{};      // separators of line 1
    SeparatorCounts second{};      // separators of line 2
    bool second_read = false;      // the file has a line 2
    bool allele_field_seen = false;  // some clone line goes on after its name
    int end_line = 0;                // the line without a clone name that ended the data; 0 at the end of the file
    int later_clone_lines = 0;       // lines after it that look like clone lines
    int first_later_clone_line = 0;
    std::vector<AlleleFieldNote> allele_fields;  // in file order
    std::vector<QuotedFieldNote> quoted;         // in file order
};

// Notes one line that the reader took (see ReadSettings::on_line), the header
// being line 1; `data` holds the loci of the header once it is read.
void note_data_line(DataLines& lines, const GenotypeData& data, std::string_view line, int line_number,
                    CloneLine kind);

// Reads the rest of the file after the line that ended the data, one line at
// a time, and counts the lines that look like clone lines (a name and a size
// at one of the header's loci at least).
bool note_lines_after_data(DataLines& lines, const GenotypeData& data, LineReader& reader);

// Reads the data file from one open file, once, as the report program does:
// the reading of morvanti with the delimiter of `lines`, noting every line,
// then the lines after the end of the data. A read error after the data makes
// the outcome `unreadable`.
ReadOutcome read_noted_data(std::FILE* file, GenotypeData& data, const ReadLimits& limits, DataLines& lines);

}  // namespace morvanti
