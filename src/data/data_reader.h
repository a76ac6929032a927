#pragma once

#include <cstdio>
#include <string_view>

#include "data/genotype_data.h"
#include "data/line_reader.h"

namespace morvanti {

// Whether the reader lists every locus and clone on standard output as it
// reads them ("Locus %d : %s", "Reading clone : %s"); on unless a program
// that keeps its own console output turns it off.
void set_reading_listed(bool listed);

// Stores the locus names of a header line and sets locus_count; prints
// "Locus %d : %s" for each.
void read_header_line(std::string_view line, GenotypeData& data);

// What one line after the header turned out to be.
enum class CloneLine { clone, end_of_data, number_out_of_range, too_many_allele_columns };

// Splits one clone line into the record, printing nothing. The record is
// filled only when the line is a clone.
CloneLine parse_clone_line(std::string_view line, CloneRecord& clone);

// Reads the header line; false on a read error.
bool read_header(LineReader& reader, GenotypeData& data);

// Reads the next line into the record: 0 for a clone (after printing
// "Reading clone : %s"), -1 at the end of the data. `problem` tells why a
// line that is not a clone ended the reading.
enum class ReadProblem { none, unreadable, number_out_of_range, too_many_allele_columns };
int read_clone_line(LineReader& reader, CloneRecord& clone, ReadProblem& problem);

enum class ReadOutcome { ok, unreadable, stopped };

// Reads the whole data file and codes the alleles. `stopped` means a limit was
// exceeded and its message is printed; `unreadable` means the file could not
// be read.
ReadOutcome read_data_file(std::FILE* file, GenotypeData& data);

}  // namespace morvanti
