#include "fuzz/number_format_check.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "format/exact_digits.h"
#include "format/number_format.h"
#include "format/table_number.h"
#include "fuzz/fuzz_bytes.h"

namespace morvanti::fuzz {
namespace {

struct Conversion {
    bool exponent;
    int decimals;
    int width;
};

// Every double conversion the output files use.
constexpr Conversion kInUse[] = {{false, 6, 0},   {false, 6, 5}, {false, 5, 7},
                                 {false, 12, 15}, {true, 6, 0},  {true, 2, 6}};

std::string conversion_text(const Conversion& c) {
    return std::string(c.exponent ? "exponent" : "fixed") + " decimals " + std::to_string(c.decimals) + " width " +
           std::to_string(c.width);
}

std::string value_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a (bits %016llX)", value,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

std::string difference(double value, const std::string& what, const char* left_name, std::string_view left,
                       const char* right_name, std::string_view right) {
    return value_text(value) + " " + what + "\n" + left_name + ": \"" + std::string(left) + "\"\n" + right_name +
           ": \"" + std::string(right) + "\"";
}

// ---------------------------------------------------------------------------
// The rules of the number formats in their plain form, from the exact
// decimal expansion the C library prints (every double has at most 767
// significant digits, so 800 places show all of them).

struct PlainDigits {
    char digit[17];  // the 17 significant digits, rounded half up by the 18th
    int point;       // the value is 0.d1 d2 ... d17 times 10^point
};

PlainDigits plain_digits(double magnitude) {
    // Enough places for every digit of the expansion: m * 2^(e - 52) has at
    // most 52 - e places after the point and about 0.302 e before it.
    int binary;
    std::frexp(magnitude, &binary);
    const int places = std::min(799, 20 + std::max(0, 52 - binary) + std::max(0, binary) * 31 / 100);
    static char text[900];
    std::snprintf(text, sizeof text, "%.*e", places, magnitude);
    // d.ddd...de[+-]x
    const char* e = std::strchr(text, 'e');
    PlainDigits d;
    d.point = std::atoi(e + 1) + 1;
    char all[18];
    all[0] = text[0];
    for (int i = 1; i < 18; ++i) all[i] = text[i + 1];
    for (int i = 0; i < 17; ++i) d.digit[i] = all[i];
    if (magnitude == 0) {
        d.point = 1;
        return d;
    }
    if (all[17] >= '5') {
        int i = 16;
        while (i >= 0 && d.digit[i] == '9') d.digit[i--] = '0';
        if (i < 0) {
            d.digit[0] = '1';
            ++d.point;
        } else {
            ++d.digit[i];
        }
    }
    return d;
}

// The first `count` significant places (zeros beyond the 17th, none for a
// count below 1), rounded half up by the place after them.
std::string plain_rounded(const PlainDigits& d, int count) {
    const auto at = [&](int i) { return i >= 0 && i < 17 ? d.digit[i] : '0'; };
    std::string n;
    for (int i = 0; i < count; ++i) n.push_back(at(i));
    if (at(count) >= '5' && count >= 0) {
        int i = static_cast<int>(n.size()) - 1;
        while (i >= 0 && n[static_cast<std::size_t>(i)] == '9') n[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            n.insert(n.begin(), '1');
        } else {
            ++n[static_cast<std::size_t>(i)];
        }
    }
    return n;
}

std::string plain_aligned(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// Infinity and not-a-number: "1." and the rest of a text chosen by the bits,
// padded or cut to the decimals (a letter cut off raises the last place).
std::string plain_special(std::uint64_t bits, int decimals, bool exponent) {
    const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
    const bool minus = (bits >> 63) != 0;
    std::string rest = fraction == 0                   ? "#INF"
                       : bits == 0xFFF8000000000000ull ? "#IND"
                       : (fraction >> 51) != 0         ? "#QNAN"
                                                       : "#SNAN";
    if (static_cast<int>(rest.size()) <= decimals) {
        rest.append(static_cast<std::size_t>(decimals) - rest.size(), '0');
    } else {
        const char cut = rest[static_cast<std::size_t>(decimals)];
        rest.resize(static_cast<std::size_t>(decimals));
        if (std::isalpha(static_cast<unsigned char>(cut)) && !rest.empty()) ++rest.back();
    }
    return std::string(minus ? "-" : "") + "1." + rest + (exponent ? "e+000" : "");
}

std::string plain_text(double value, Conversion c) {
    // The writers take decimals beyond their limits as the nearest limit and
    // never write more than their buffer holds.
    c.decimals = std::clamp(c.decimals, 0, detail::MAX_DECIMALS);
    c.width = std::min(c.width, MAX_NUMBER_TEXT);
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (!std::isfinite(value)) return plain_aligned(plain_special(bits, c.decimals, c.exponent), c.width);
    const bool minus = std::signbit(value) && value != 0;
    const PlainDigits d = plain_digits(std::fabs(value));
    std::string text = minus ? "-" : "";
    if (c.exponent) {
        std::string n = plain_rounded(d, c.decimals + 1);
        int exponent = value == 0 ? 0 : d.point - 1;
        if (n.size() > static_cast<std::size_t>(c.decimals + 1)) {
            n.pop_back();
            ++exponent;
        }
        text += n.substr(0, 1);
        if (c.decimals > 0) text += "." + n.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
        text += tail;
    } else {
        // The places shown, as the integer |value| * 10^decimals.
        std::string n = plain_rounded(d, d.point + c.decimals);
        if (n.size() < static_cast<std::size_t>(c.decimals) + 1)
            n.insert(0, static_cast<std::size_t>(c.decimals) + 1 - n.size(), '0');
        text += n.substr(0, n.size() - static_cast<std::size_t>(c.decimals));
        if (c.decimals > 0) text += "." + n.substr(n.size() - static_cast<std::size_t>(c.decimals));
    }
    return plain_aligned(text, c.width);
}

// ---------------------------------------------------------------------------

std::string fast_text(double value, const Conversion& c) {
    char text[MAX_NUMBER_TEXT];
    const char* end =
        c.exponent ? write_exponent(text, value, c.decimals, c.width) : write_fixed(text, value, c.decimals, c.width);
    return std::string(text, static_cast<std::size_t>(end - text));
}

std::string exact_text(double value, const Conversion& c) {
    char text[MAX_NUMBER_TEXT];
    const char* end = c.exponent ? detail::write_exponent_exact(text, value, c.decimals, c.width)
                                 : detail::write_fixed_exact(text, value, c.decimals, c.width);
    return std::string(text, static_cast<std::size_t>(end - text));
}

// The table forms: the program's own texts, with "NA", "Inf" and "-Inf" for
// the special values and a two-digit exponent where the third is not needed.
std::string check_table_forms(double value, int decimals) {
    const std::string exponent = table_exponent(value);
    const std::string fixed = table_fixed(value, decimals);
    if (std::isnan(value) || std::isinf(value)) {
        const std::string special = std::isnan(value) ? "NA" : value < 0 ? "-Inf" : "Inf";
        if (exponent != special) return difference(value, "table exponent", "table", exponent, "expected", special);
        if (fixed != special) return difference(value, "table fixed", "table", fixed, "expected", special);
        return {};
    }
    std::string expected = exact_text(value, {true, 5, 0});
    const std::size_t e = expected.find('e');
    if (expected[e + 2] == '0') expected.erase(e + 2, 1);
    if (exponent != expected) return difference(value, "table exponent", "table", exponent, "expected", expected);
    const double read_back = std::strtod(exponent.c_str(), nullptr);
    if (!(std::fabs(read_back - value) <= 6e-6 * std::fabs(value) + 5e-324))
        return difference(value, "table exponent read back", "table", exponent, "value", value_text(value));
    const std::string expected_fixed = exact_text(value, {false, decimals, 0});
    if (fixed != expected_fixed)
        return difference(value, "table fixed, decimals " + std::to_string(decimals), "table", fixed, "expected",
                          expected_fixed);
    return {};
}

// Compares the writers for one value. Near the fast range every conversion
// is checked; far from it the fast writers hand the value to the exact ones,
// whose long expansions are slow, so one conversion (`pick`, of the six in
// use, the chosen one and the table forms) is checked against the rules.
std::string check_value(double value, const Conversion& chosen, int table_decimals, int pick) {
    Conversion conversions[std::size(kInUse) + 1];
    std::copy(std::begin(kInUse), std::end(kInUse), conversions);
    conversions[std::size(kInUse)] = chosen;
    const int count = static_cast<int>(std::size(conversions));
    const double magnitude = std::fabs(value);
    const bool near_fast_range = magnitude >= 0x1p-64 && magnitude < 0x1p80;
    for (int at = 0; at < count; ++at) {
        if (!near_fast_range && at != pick) continue;
        const Conversion& c = conversions[at];
        const std::string exact = exact_text(value, c);
        if (near_fast_range) {
            const std::string fast = fast_text(value, c);
            if (fast != exact) return difference(value, conversion_text(c), "fast ", fast, "exact", exact);
        }
        // The special texts are fixed for the conversions in use only.
        if (std::isfinite(value) || at < count - 1) {
            const std::string plain = plain_text(value, c);
            if (plain != exact) return difference(value, conversion_text(c), "exact", exact, "plain", plain);
        }
    }
    if (!near_fast_range && pick != count) return {};
    return check_table_forms(value, table_decimals);
}

double power_of_ten(int k) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", k);
    return std::strtod(text, nullptr);
}

// One value of the input, built as its selector byte says.
double value_from(std::uint8_t selector, std::uint64_t bits) {
    // Raw bits one time in eight: most of them lie outside the fast range.
    const int mode = (selector & 7) >= 6 ? 1 : selector & 7;
    // Steps to a neighbouring double: -8..7.
    int steps = ((selector >> 3) & 15) - 8;
    const bool negative = (selector & 0x80) != 0;
    double value;
    switch (mode) {
        case 1: {
            // Exponents around the fast range, 2^-52 to 2^66.
            const std::uint64_t biased = static_cast<std::uint64_t>(1023 - 52 + static_cast<int>((bits >> 52) % 119));
            value = std::bit_cast<double>((bits & 0x800FFFFFFFFFFFFFull) | (biased << 52));
            break;
        }
        case 2: {
            // Halfway between two values of k decimals: (2n + 1) / (2 * 10^k).
            const double n = static_cast<double>(bits & 0xFFFFFFFFFFFFull);
            const int k = static_cast<int>((bits >> 48) % 23);
            value = (2 * n + 1) / (2 * power_of_ten(k));
            break;
        }
        case 3: {
            // n / 2^k exactly: a decimal expansion that ends in 5.
            const double n = static_cast<double>(bits & 0x1FFFFFFFFFFFFFull);
            value = std::ldexp(n, -static_cast<int>((bits >> 53) % 80));
            break;
        }
        case 4:
            value = power_of_ten(static_cast<int>(bits % 64) - 24);
            break;
        case 5:
            value = std::ldexp(1.0, static_cast<int>(bits % 2200) - 1100);
            break;
        default:
            return std::bit_cast<double>(bits);
    }
    for (; steps > 0 && std::isfinite(value); --steps) value = std::nextafter(value, INFINITY);
    for (; steps < 0; ++steps) value = std::nextafter(value, -INFINITY);
    return negative ? -value : value;
}

}  // namespace

std::string check_number_formats(const std::uint8_t* bytes, std::size_t size) {
    FuzzBytes in(bytes, size);
    while (in.left() >= NUMBER_RECORD_SIZE) {
        const std::uint8_t selector = in.byte();
        const std::uint8_t conversion = in.byte();
        const std::uint8_t width = in.byte();
        const double value = value_from(selector, in.word());
        // Decimals -3..63 and widths -8..419 reach past both clamps.
        const Conversion chosen = {(conversion & 1) != 0, (conversion >> 1) % 67 - 3,
                                   static_cast<int>(width) * 428 / 256 - 8};
        if (std::string fault = check_value(value, chosen, (conversion >> 1) % 18, width % 8); !fault.empty())
            return fault;
    }
    return {};
}

}  // namespace morvanti::fuzz
