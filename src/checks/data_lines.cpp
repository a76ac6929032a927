/*
 * Gathers the textual facts the input checks need in the same pass that fills the genotype data.
 * read_noted_data gives read_data_file a callback that passes each line to note_data_line, so data
 * and notes grow together. When a line ends the data, its number goes into DataLines, and
 * note_lines_after_data carries on from there with the same LineReader. DataLines is the shared
 * state: its delimiter must be set before reading starts, since splitting lines, finding quoted
 * delimiters and parsing later lines all use it.
 */
#include "checks/data_lines.h"

#include "checks/allele_field_checks.h"
#include "checks/quoted_field_checks.h"
#include "data/field_cursor.h"

namespace morvanti {

SeparatorCounts count_separators(std::string_view line) {
    SeparatorCounts counts{};
    for (const char c : line)
        for (std::size_t s = 0; s < SEPARATORS.size(); ++s) counts[s] += c == SEPARATORS[s] ? 1 : 0;
    return counts;
}

namespace {

std::string_view without_line_end(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Notes every allele field of a clone line, up to the header's loci, whose
// text is not a whole number.
void note_allele_fields(DataLines& lines, const GenotypeData& data, std::string_view line, int line_number) {
    FieldCursor cursor = start_line(line, lines.delimiter);
    next_field(cursor);  // clone number
    next_field(cursor);  // clone name
    // Two allele fields per locus follow the number and the name. With 3 loci, `at` runs from 0 to
    // 5; at 5 the field belongs to locus 5 / 2 = 2 and stands in column 5 + 3 = 8.
    const int fields = 2 * data.locus_count;
    for (int at = 0; at < fields; ++at) {
        const auto field = next_field(cursor);
        if (!field) break;
        lines.allele_field_seen = true;
        const AlleleFieldKind kind = allele_field_kind(*field);
        if (kind == AlleleFieldKind::whole) continue;
        AlleleFieldNote note;
        note.kind = kind;
        note.line = line_number;
        note.clone = line_number - 2;
        note.locus = at / 2;
        note.column = at + 3;
        note.text.assign(without_line_end(*field));
        lines.allele_fields.push_back(std::move(note));
    }
    // A field beyond the header's loci is not examined, but it still shows that the line goes on
    // after its name. With no loci in the header, this is the only place that sets the flag.
    if (next_field(cursor)) lines.allele_field_seen = true;
}

}  // namespace

void note_data_line(DataLines& lines, const GenotypeData& data, std::string_view line, int line_number,
                    CloneLine kind) {
    if (line_number == 1) lines.header = count_separators(line);
    if (line_number == 2) {
        lines.second = count_separators(line);
        lines.second_read = true;
    }
    if (line_number >= 2 && kind == CloneLine::end_of_data) {
        lines.end_line = line_number;
        return;
    }
    // The header passes this test whatever its kind, so its quoted fields are looked at too.
    if (line_number >= 2 && kind != CloneLine::clone) return;
    if (line.find('"') != std::string_view::npos) {
        QuotedFieldNote note = quoted_delimiters(line, lines.delimiter);
        if (note.shifted > 0) {
            note.line = line_number;
            note.clone = line_number >= 2 ? line_number - 2 : -1;
            lines.quoted.push_back(std::move(note));
        }
    }
    if (line_number >= 2) note_allele_fields(lines, data, line, line_number);
}

bool note_lines_after_data(DataLines& lines, const GenotypeData& data, LineReader& reader) {
    // A zero end_line means that no line ended the data, so there is nothing to look for after it.
    if (lines.end_line == 0) return true;
    std::string line;
    CloneRecord record;
    for (;;) {
        const LineReader::Result result = reader.read_line(line);
        if (result == LineReader::Result::error) return false;
        if (result == LineReader::Result::end) return true;
        if (parse_clone_line(line, record, lines.delimiter) != CloneLine::clone) continue;
        bool has_size = false;
        for (int k = 0; k < data.locus_count && !has_size; ++k) {
            const AllelePair& pair = record.alleles[static_cast<std::size_t>(k)];
            has_size = pair.first != MISSING_ALLELE || pair.second != MISSING_ALLELE;
        }
        // A name alone is not enough: one allele at one of the header's loci makes the line count.
        if (!has_size) continue;
        if (lines.later_clone_lines++ == 0) lines.first_later_clone_line = reader.line_number();
    }
}

ReadOutcome read_noted_data(std::FILE* file, GenotypeData& data, const ReadLimits& limits, DataLines& lines) {
    ReadSettings settings;
    settings.delimiter = lines.delimiter;
    settings.on_line = [&](std::string_view line, int line_number, CloneLine kind) {
        note_data_line(lines, data, line, line_number, kind);
    };
    LineReader reader(file);
    const ReadOutcome outcome = read_data_file(reader, data, limits, settings);
    // The outcome is tested first, so the rest of the file is read only after a successful read.
    if (outcome == ReadOutcome::ok && !note_lines_after_data(lines, data, reader)) return ReadOutcome::unreadable;
    return outcome;
}

}  // namespace morvanti
