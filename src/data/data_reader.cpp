/*
 * Reads a data file line by line into GenotypeData: the header gives the loci, each later line a
 * clone, and code_alleles finally turns sizes into indices. LineReader supplies the lines,
 * read_header_line and parse_clone_line split them, and a CloneLine value tells the reading loop
 * whether to go on, end or fail. An optional callback sees the lines after they are split.
 * Progress messages depend on one switch shared by all readers in the program.
 */
#include "data/data_reader.h"

#include <string>

#include "data/allele_coding.h"
#include "data/field_cursor.h"
#include "format/console.h"

namespace morvanti {
namespace {

// Governs the locus and clone messages; error messages are printed whatever its value.
bool reading_listed = true;

}  // namespace

void set_reading_listed(bool listed) { reading_listed = listed; }

void read_header_line(std::string_view line, GenotypeData& data, char delimiter) {
    FieldCursor cursor = start_line(line, delimiter);
    next_field(cursor);  // caption of the clone number column
    next_field(cursor);  // caption of the clone name column
    data.locus_count = 0;
    while (data.locus_count < MAX_LOCI) {
        const auto name = next_field(cursor);
        // An empty caption ends the list, so loci named after a gap in the header are not counted.
        if (!name || name->empty()) break;
        LocusTable& locus = data.loci[static_cast<std::size_t>(data.locus_count)];
        locus.name.assign(*name);
        ++data.locus_count;
        if (reading_listed) {
            OutputFile& out = console();
            out.put("Locus ");
            out.put_int(data.locus_count);
            out.put(" : ");
            out.put(locus.name);
            out.put('\n');
        }
        // The result is dropped unchecked: a last locus without its second column still counts.
        next_field(cursor);  // second allele column of the locus
    }
}

CloneLine parse_clone_line(std::string_view line, CloneRecord& clone, char delimiter) {
    FieldCursor cursor = start_line(line, delimiter);
    const auto number_field = next_field(cursor);
    const auto name = next_field(cursor);
    // Tested before the number, so a blank line or one without a name ends the data quietly, even
    // if its number would not fit.
    if (!name || name->empty()) return CloneLine::end_of_data;

    const FieldNumber number = read_number(*number_field);
    if (number.kind == FieldNumber::Kind::out_of_range) return CloneLine::number_out_of_range;

    // The results are collected in locals and stored only after the whole line has passed, so a
    // line that fails leaves the caller's record as it was.
    std::array<AllelePair, MAX_LOCI> alleles;
    std::int32_t typed_loci = 0;
    std::int32_t incomplete = 0;
    // Converts one allele field; false when its number does not fit.
    const auto convert = [](std::string_view field, std::int32_t& allele) {
        // An empty field or one without a number leaves the allele at its initial value and is no
        // error.
        if (field.empty()) return true;
        const FieldNumber n = read_number(field);
        if (n.kind == FieldNumber::Kind::out_of_range) return false;
        if (n.kind == FieldNumber::Kind::number) allele = n.value;
        return true;
    };
    bool line_used_up = false;
    // Runs over the whole table, not over the header's loci, so extra columns on a clone line also
    // affect typed_loci and incomplete.
    for (AllelePair& pair : alleles) {
        const auto first = next_field(cursor);
        if (!first) {
            line_used_up = true;
            break;
        }
        if (!convert(*first, pair.first)) return CloneLine::number_out_of_range;
        const auto second = next_field(cursor);
        // A line that ends inside a pair keeps the first allele, but the pair counts neither as
        // typed nor as incomplete.
        if (!second) {
            line_used_up = true;
            break;
        }
        if (!convert(*second, pair.second)) return CloneLine::number_out_of_range;
        if (pair.first > 0 || pair.second > 0) {
            ++typed_loci;
        } else {
            incomplete = 1;
        }
    }
    // Pairs beyond the table are not stored; one that holds a number is an error.
    while (!line_used_up) {
        const auto field = next_field(cursor);
        if (!field) break;
        if (read_number(*field).kind != FieldNumber::Kind::none) return CloneLine::too_many_allele_columns;
    }

    clone.name.assign(*name);
    if (incomplete == 1) clone.name.push_back('*');
    clone.alleles = alleles;
    clone.typed_loci = typed_loci;
    clone.incomplete = incomplete;
    // A number field that holds no number does not reject the line; the clone gets number 0.
    clone.number = number.kind == FieldNumber::Kind::number ? number.value : 0;
    return CloneLine::clone;
}

namespace {

bool read_header_with(LineReader& reader, GenotypeData& data, const ReadSettings& settings) {
    std::string line;
    const auto result = reader.read_line(line);
    // Reset here as well, so that an empty file, which counts as a success, leaves no loci from an
    // earlier read.
    data.locus_count = 0;
    if (result == LineReader::Result::error) return false;
    if (result == LineReader::Result::line) {
        read_header_line(line, data, settings.delimiter);
        // The header has no kind of its own and is passed as end_of_data; a callback can tell it
        // by its line number.
        if (settings.on_line) settings.on_line(line, reader.line_number(), CloneLine::end_of_data);
    }
    return true;
}

// Reads and splits the next line, printing nothing.
CloneLine read_next_line(LineReader& reader, CloneRecord& clone, const ReadSettings& settings) {
    std::string line;
    switch (reader.read_line(line)) {
        case LineReader::Result::error:
            return CloneLine::unreadable;
        case LineReader::Result::end:
            return CloneLine::end_of_data;
        case LineReader::Result::line:
            break;
    }
    const CloneLine kind = parse_clone_line(line, clone, settings.delimiter);
    // Called for rejected lines too, with the kind that says why, but not when no line could be
    // read.
    if (settings.on_line) settings.on_line(line, reader.line_number(), kind);
    return kind;
}

CloneLine read_listed_line(LineReader& reader, CloneRecord& clone, const ReadSettings& settings) {
    const CloneLine kind = read_next_line(reader, clone, settings);
    if (kind != CloneLine::clone || !reading_listed) return kind;
    OutputFile& out = console();
    out.put("Reading clone : ");
    // The message shows the name as read, before the '*' of an incomplete clone.
    out.put(std::string_view(clone.name).substr(0, clone.name.size() - (clone.incomplete == 1 ? 1 : 0)));
    out.put('\n');
    return kind;
}

void report_line_problem(const char* message, int line_number) {
    OutputFile& out = console();
    out.put(message);
    out.put(" at line ");
    out.put_int(line_number);
    out.put(" !\n");
}

}  // namespace

bool read_header(LineReader& reader, GenotypeData& data) { return read_header_with(reader, data, ReadSettings{}); }

CloneLine read_clone_line(LineReader& reader, CloneRecord& clone) {
    return read_listed_line(reader, clone, ReadSettings{});
}

ReadOutcome read_data_file(std::FILE* file, GenotypeData& data, const ReadLimits& limits) {
    LineReader reader(file);
    return read_data_file(reader, data, limits, ReadSettings{});
}

ReadOutcome read_data_file(LineReader& reader, GenotypeData& data, const ReadLimits& limits,
                           const ReadSettings& settings) {
    if (!read_header_with(reader, data, settings)) return ReadOutcome::unreadable;

    data.clone_count = 0;
    CloneLine last = CloneLine::end_of_data;
    for (;;) {
        if (data.clone_count == limits.clones) {
            // The line after the last clone allowed may only end the data
            // (or fail to be read); anything else is one clone too many.
            CloneRecord beyond;
            // Read without the listing, so that a clone that is not kept is not announced.
            last = read_next_line(reader, beyond, settings);
            if (last != CloneLine::end_of_data && last != CloneLine::unreadable) {
                OutputFile& out = console();
                out.put("Too many clones (more than ");
                out.put_int(limits.clones);
                out.put(") at line ");
                out.put_int(reader.line_number());
                out.put(" !\n");
                return ReadOutcome::stopped;
            }
            break;
        }
        const auto at = static_cast<std::size_t>(data.clone_count);
        // Existing records are reused and one is added only when needed. It is added before the
        // line is read, so the vector can be longer than clone_count; loops over clones must go by
        // clone_count.
        if (at == data.clones.size()) data.clones.emplace_back();
        last = read_listed_line(reader, data.clones[at], settings);
        // The count goes up only for a stored clone, so the record of a line that ended or stopped
        // the reading is not counted.
        if (last != CloneLine::clone) break;
        ++data.clone_count;
    }
    // The loop does not end with a stored clone; that case stands here to complete the switch.
    switch (last) {
        case CloneLine::clone:
        case CloneLine::end_of_data:
            break;
        case CloneLine::unreadable:
            return ReadOutcome::unreadable;
        case CloneLine::number_out_of_range:
            report_line_problem("Number out of range", reader.line_number());
            return ReadOutcome::stopped;
        case CloneLine::too_many_allele_columns:
            report_line_problem("Too many allele columns", reader.line_number());
            return ReadOutcome::stopped;
    }
    // Coding waits until all lines are in, because the index of a size depends on every size at
    // its locus.
    return code_alleles(data, limits) ? ReadOutcome::ok : ReadOutcome::stopped;
}

}  // namespace morvanti
