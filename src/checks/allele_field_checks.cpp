/*
 * Sorts the text of an allele field by how it departs from a plain whole number, and turns the
 * fields already noted while reading the data into input checks. Classification looks at
 * characters alone and converts nothing, so a size of any length is judged without overflow. The
 * reporting step relies on the kind stored in each note rather than classifying again, and takes
 * the check's name, its advice and the value read from separate calls.
 */
#include "checks/allele_field_checks.h"

#include <string>

#include "data/field_cursor.h"

namespace morvanti {
namespace {

// Compares characters directly, so the result depends on no locale and a negative char is
// harmless, which std::isspace does not promise.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// The order here is the order in which the kinds are reported; whole is left out because it yields
// no check.
constexpr AlleleFieldKind KINDS[] = {AlleleFieldKind::not_a_number, AlleleFieldKind::decimal,
                                     AlleleFieldKind::text_after_number, AlleleFieldKind::quoted};

std::string advice_of(AlleleFieldKind kind) {
    switch (kind) {
        case AlleleFieldKind::not_a_number:
            return "leave a missing allele empty: any text is read as missing, so a mistyped size is lost "
                   "without a word";
        case AlleleFieldKind::decimal:
            return "bin the size to a whole number: only the digits before the decimal point are read";
        case AlleleFieldKind::text_after_number:
            return "write the size alone: the digits are read and the rest is dropped";
        case AlleleFieldKind::quoted:
            return "save the file without quotes around the sizes: a quoted size is read as missing";
        case AlleleFieldKind::whole:
            break;
    }
    return {};
}

}  // namespace

AlleleFieldKind allele_field_kind(std::string_view field) {
    const std::string_view text = trimmed(field);
    // A blank field counts as whole, so an allele left empty is no finding.
    if (text.empty()) return AlleleFieldKind::whole;
    std::size_t at = 0;
    if (text[at] == '+' || text[at] == '-') ++at;
    const std::size_t digits_from = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    // No digit after the optional sign: "abc" and a lone "-" are not_a_number, while "\"104\"" is
    // quoted because of its first character.
    if (at == digits_from) {
        return text.front() == '"' || text.front() == '\'' ? AlleleFieldKind::quoted : AlleleFieldKind::not_a_number;
    }
    if (at == text.size()) return AlleleFieldKind::whole;
    // A decimal needs digits from the mark to the end: "104.5" and "104,5" qualify, but "104." and
    // "104.5bp" fall through to text_after_number.
    if ((text[at] == '.' || text[at] == ',') && at + 1 < text.size()) {
        std::size_t end = at + 1;
        while (end < text.size() && is_digit(text[end])) ++end;
        if (end == text.size() && end > at + 1) return AlleleFieldKind::decimal;
    }
    return AlleleFieldKind::text_after_number;
}

std::string_view allele_field_check(AlleleFieldKind kind) {
    switch (kind) {
        case AlleleFieldKind::not_a_number:
            return "allele_not_number";
        case AlleleFieldKind::decimal:
            return "allele_decimal";
        case AlleleFieldKind::text_after_number:
            return "allele_text_after_number";
        case AlleleFieldKind::quoted:
            return "allele_quoted";
        case AlleleFieldKind::whole:
            break;
    }
    return {};
}

void check_allele_fields(const GenotypeData& data, const DataLines& lines, std::vector<InputCheck>& checks) {
    // One pass over the notes per kind groups the checks by kind, keeping the notes' order within
    // each.
    for (const AlleleFieldKind kind : KINDS) {
        for (const AlleleFieldNote& note : lines.allele_fields) {
            // Notes whose clone is outside 0 to clone_count - 1 are dropped, so each check added
            // has a clone index valid for the data.
            if (note.kind != kind || note.clone < 0 || note.clone >= data.clone_count) continue;
            const FieldNumber number = read_number(note.text);
            InputCheck check;
            check.check = allele_field_check(kind);
            check.line = note.line;
            check.clone = note.clone;
            check.locus = note.locus;
            check.detail = "allele field '" + note.text + "' (column " + std::to_string(note.column) + ") is " +
                           (kind == AlleleFieldKind::not_a_number || kind == AlleleFieldKind::quoted
                                ? "not a number"
                                : "not a whole number") +
                           ": read as " +
                           (number.kind == FieldNumber::Kind::number ? std::to_string(number.value)
                                                                     : std::string("missing"));
            check.advice = advice_of(kind);
            checks.push_back(std::move(check));
        }
    }
}

}  // namespace morvanti
