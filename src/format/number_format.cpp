#include "format/number_format.h"

#include "format/exact_digits.h"

#include <string>

namespace morvanti {

char* write_fixed(char* out, double value, int decimals, int width) {
    return detail::write_fixed_exact(out, value, decimals, width);
}

char* write_exponent(char* out, double value, int decimals, int width) {
    return detail::write_exponent_exact(out, value, decimals, width);
}

std::string format_fixed(double value, int decimals, int width) {
    char text[MAX_NUMBER_TEXT];
    char* end = write_fixed(text, value, decimals, width);
    return std::string(text, end);
}

std::string format_exponent(double value, int decimals, int width) {
    char text[MAX_NUMBER_TEXT];
    char* end = write_exponent(text, value, decimals, width);
    return std::string(text, end);
}

}  // namespace morvanti
