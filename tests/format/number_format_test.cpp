/*
 * Checks the text that format_fixed, format_exponent and their buffer forms produce for doubles.
 * Tables of expected texts come first, for finite values in both notations and then for infinities
 * and NaNs chosen by bit pattern. Next a slow reference rebuilds each text from the exact decimal
 * expansion: exact_expansion feeds seventeen_digits, whose result reference_fixed and
 * reference_exponent round once more at the places shown. The last tests cover buffer limits,
 * padding and sign. The rule throughout is two roundings, first to 17 significant digits and then
 * to the places asked for, with a half going away from zero.
 */
#include "format/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ios>
#include <random>
#include <string>
#include <vector>

namespace morvanti {
namespace {

// The width is a minimum that counts sign and point: 0.125 with 2 decimals is "0.13", four
// characters, so width 6 puts two blanks in front. Width 0 asks for no padding.
struct Case {
    double value;
    int decimals;
    int width;
    const char* expected;
};

// Gives full control over sign and fraction bits, which the NaN cases depend on and a decimal
// literal cannot express.
double from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Expected texts worked out from the exact decimal expansion of each double
// (its 17 digits are noted where they decide the result).
TEST(FixedNotation, WritesTheDigitsTheRulesGive) {
    const Case cases[] = {
        // Formats in use.
        {0.015625, 6, 0, "0.015625"},
        {0.5, 6, 5, "0.500000"},
        {12345.678, 5, 7, "12345.67800"},
        {0.360564050693, 12, 15, " 0.360564050693"},
        // Places past the 17th digit are 0: 123456.78900000000 then zeros.
        {123456.789, 12, 15, "123456.789000000000"},
        // A tie at the last place shown rounds up: 1/64 = 0.015625, 3/64.
        {1.0 / 64, 5, 7, "0.01563"},
        {3.0 / 64, 5, 7, "0.04688"},
        {0.125, 2, 6, "  0.13"},
        {0.375, 2, 0, "0.38"},
        // 0.12345499999... has the 17 digits 12345500000000000: rounds up.
        {0.123455, 5, 7, "0.12346"},
        // Just below a tie stays below: 2.6749999999999998, 1.0049999999999999.
        {2.675, 2, 0, "2.67"},
        {1.005, 2, 0, "1.00"},
        {0.045, 2, 0, "0.04"},
        {0.999995, 5, 0, "0.99999"},
        // 5e-7 is 4.9999999999999998e-7: the next digit after the 6th decimal is 4.
        {0.0000005, 6, 0, "0.000000"},
        {0.000005, 5, 7, "0.00001"},
        {0.0000049999, 5, 7, "0.00000"},
        {1e-7, 6, 5, "0.000000"},
        {2.0 / 7, 5, 7, "0.28571"},
        {3.0 / 7, 5, 7, "0.42857"},
        {0.28571428571428570, 5, 7, "0.28571"},
        // Rounding carries into a new integer digit.
        {0.9999995, 6, 0, "1.000000"},
        {9.999995, 5, 7, "10.00000"},
        {999.999995, 5, 7, "1000.00000"},
        {99999.999995, 5, 7, "100000.00000"},
        // A negative value keeps its sign even when every digit shown is 0.
        {-0.000004, 5, 7, "-0.00000"},
        {-0.0000049, 5, 7, "-0.00000"},
        {-0.000004, 6, 0, "-0.000004"},
        {-1.5, 6, 5, "-1.500000"},
        // Zero of either sign has no sign.
        {0.0, 6, 0, "0.000000"},
        {-0.0, 6, 0, "0.000000"},
        {-0.0, 5, 7, "0.00000"},
        {0.0, 12, 15, " 0.000000000000"},
        // Large values: 17 digits, then zeros.
        {1e20, 6, 0, "100000000000000000000.000000"},
        {1e22, 6, 0, "10000000000000000000000.000000"},
        {1e23, 6, 0, "99999999999999992000000.000000"},
        {123456789012345678.0, 6, 0, "123456789012345680.000000"},
        {9007199254740992.0, 6, 0, "9007199254740992.000000"},
        {1234567.0, 5, 7, "1234567.00000"},
        // 1e-14 is 9.9999999999999999881e-15: its 17 digits carry to 1.
        {1e-14, 20, 0, "0.00000000000001000000"},
        {0.1, 17, 0, "0.10000000000000001"},
        {0.1, 20, 0, "0.10000000000000001000"},
        {0.30000000000000004, 17, 0, "0.30000000000000004"},
        {std::ldexp(1.0, -20), 12, 15, " 0.000000953674"},
        {std::ldexp(1.0, -1074), 6, 0, "0.000000"},
        // No decimals: no point.
        {0.5, 0, 0, "1"},
        {9.5, 0, 0, "10"},
        {0.49999999999999994, 0, 0, "0"},
    };
    for (const Case& c : cases) {
        // Names the expected text in a failure message, since the failing table row would
        // otherwise be hard to find.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(format_fixed(c.value, c.decimals, c.width), c.expected);
    }
}

// The largest double has 309 integer digits: the 17 significant ones and 292 zeros. Width 15 is
// far exceeded and must neither cut nor pad the text.
TEST(FixedNotation, LargestDoubleIsWrittenWhole) {
    const std::string text = format_fixed(DBL_MAX, 12, 15);
    EXPECT_EQ(text, "17976931348623157" + std::string(292, '0') + "." + std::string(12, '0'));
    EXPECT_EQ(format_fixed(1e308, 6, 0), "1" + std::string(308, '0') + ".000000");
}

// The exponent has a sign and three digits even when it is small, as in e+000. One digit stands
// before the point, so 2 decimals show three significant digits.
TEST(ExponentNotation, WritesTheDigitsTheRulesGive) {
    const Case cases[] = {
        {1.23456e-5, 6, 0, "1.234560e-005"},
        {1.23456e-5, 2, 6, "1.23e-005"},
        {0.1936693, 6, 0, "1.936693e-001"},
        {0.5, 6, 0, "5.000000e-001"},
        {1.0, 6, 0, "1.000000e+000"},
        {1.5e-120, 6, 0, "1.500000e-120"},
        {0.125, 2, 6, "1.25e-001"},
        {-1e-5, 2, 6, "-1.00e-005"},
        {1e100, 6, 0, "1.000000e+100"},
        {1e-300, 2, 6, "1.00e-300"},
        {123456789012345678.0, 6, 0, "1.234568e+017"},
        // Rounding carries into the exponent.
        {9.996, 2, 6, "1.00e+001"},
        {9.9999996, 6, 0, "1.000000e+001"},
        // The double 9.995 is 9.9949999999999992: no carry.
        {9.995, 2, 6, "9.99e+000"},
        // 9.9999994999999995 stays below the tie.
        {9.9999995, 6, 0, "9.999999e+000"},
        {4.35, 1, 0, "4.3e+000"},
        {123456.5, 0, 0, "1e+005"},
        // Zero of either sign.
        {0.0, 6, 0, "0.000000e+000"},
        {-0.0, 6, 0, "0.000000e+000"},
        {-0.0, 2, 6, "0.00e+000"},
        // Powers of ten and the ends of the range.
        {1e22, 6, 0, "1.000000e+022"},
        {1e23, 6, 0, "1.000000e+023"},
        {1e-14, 20, 0, "1.00000000000000000000e-014"},
        {1e98, 20, 0, "1.00000000000000000000e+098"},
        {0.1, 20, 0, "1.00000000000000010000e-001"},
        {1.0000000000000002, 16, 0, "1.0000000000000002e+000"},
        {std::ldexp(1.0, -1074), 6, 0, "4.940656e-324"},
        {std::ldexp(1.0, -1074), 2, 6, "4.94e-324"},
        {DBL_MIN, 6, 0, "2.225074e-308"},
        {DBL_MAX, 6, 0, "1.797693e+308"},
        {-DBL_MAX, 2, 6, "-1.80e+308"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(format_exponent(c.value, c.decimals, c.width), c.expected);
    }
}

struct NonFiniteCase {
    // Kept as bits and turned into a double only when used, because the expected name depends on
    // the exact pattern.
    std::uint64_t bits;
    bool exponent;
    int decimals;
    int width;
    const char* expected;
};

TEST(InfinityAndNotANumber, NamedByTheirBits) {
    // In all four patterns the exponent bits are all ones. A zero fraction means infinity;
    // otherwise the value is a NaN, quiet if the top fraction bit is set. The indefinite value is
    // the quiet NaN with the sign bit and no other fraction bit.
    constexpr std::uint64_t inf = 0x7FF0000000000000;
    constexpr std::uint64_t minus_inf = 0xFFF0000000000000;
    constexpr std::uint64_t indefinite = 0xFFF8000000000000;
    constexpr std::uint64_t quiet = 0x7FF8000000000000;
    const NonFiniteCase cases[] = {
        {inf, false, 6, 0, "1.#INF00"},
        {inf, false, 6, 5, "1.#INF00"},
        {inf, false, 5, 7, "1.#INF0"},
        {inf, false, 12, 15, " 1.#INF00000000"},
        {inf, true, 6, 0, "1.#INF00e+000"},
        {inf, true, 2, 6, "1.#Je+000"},
        {minus_inf, false, 6, 0, "-1.#INF00"},
        {minus_inf, false, 6, 5, "-1.#INF00"},
        {minus_inf, false, 5, 7, "-1.#INF0"},
        {minus_inf, false, 12, 15, "-1.#INF00000000"},
        {minus_inf, true, 6, 0, "-1.#INF00e+000"},
        {minus_inf, true, 2, 6, "-1.#Je+000"},
        {indefinite, false, 6, 0, "-1.#IND00"},
        {indefinite, false, 6, 5, "-1.#IND00"},
        {indefinite, false, 5, 7, "-1.#IND0"},
        {indefinite, false, 12, 15, "-1.#IND00000000"},
        {indefinite, true, 6, 0, "-1.#IND00e+000"},
        {indefinite, true, 2, 6, "-1.#Je+000"},
        {quiet, false, 6, 0, "1.#QNAN0"},
        {quiet, false, 6, 5, "1.#QNAN0"},
        {quiet, false, 5, 7, "1.#QNAN"},
        {quiet, false, 12, 15, " 1.#QNAN0000000"},
        {quiet, true, 6, 0, "1.#QNAN0e+000"},
        {quiet, true, 2, 6, "1.#Re+000"},
        // Sign bit set but more than the top fraction bit: a quiet NaN.
        {0xFFF8000000000001, false, 6, 0, "-1.#QNAN0"},
        {0x7FFFFFFFFFFFFFFF, false, 6, 0, "1.#QNAN0"},
        // Top fraction bit clear: signalling.
        {0x7FF0000000000001, false, 6, 0, "1.#SNAN0"},
        {0xFFF4000000000000, false, 5, 7, "-1.#SNAN"},
        {0x7FF0000000000001, true, 2, 6, "1.#Te+000"},
        // A letter cut off raises the last character kept; '#' or nothing does not.
        {inf, false, 1, 0, "1.$"},
        {inf, false, 3, 0, "1.#IO"},
        {inf, false, 4, 0, "1.#INF"},
        {indefinite, false, 3, 0, "-1.#IO"},
        {quiet, false, 4, 0, "1.#QNB"},
        {inf, false, 0, 0, "1"},
        {inf, true, 0, 0, "1e+000"},
    };
    for (const NonFiniteCase& c : cases) {
        SCOPED_TRACE(c.expected);
        const double value = from_bits(c.bits);
        const std::string text =
            c.exponent ? format_exponent(value, c.decimals, c.width) : format_fixed(value, c.decimals, c.width);
        EXPECT_EQ(text, c.expected);
    }
}

// Ties the constant to the one bit pattern named IND above; a NaN with other bits would come out
// as QNAN or SNAN.
TEST(InfinityAndNotANumber, IndefiniteConstantIsWrittenAsIndefinite) {
    EXPECT_EQ(format_fixed(INDEFINITE, 6, 0), "-1.#IND00");
    EXPECT_EQ(format_fixed(INDEFINITE, 5, 7), "-1.#IND0");
}

// ---------------------------------------------------------------------------
// A slow, straightforward reference: the exact expansion by decimal digit
// arithmetic, the rules applied to strings.

struct Expansion {
    std::string digits;  // significant digits, leading one non-zero
    // For example 1/64 = 0.015625 has the digits 15625 and point -1, since 0.15625 * 10^-1 is the
    // value. The digits may carry trailing zeros.
    int point;           // value = 0.digits * 10^point
};

// Writes the value as mantissa * 2^e with a whole mantissa, then multiplies the power out digit by
// digit, so nothing is rounded. The magnitude must be finite and above zero; zero would give no
// digits.
Expansion exact_expansion(double magnitude) {
    int binary_exponent = 0;
    const double fraction = std::frexp(magnitude, &binary_exponent);
    // The fraction is in [0.5, 1) and a double has at most 53 significant bits, so this product is
    // a whole number and the cast loses nothing.
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    int e = binary_exponent - 53;

    std::vector<std::uint32_t> low_first;  // decimal digits, lowest first
    for (; mantissa != 0; mantissa /= 10) low_first.push_back(static_cast<std::uint32_t>(mantissa % 10));
    // Long multiplication by a small factor, from the lowest digit up. The carry left at the end
    // can have several digits, so it is taken apart into new high digits.
    auto times = [&](std::uint64_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& d : low_first) {
            const std::uint64_t v = d * factor + carry;
            d = static_cast<std::uint32_t>(v % 10);
            carry = v / 10;
        }
        for (; carry != 0; carry /= 10) low_first.push_back(static_cast<std::uint32_t>(carry % 10));
    };
    // Powers of 2 and 5 in batches that keep digit * factor + carry small.
    const int scale = e < 0 ? -e : 0;
    // Dividing by 2^n is the same as multiplying by 5^n and moving the point n places. That is why
    // scale keeps n before these loops bring e to 0, and why 1953125, which is 5^9, stands for
    // nine halvings. For 0.5 the mantissa is 2^52 and e is -53, so the digits are those of 5 *
    // 10^52, 53 of them, and the point is 53 - 53 = 0.
    for (; e >= 20; e -= 20) times(std::uint64_t{1} << 20);
    for (; e > 0; --e) times(2);
    for (; e <= -9; e += 9) times(1953125);
    for (; e < 0; ++e) times(5);

    Expansion x;
    // The digits were stored lowest first, so they are read backwards.
    for (auto it = low_first.rbegin(); it != low_first.rend(); ++it) x.digits += static_cast<char>('0' + *it);
    x.point = static_cast<int>(x.digits.size()) - scale;
    return x;
}

// Adds one at the last digit; true when a new leading digit was needed.
bool increment(std::string& digits) {
    // The index is unsigned, so it is tested before it is decreased and the loop ends after index
    // 0. "199" becomes "200" and returns false; "999" becomes "1000", one digit longer, and
    // returns true. Callers must allow for the extra digit.
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

Expansion seventeen_digits(double magnitude) {
    Expansion x = exact_expansion(magnitude);
    // Cuts a long expansion and fills up a short one, so that an 18th digit exists to round by.
    // Digits after it cannot change a rounding that goes up from 5.
    x.digits.resize(18, '0');
    const bool up = x.digits[17] >= '5';
    x.digits.resize(17);
    if (up && increment(x.digits)) {
        // Seventeen nines became a 1 and seventeen zeros. Dropping the last zero restores the
        // length, and the point moves up by one to keep the value.
        x.digits.resize(17);
        ++x.point;
    }
    return x;
}

// Only ever adds blanks; text already as long as the width is returned unchanged.
std::string pad(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// `x` holds the 17 digits of |value|.
std::string reference_fixed(double value, const Expansion& x, int decimals, int width) {
    // Zero is handled apart because its expansion has no digits. The comparison holds for -0.0
    // too, so neither zero gets a sign.
    if (value == 0) return pad("0" + (decimals > 0 ? "." + std::string(decimals, '0') : ""), width);
    // Leading zeros so at least one integer digit exists, trailing zeros
    // past the places shown.
    const int lead = std::max(0, 1 - x.point);
    // For 1/64 the point is -1, so lead is 2, integer_digits is 1 and places starts with 0015625.
    // With 5 decimals the first six digits 001562 are shown, and the 5 after them makes that
    // 001563. The text is then cut after one digit: 0.01563.
    int integer_digits = x.point + lead;
    const std::string places = std::string(lead, '0') + x.digits + std::string(integer_digits + decimals + 1, '0');
    std::string shown = places.substr(0, integer_digits + decimals);
    // A carry adds a digit in front, which belongs to the integer part. For 9.999995 with 5
    // decimals, 999999 becomes 1000000 and the point goes after two digits: 10.00000.
    if (places[integer_digits + decimals] >= '5' && increment(shown)) ++integer_digits;
    // The sign comes from the value and not from the digits shown, so a small negative value can
    // read -0.00000.
    std::string text = value < 0 ? "-" : "";
    text += shown.substr(0, integer_digits);
    if (decimals > 0) text += "." + shown.substr(integer_digits);
    return pad(text, width);
}

std::string reference_exponent(double value, const Expansion& x, int decimals, int width) {
    std::string shown(decimals + 1, '0');
    int exponent = 0;
    if (value != 0) {
        const std::string places = x.digits + std::string(decimals + 2, '0');
        shown = places.substr(0, decimals + 1);
        // The expansion puts the point before the first digit and this notation puts it after, so
        // the exponent is one less than the point.
        exponent = x.point - 1;
        if (places[decimals + 1] >= '5' && increment(shown)) {
            // For 9.996 with 2 decimals, 999 is raised to 1000. It is cut back to 100 and the
            // exponent goes from 0 to 1, giving 1.00e+001.
            shown.resize(decimals + 1);
            ++exponent;
        }
    }
    std::string text = value < 0 ? "-" : "";
    text += shown.substr(0, 1);
    if (decimals > 0) text += "." + shown.substr(1);
    const std::string magnitude = std::to_string(std::abs(exponent));
    // A double's decimal exponent lies between -324 and 308, so it has at most three digits and
    // the count of zeros cannot go below 0.
    text += std::string("e") + (exponent < 0 ? '-' : '+') + std::string(3 - magnitude.size(), '0') + magnitude;
    return pad(text, width);
}

std::vector<double> sample_values() {
    // The seed is fixed, so every run tests the same values and a failure can be repeated.
    std::mt19937_64 random(20240611);
    std::vector<double> values;
    // Any finite bit pattern, subnormals included.
    while (values.size() < 2000) {
        const double v = from_bits(random());
        // Patterns with all exponent bits set are infinities or NaNs. The reference cannot expand
        // them, and the bit pattern table covers them.
        if (std::isfinite(v)) values.push_back(v);
    }
    // The range the program writes most: 0.001 to 1e6.
    std::uniform_real_distribution<double> magnitude(-3.0, 6.0);
    for (int i = 0; i < 5000; ++i) {
        const double v = std::pow(10.0, magnitude(random));
        values.push_back(i % 2 ? -v : v);
    }
    // Short decimals, many of them just off a tie.
    for (int i = 0; i < 2000; ++i) {
        // Multiples of 0.000005, so every other one ends in a 5 at the sixth decimal, a near tie
        // for 5 decimals. The line after it does the same one place further, for 6 decimals. A
        // draw of 0 gives the value 0.0 here.
        values.push_back(static_cast<double>(random() % 2000000) / 200000.0);
        values.push_back(static_cast<double>(random() % 2000000 * 10 + 5) / 1e7);
    }
    return values;
}

struct Conversion {
    int decimals;
    int width;
};

// The conversion with 20 decimals and width 50 shows places beyond the 17th digit, where zeros
// must follow, and mostly needs padding as well.
constexpr Conversion kFixedConversions[] = {{6, 0}, {6, 5}, {5, 7}, {12, 15}, {0, 0}, {2, 0}, {20, 50}};
constexpr Conversion kExponentConversions[] = {{6, 0}, {2, 6}, {0, 0}, {16, 0}, {20, 0}};

TEST(ReferenceAgreement, BothNotationsMatchDecimalStringArithmetic) {
    for (const double v : sample_values()) {
        // exact_expansion takes only values above zero, hence the absolute value and the empty
        // expansion for zero. Both reference functions treat zero before they look at any digit.
        const Expansion x = v == 0 ? Expansion{} : seventeen_digits(std::fabs(v));
        for (const Conversion c : kFixedConversions) {
            // ASSERT ends the test at the first mismatch; one systematic error would otherwise be
            // reported thousands of times.
            ASSERT_EQ(format_fixed(v, c.decimals, c.width), reference_fixed(v, x, c.decimals, c.width))
                << std::hexfloat << v << " decimals " << c.decimals;
        }
        for (const Conversion c : kExponentConversions) {
            ASSERT_EQ(format_exponent(v, c.decimals, c.width), reference_exponent(v, x, c.decimals, c.width))
                << std::hexfloat << v << " decimals " << c.decimals;
        }
    }
}

TEST(ReferenceAgreement, EveryPowerOfTwo) {
    // From the smallest subnormal to the largest power of two a double can hold, 2098 values in
    // all.
    for (int e = -1074; e <= 1023; ++e) {
        const double v = std::ldexp(1.0, e);
        const Expansion x = seventeen_digits(v);
        // With 20 decimals all 17 digits are visible, followed by zeros, so the first rounding is
        // checked without a second one hiding it.
        ASSERT_EQ(format_exponent(v, 20, 0), reference_exponent(v, x, 20, 0)) << e;
        ASSERT_EQ(format_fixed(v, 12, 15), reference_fixed(v, x, 12, 15)) << e;
    }
}

// ---------------------------------------------------------------------------
// Properties of the writers.

TEST(Writers, StringFormMatchesBufferFormAndWritesNothingBeyond) {
    const double values[] = {0.0,
                             -0.0,
                             1.0 / 3,
                             -2.5e-7,
                             1e23,
                             DBL_MAX,
                             -DBL_MAX,
                             std::ldexp(1.0, -1074),
                             INDEFINITE,
                             from_bits(0x7FF0000000000000),
                             from_bits(0x7FF0000000000001)};
    for (const double v : values) {
        for (int decimals = 0; decimals <= 20; ++decimals) {
            for (const int width : {0, 7, 50}) {
                // The extra 16 bytes keep the byte at end inside the array even when a text fills
                // the whole of MAX_NUMBER_TEXT.
                char buffer[MAX_NUMBER_TEXT + 16];
                // The filler is a character that does not occur in a formatted number, so a byte
                // written after the text would show.
                std::memset(buffer, '\x7f', sizeof buffer);
                char* end = write_fixed(buffer, v, decimals, width);
                // Has to come before the check of *end, which would read outside the buffer if the
                // text were too long.
                ASSERT_LE(end - buffer, MAX_NUMBER_TEXT);
                EXPECT_EQ(std::string(buffer, end), format_fixed(v, decimals, width));
                // The filler must still stand right after the text. The writers therefore add no
                // terminating NUL, and the returned pointer alone marks the end.
                EXPECT_EQ(*end, '\x7f');

                std::memset(buffer, '\x7f', sizeof buffer);
                end = write_exponent(buffer, v, decimals, width);
                ASSERT_LE(end - buffer, MAX_NUMBER_TEXT);
                EXPECT_EQ(std::string(buffer, end), format_exponent(v, decimals, width));
                EXPECT_EQ(*end, '\x7f');
            }
        }
    }
}

TEST(Writers, WidthOnlyPadsOnTheLeft) {
    for (const double v : {0.015625, -123456.789, 1e-9, from_bits(0x7FF8000000000000)}) {
        const std::string bare = format_fixed(v, 5, 0);
        for (int width = 0; width <= 50; ++width) {
            const std::string text = format_fixed(v, 5, width);
            // A width up to the length of the bare text changes nothing; a larger one is met
            // exactly. The two checks below show that the added characters are all blanks and all
            // in front.
            ASSERT_EQ(text.size(), std::max(bare.size(), static_cast<std::size_t>(width)));
            EXPECT_EQ(text.substr(text.size() - bare.size()), bare);
            EXPECT_EQ(text.find_first_not_of(' '), text.size() - bare.size());
        }
    }
}

TEST(Writers, NegativeValueIsItsMagnitudeWithAMinus) {
    for (const double v : sample_values()) {
        // Zero must be left out, because it is written without a sign either way. Negative samples
        // are skipped since the comparison starts from a positive value.
        if (v <= 0) continue;
        // Rounding works on the magnitude, so -0.125 with 2 decimals mirrors 0.125 and gives
        // -0.13. Width 0 is needed here: with padding the minus would take the place of a blank
        // instead of making the text longer.
        EXPECT_EQ(format_fixed(-v, 5, 0), "-" + format_fixed(v, 5, 0));
        EXPECT_EQ(format_exponent(-v, 6, 0), "-" + format_exponent(v, 6, 0));
    }
}

}  // namespace
}  // namespace morvanti
