#include "format/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "format/exact_digits.h"
#include "format/wide_integer.h"

namespace morvanti {

namespace {

// The writers take the digits of common magnitudes from one 128-bit product;
// every other value (and infinity and not-a-number) goes to the exact path.

// Significant digits kept from the exact expansion of a value.
constexpr int kSignificant = 17;

constexpr std::uint64_t kTenPow8 = 100000000;
constexpr std::uint64_t kTenPow16 = 10000000000000000;
constexpr std::uint64_t kTenPow17 = 100000000000000000;
constexpr std::uint64_t kTenPow18 = 1000000000000000000;

// Powers of 5 up to 5^32: 5^32 < 2^75, so a 53-bit mantissa times any of
// them fits 128 bits.
constexpr int kMaxFivePow = 32;
constexpr std::array<Uint128, kMaxFivePow + 1> kFivePow = [] {
    std::array<Uint128, kMaxFivePow + 1> p{};
    p[0] = 1;
    for (int i = 1; i <= kMaxFivePow; ++i) p[i] = p[i - 1] * 5;
    return p;
}();

// Binary magnitudes floor(log2 |v|) the fast path handles: down to where the
// scale 10^s needs 5^32 (|v| >= 2^-49, about 1.8e-15), up to where the value
// is an integer of at most 64 bits (|v| < 2^64).
constexpr int kFastMinLog2 = -49;
constexpr int kFastMaxLog2 = 63;

// "00" "01" ... "99": two digits per table look-up.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> p{};
    for (int i = 0; i < 100; ++i) {
        p[2 * i] = static_cast<char>('0' + i / 10);
        p[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return p;
}();

constexpr std::array<std::uint64_t, kSignificant + 1> kTenPow = [] {
    std::array<std::uint64_t, kSignificant + 1> p{};
    p[0] = 1;
    for (int i = 1; i <= kSignificant; ++i) p[i] = p[i - 1] * 10;
    return p;
}();

// floor(x / 10^j) for x < 2^57 (every 17-digit number) and j in 0..17 as
// (x * m) >> shift: with l = ceil(log2 10^j), m = floor(2^(57 + l) / 10^j) + 1
// and shift = 57 + l the quotient is exact for every such x, and m < 2^58
// keeps the product inside 128 bits.
constexpr int kDividendBits = 57;
struct Reciprocal {
    std::uint64_t m;
    int shift;
};
constexpr std::array<Reciprocal, kSignificant + 1> kReciprocal = [] {
    std::array<Reciprocal, kSignificant + 1> r{};
    for (int j = 0; j <= kSignificant; ++j) {
        int l = 0;
        while ((Uint128{1} << l) < kTenPow[j]) ++l;
        const int shift = kDividendBits + l;
        r[j] = {static_cast<std::uint64_t>((Uint128{1} << shift) / kTenPow[j] + 1), shift};
    }
    return r;
}();

// The bound that makes every quotient exact: m * 10^j exceeds 2^shift by at
// most 2^l, so x * m / 2^shift lies less than 1/10^j above x / 10^j.
constexpr bool reciprocals_are_exact() {
    for (int j = 0; j <= kSignificant; ++j) {
        const Uint128 product = Uint128{kReciprocal[j].m} * kTenPow[j];
        const Uint128 power = Uint128{1} << kReciprocal[j].shift;
        const Uint128 slack = Uint128{1} << (kReciprocal[j].shift - kDividendBits);
        if (product <= power || product - power > slack) return false;
    }
    return true;
}
static_assert(reciprocals_are_exact());
static_assert(kTenPow17 < (std::uint64_t{1} << kDividendBits));

std::uint64_t divide_by_ten_pow(std::uint64_t x, int j) {
    const Reciprocal r = kReciprocal[j];
    return static_cast<std::uint64_t>((Uint128{x} * r.m) >> r.shift);
}

// The 17 significant digits of a value as one integer: digits * 10^(point-17),
// with 10^16 <= digits < 10^17 (0 for zero), as the exact path gives them.
struct Significand {
    std::uint64_t digits;
    int point;
};

// The significand of the double with these bits: its exact expansion cut
// after the 18th significant digit, the 17th rounded half up by the 18th.
// False for magnitudes outside the fast range.
bool fast_significand(std::uint64_t bits, Significand& s) {
    const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 && fraction == 0) {
        s = {0, 1};
        return true;
    }
    // Subnormals, infinity and not-a-number fall outside too.
    const int log2 = biased - 1023;
    if (biased == 0 || log2 < kFastMinLog2 || log2 > kFastMaxLog2) return false;

    // |v| = m * 2^e with 2^log2 <= |v| < 2^(log2 + 1).
    const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
    const int e = biased - 1075;
    // floor(log2 * log10(2)): floor(log10 |v|) or one less.
    int exponent = (log2 * 78913) >> 18;

    // t = floor(|v| * 10^s) with s = 17 - exponent: 18 digits, or 19 when
    // the estimate was one short. A truncation, never a rounding.
    const int s10 = kSignificant - exponent;
    std::uint64_t t;
    if (e < 0) {
        // |v| * 10^s = m * 5^s * 2^(e + s), s in 2..32. The product fits
        // 128 bits, and a right shift of it is the exact floor.
        const Uint128 scaled = Uint128{m} * kFivePow[s10];
        const int shift = e + s10;
        t = static_cast<std::uint64_t>(shift >= 0 ? scaled << shift : scaled >> -shift);
    } else {
        // An integer below 2^64; s in -1..2.
        const std::uint64_t n = m << e;
        t = s10 >= 0 ? n * kTenPow[s10] : n / 10;
    }
    // floor(floor(x) / 10) = floor(x / 10): still the truncated digits.
    const bool nineteen = t >= kTenPow18;
    t = nineteen ? t / 10 : t;
    exponent += nineteen;

    std::uint64_t r = t / 10;
    r += t - r * 10 >= 5;
    if (r == kTenPow17) {
        r = kTenPow16;
        ++exponent;
    }
    s = {r, exponent + 1};
    return true;
}

// The digits left when the last `dropped` (1..17) of `digits` are dropped,
// rounded half up by the first digit dropped alone. A carry may give one
// digit more (999.5 -> 1000).
std::uint64_t round_off(std::uint64_t digits, int dropped) {
    // Two independent quotients rather than one after the other.
    const std::uint64_t kept = divide_by_ten_pow(digits, dropped);
    const std::uint64_t with_next = divide_by_ten_pow(digits, dropped - 1);
    return kept + (with_next - kept * 10 >= 5);
}

// Writes exactly `count` digits (0..8) of x < 10^count, leading zeros
// included, from the right two at a time.
char* put_short(char* out, std::uint32_t x, int count) {
    char* const end = out + count;
    char* p = end;
    while (p - out >= 2) {
        const std::uint32_t rest = x / 100;
        p -= 2;
        std::memcpy(p, &kDigitPairs[2 * (x - rest * 100)], 2);
        x = rest;
    }
    if (p != out) *out = static_cast<char>('0' + x);
    return end;
}

// The same for `count` in 0..17 and x < 10^count: the last eight digits as
// two independent halves.
char* put_digits(char* out, std::uint64_t x, int count) {
    if (count <= 8) return put_short(out, static_cast<std::uint32_t>(x), count);
    const std::uint64_t high = x / kTenPow8;
    const auto low = static_cast<std::uint32_t>(x - high * kTenPow8);
    out = put_digits(out, high, count - 8);
    const std::uint32_t low_high = low / 10000;
    put_short(out, low_high, 4);
    put_short(out + 4, low - low_high * 10000, 4);
    return out + 8;
}

char* put_zeros(char* out, int count) {
    for (; count > 0; --count) *out++ = '0';
    return out;
}

// Blanks that right-align a text of `length` characters in `width`; the
// width is cut to MAX_NUMBER_TEXT as the exact path does.
char* put_padding(char* out, int length, int width) {
    for (int blanks = std::min(width, MAX_NUMBER_TEXT) - length; blanks > 0; --blanks) *out++ = ' ';
    return out;
}

// A minus sign for a negative value other than -0.
bool has_minus(std::uint64_t bits) { return (bits >> 63) != 0 && (bits << 1) != 0; }

}  // namespace

char* write_fixed(char* out, double value, int decimals, int width) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Significand s;
    if (!fast_significand(bits, s)) return detail::write_fixed_exact(out, value, decimals, width);
    decimals = std::clamp(decimals, 0, detail::MAX_DECIMALS);

    // The text: `integer` in `integer_digits` digits and `integer_zeros`
    // zeros; a point; `leading` zeros, `fraction` in `fraction_digits`
    // digits and `trailing` zeros, `decimals` places in all.
    std::uint64_t integer = 0;
    std::uint64_t fraction = 0;
    int integer_digits = 1;
    int integer_zeros = 0;
    int leading = 0;
    int fraction_digits = 0;
    int trailing = 0;
    const int dropped = kSignificant - s.point - decimals;
    if (dropped > 0) {
        // Rounded at the last place shown: the places shown are q / 10^decimals.
        const std::uint64_t q = dropped > kSignificant ? 0 : round_off(s.digits, dropped);
        if (decimals >= kSignificant) {
            leading = decimals - kSignificant;
            fraction = q;
            fraction_digits = kSignificant;
        } else {
            integer = divide_by_ten_pow(q, decimals);
            fraction = q - integer * kTenPow[decimals];
            fraction_digits = decimals;
        }
        // Here point <= 16; a carry gives the integer part one digit more
        // (below 1 the integer part is 0 or 1, one digit either way).
        const int places = std::max(s.point, 1);
        integer_digits = places + (integer >= kTenPow[places]);
    } else if (s.point <= 0) {
        // 0.000ddd...ddd000, all 17 digits among the decimals.
        leading = -s.point;
        fraction = s.digits;
        fraction_digits = kSignificant;
        trailing = -dropped;
    } else if (s.point < kSignificant) {
        const int decimal_digits = kSignificant - s.point;
        integer = divide_by_ten_pow(s.digits, decimal_digits);
        integer_digits = s.point;
        fraction = s.digits - integer * kTenPow[decimal_digits];
        fraction_digits = decimal_digits;
        trailing = -dropped;
    } else {
        integer = s.digits;
        integer_digits = kSignificant;
        integer_zeros = s.point - kSignificant;
        trailing = decimals;
    }

    const bool minus = has_minus(bits);
    out = put_padding(out, minus + integer_digits + integer_zeros + (decimals > 0 ? 1 + decimals : 0), width);
    *out = '-';
    out += minus;
    out = put_digits(out, integer, integer_digits);
    out = put_zeros(out, integer_zeros);
    if (decimals > 0) {
        *out++ = '.';
        out = put_zeros(out, leading);
        out = put_digits(out, fraction, fraction_digits);
        out = put_zeros(out, trailing);
    }
    return out;
}

char* write_exponent(char* out, double value, int decimals, int width) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Significand s;
    if (!fast_significand(bits, s)) return detail::write_exponent_exact(out, value, decimals, width);
    decimals = std::clamp(decimals, 0, detail::MAX_DECIMALS);

    // One digit `lead`, a point, `fraction` in `fraction_digits` digits and
    // `trailing` zeros. Zero has its point after the first place: exponent 0.
    std::uint64_t lead;
    std::uint64_t fraction;
    int fraction_digits;
    int trailing = 0;
    int exponent = s.point - 1;
    const int dropped = kSignificant - 1 - decimals;
    if (dropped > 0) {
        std::uint64_t q = round_off(s.digits, dropped);
        if (q == kTenPow[decimals + 1]) {
            // 9.995 -> 10.00: one digit fewer, one exponent more.
            q = kTenPow[decimals];
            ++exponent;
        }
        lead = divide_by_ten_pow(q, decimals);
        fraction = q - lead * kTenPow[decimals];
        fraction_digits = decimals;
    } else {
        lead = divide_by_ten_pow(s.digits, kSignificant - 1);
        fraction = s.digits - lead * kTenPow16;
        fraction_digits = kSignificant - 1;
        trailing = -dropped;
    }

    const bool minus = has_minus(bits);
    out = put_padding(out, minus + 1 + (decimals > 0 ? 1 + decimals : 0) + 5, width);
    *out = '-';
    out += minus;
    *out++ = static_cast<char>('0' + lead);
    if (decimals > 0) {
        *out++ = '.';
        out = put_digits(out, fraction, fraction_digits);
        out = put_zeros(out, trailing);
    }
    // In the fast range the exponent has at most two digits; the text has three.
    const int magnitude = exponent < 0 ? -exponent : exponent;
    out[0] = 'e';
    out[1] = exponent < 0 ? '-' : '+';
    out[2] = '0';
    std::memcpy(out + 3, &kDigitPairs[2 * magnitude], 2);
    return out + 5;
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
