#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

#include "data/field_cursor.h"
#include "data/genotype_data.h"
#include "data/line_reader.h"
#include "data/read_limits.h"

namespace morvanti {

// Whether the reader lists every locus and clone on standard output as it
// reads them ("Locus %d : %s", "Reading clone : %s"); on unless a program
// that keeps its own console output turns it off.
void set_reading_listed(bool listed);

// Stores the locus names of a header line and sets locus_count; prints
// "Locus %d : %s" for each.
void read_header_line(std::string_view line, GenotypeData& data, char delimiter = FIELD_DELIMITER);

// What one line after the header turned out to be: a clone, the end of the
// data, or a line that stops the reading (the file could not be read, a
// number does not fit, or allele columns go beyond the table).
enum class CloneLine { clone, end_of_data, unreadable, number_out_of_range, too_many_allele_columns };

// Splits one clone line into the record, printing nothing. The record is
// filled only when the line is a clone.
CloneLine parse_clone_line(std::string_view line, CloneRecord& clone, char delimiter = FIELD_DELIMITER);

// Reads the header line; false on a read error.
bool read_header(LineReader& reader, GenotypeData& data);

// Reads the next line into the record, printing "Reading clone : %s" for a
// clone; nothing of a line that is no clone is stored.
CloneLine read_clone_line(LineReader& reader, CloneRecord& clone);

enum class ReadOutcome { ok, unreadable, stopped };

// Reads the whole data file within the limits and codes the alleles, adding
// clone records when the limits allow more clones than data.clones holds.
// `stopped` means the file went beyond a limit or held a line that stops the
// reading, and the message is printed; `unreadable` means the file could not
// be read.
ReadOutcome read_data_file(std::FILE* file, GenotypeData& data, const ReadLimits& limits);

// What a reading may be asked beyond morvanti's: the field delimiter, and a
// function shown every line the reading takes (the header as line 1 with the
// kind end_of_data, then each later line with what it turned out to be), so
// that a caller can look at the text as written without reading it twice.
struct ReadSettings {
    char delimiter = FIELD_DELIMITER;
    std::function<void(std::string_view line, int line_number, CloneLine kind)> on_line;
};

// The same reading from a line reader the caller holds: when it returns, the
// reader stands right after the line that ended the data, so the rest of the
// file can still be read from it.
ReadOutcome read_data_file(LineReader& reader, GenotypeData& data, const ReadLimits& limits,
                           const ReadSettings& settings);

}  // namespace morvanti
