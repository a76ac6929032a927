#include "format/table_number.h"

#include <cmath>

#include "format/number_format.h"

namespace morvanti {
namespace {

// The text of a value that is not a finite number, or empty for one that is.
std::string special_text(double value) {
    if (std::isnan(value)) return "NA";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    return {};
}

}  // namespace

std::string table_exponent(double value) {
    std::string text = special_text(value);
    if (!text.empty()) return text;
    text = format_exponent(value, 5, 0);
    // The program's own exponent has three digits; the tables drop a leading
    // zero of it, as C and R write exponents.
    const std::size_t e = text.find('e');
    if (e != std::string::npos && text.size() == e + 5 && text[e + 2] == '0') text.erase(e + 2, 1);
    return text;
}

std::string table_fixed(double value, int decimals) {
    std::string text = special_text(value);
    if (!text.empty()) return text;
    return format_fixed(value, decimals, 0);
}

}  // namespace morvanti
