#pragma once

// The writers of number_format.h computed from the full decimal expansion of
// the double by big-integer arithmetic. Exact for every double but slow; the
// public writers use it outside the magnitudes their fast path handles, and
// the tests compare the two.

namespace morvanti::detail {

// Decimals outside 0..MAX_DECIMALS are taken as the nearest limit, which keeps
// every text inside MAX_NUMBER_TEXT: with 60 decimals the longest fixed text
// (a sign, 309 integer digits, a point) is 371 characters.
inline constexpr int MAX_DECIMALS = 60;

// Same contract as write_fixed and write_exponent.
char* write_fixed_exact(char* out, double value, int decimals, int width);
char* write_exponent_exact(char* out, double value, int decimals, int width);

}  // namespace morvanti::detail
