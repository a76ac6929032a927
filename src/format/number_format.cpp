#include "format/number_format.h"
#include <cstdio>
namespace morvanti {
char* write_fixed(char* out, double v, int d, int w) { return out + std::snprintf(out, MAX_NUMBER_TEXT, "%*.*f", w, d, v); }
char* write_exponent(char* out, double v, int d, int w) { return out + std::snprintf(out, MAX_NUMBER_TEXT, "%*.*e", w, d, v); }
std::string format_fixed(double v, int d, int w) { char b[MAX_NUMBER_TEXT]; return std::string(b, write_fixed(b, v, d, w)); }
std::string format_exponent(double v, int d, int w) { char b[MAX_NUMBER_TEXT]; return std::string(b, write_exponent(b, v, d, w)); }
}
