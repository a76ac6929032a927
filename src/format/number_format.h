#pragma once

#include <bit>
#include <cstdint>
#include <string>

namespace morvanti {

// The not-a-number that an invalid operation such as 0/0 gives on x86 hosts
// (sign bit and top fraction bit set). It is written as "-1.#IND...".
// Code that divides by a count that can be 0 makes it explicitly, so the text
// does not depend on the host's FPU.
inline constexpr double INDEFINITE = std::bit_cast<double>(std::uint64_t{0xFFF8000000000000});

// Longest text the two writers below can produce for the decimals and widths
// in use (a fixed-notation 1e308 with 12 decimals and a sign).
inline constexpr int MAX_NUMBER_TEXT = 400;

// Fixed notation with `decimals` decimals, right-aligned in `width`: the
// value's 17 significant digits (rounded half up from the exact expansion),
// rounded half up once more at the last place shown.
std::string format_fixed(double value, int decimals, int width);

// Exponent notation: one digit, point, `decimals` decimals, 'e', sign and a
// three-digit exponent, right-aligned in `width`.
std::string format_exponent(double value, int decimals, int width);

// The same texts written into `out`, which has room for MAX_NUMBER_TEXT
// characters; both return the end of the text written.
char* write_fixed(char* out, double value, int decimals, int width);
char* write_exponent(char* out, double value, int decimals, int width);

}  // namespace morvanti
