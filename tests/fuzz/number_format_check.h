#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvanti::fuzz {

// Takes doubles from the bytes (any bit pattern, or values built near the
// places where a conversion can slip: the edges of the fast range, decimal
// and binary ties, powers of ten and two) and writes each with every double
// conversion of the output files, one more conversion of any decimals and
// width the bytes choose, and the table forms. The fast writers must give the
// bytes of the exact expansion, and the exact expansion those of the rules
// applied to the C library's exact digits. Empty when all agree, otherwise
// the texts that differ.
std::string check_number_formats(const std::uint8_t* bytes, std::size_t size);

// Bytes of one value of the input: a selector, a conversion, a width and the
// eight bytes of a double.
inline constexpr std::size_t NUMBER_RECORD_SIZE = 11;

}  // namespace morvanti::fuzz
