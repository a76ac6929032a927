/*
 * Splits a line into views of the caller's text, copying nothing, so the fields are valid only
 * while that text is. Each next_field call shortens the cursor that start_line made; read_number
 * then works on one field alone.
 */
#include "data/field_cursor.h"

namespace morvanti {

FieldCursor start_line(std::string_view line, char delimiter) { return FieldCursor{line, false, delimiter}; }

std::optional<std::string_view> next_field(FieldCursor& cursor) {
    if (cursor.used_up) return std::nullopt;
    const auto comma = cursor.rest.find(cursor.delimiter);
    if (comma == std::string_view::npos) {
        // A delimiter at the very end still leaves one empty field: "a," gives "a", then "", then
        // none.
        cursor.used_up = true;
        return cursor.rest;
    }
    const std::string_view field = cursor.rest.substr(0, comma);
    cursor.rest.remove_prefix(comma + 1);
    return field;
}

namespace {

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

FieldNumber read_number(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && is_white_space(field[at])) ++at;
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) {
        negative = field[at] == '-';
        ++at;
    }
    if (at == field.size() || field[at] < '0' || field[at] > '9') return {};
    // Accumulate the magnitude, remembering only whether it left the range.
    constexpr std::int64_t limit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    bool too_large = false;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) {
        // Once the limit is passed, further digits are skipped without being added, so a field of
        // any length cannot overflow the 64-bit magnitude.
        if (!too_large) {
            magnitude = magnitude * 10 + (field[at] - '0');
            if (magnitude > limit) too_large = true;
        }
    }
    // 2^31 fits only with a minus sign: "-2147483648" is a number, "2147483648" is out of range.
    if (too_large || (!negative && magnitude == limit)) return {FieldNumber::Kind::out_of_range, 0};
    const std::int64_t value = negative ? -magnitude : magnitude;
    return {FieldNumber::Kind::number, static_cast<std::int32_t>(value)};
}

}  // namespace morvanti
