/*
 * Finds delimiters inside closed quoted fields and words them as findings. quoted_delimiters scans
 * one line and fills a note with the first such field, its column and the total shift;
 * check_quoted_fields takes the notes gathered in DataLines and passes over those whose clone lies
 * beyond the clones kept in the data. The scan holds no state between calls, so a quoted field
 * cannot run on into the next line.
 */
#include "checks/quoted_field_checks.h"

#include <string>

namespace morvanti {
namespace {

std::string separator_name(char delimiter, int count) {
    const std::string plural = count == 1 ? "" : "s";
    switch (delimiter) {
        case ',':
            return "comma" + plural;
        case ';':
            return "semicolon" + plural;
        case '\t':
            return "tab" + plural;
        default:
            return "delimiter" + plural;
    }
}

}  // namespace

QuotedFieldNote quoted_delimiters(std::string_view line, char delimiter) {
    QuotedFieldNote note;
    std::size_t at = 0;
    int column = 1;
    // A start equal to the line's length still counts as a field, the empty one after a final
    // delimiter; the find below then fails and ends the loop.
    while (at <= line.size()) {
        if (at < line.size() && line[at] == '"') {
            // A quoted field: find its closing quote.
            std::size_t end = at + 1;
            int inside = 0;
            bool closed = false;
            while (end < line.size()) {
                if (line[end] == '"') {
                    if (end + 1 < line.size() && line[end + 1] == '"') {
                        end += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                inside += line[end] == delimiter ? 1 : 0;
                ++end;
            }
            // Without a closing quote the end of the field is unknown, so the scan stops; what
            // earlier fields put in the note stays.
            if (!closed) break;
            if (inside > 0) {
                if (note.shifted == 0) {
                    note.column = column;
                    note.field.assign(line.substr(at, end + 1 - at));
                }
                note.shifted += inside;
            }
            at = end + 1;
        }
        // Text between the closing quote and the next delimiter is passed over as part of the same
        // field.
        const std::size_t next = line.find(delimiter, at);
        if (next == std::string_view::npos) break;
        at = next + 1;
        ++column;
    }
    return note;
}

void check_quoted_fields(const GenotypeData& data, const DataLines& lines, std::vector<InputCheck>& checks) {
    for (const QuotedFieldNote& note : lines.quoted) {
        if (note.clone >= data.clone_count) continue;
        const std::string name = separator_name(lines.delimiter, note.shifted);
        InputCheck check;
        check.check = "delimiter_in_quotes";
        check.line = note.line;
        check.clone = note.clone;
        check.detail = "the quoted field " + note.field + " (column " + std::to_string(note.column) + ") holds " +
                       (note.shifted == 1 ? "a " + name : std::to_string(note.shifted) + " " + name) +
                       ", which quotes do not protect here: every later field of the line is read " +
                       std::to_string(note.shifted) + (note.shifted == 1 ? " column" : " columns") +
                       " to the right of its place";
        check.advice = note.line == 1 ? "take the " + separator_name(lines.delimiter, 1) +
                                            " out of the locus name: quotes are not read"
                                      : "take the " + separator_name(lines.delimiter, 1) +
                                            " out of the field: quotes are not read, and morvanti reads the "
                                            "line the same way";
        checks.push_back(std::move(check));
    }
}

}  // namespace morvanti
