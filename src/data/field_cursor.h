#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvanti {

inline constexpr char FIELD_DELIMITER = ',';

// The position of the line being split at its delimiters (commas for
// morvanti). One line is split at a time; every line starts with start_line.
struct FieldCursor {
    std::string_view rest;
    bool used_up = true;
    char delimiter = FIELD_DELIMITER;
};

FieldCursor start_line(std::string_view line, char delimiter = FIELD_DELIMITER);

// The next field: the characters up to the next delimiter, or the whole rest
// of the line (its line end included) when no delimiter is left. Empty fields
// are given, never skipped. None once the line is used up.
std::optional<std::string_view> next_field(FieldCursor& cursor);

// A field read like a "%d" input conversion: leading white space (the line end
// included) skipped, an optional sign, decimal digits; the rest is not looked
// at.
struct FieldNumber {
    enum class Kind { none, number, out_of_range };
    Kind kind = Kind::none;
    std::int32_t value = 0;
};

FieldNumber read_number(std::string_view field);

}  // namespace morvanti
