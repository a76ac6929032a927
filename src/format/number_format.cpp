#include "format/number_format.h"

#include "format/exact_digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace morvanti {

namespace {

// The writers take the digits of common magnitudes from one 128-bit product;
// every other value (and infinity and not-a-number) goes to the exact path.

__extension__ typedef unsigned __int128 Uint128;

// Significant digits kept from the exact expansion of a value.
constexpr int kSignificant = 17;

constexpr std::uint64_t kTenPow8 = 100000000;
constexpr std::uint64_t kTenPow16 = 10000000000000000;
constexpr std::uint64_t kTenPow17 = 100000000000000000;
constexpr std::uint64_t kTenPow18 = 1000000000000000000;
constexpr std::uint64_t kTenPow[3] = {1, 10, 100};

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

// A value as decimal digits, as characters: place i (0 = leading
// significant digit) holds digit[i] for 0 <= i < count and '0' elsewhere.
// The decimal point stands after `point` places: 0.d0 d1 d2 ... times 10^point.
struct Digits {
    char digit[kSignificant];
    int count;
    int point;
};

void put_four(char* out, std::uint32_t x) {
    std::memcpy(out, &kDigitPairs[2 * (x / 100)], 2);
    std::memcpy(out + 2, &kDigitPairs[2 * (x % 100)], 2);
}

void put_eight(char* out, std::uint32_t x) {
    put_four(out, x / 10000);
    put_four(out + 4, x % 10000);
}

// The 17 digits of `r` (below 10^17), leading zeros included.
void put_seventeen(char* out, std::uint64_t r) {
    const std::uint64_t high = r / kTenPow8;  // below 10^9
    const auto low = static_cast<std::uint32_t>(r - high * kTenPow8);
    const auto top = static_cast<std::uint32_t>(high / kTenPow8);
    out[0] = static_cast<char>('0' + top);
    put_eight(out + 1, static_cast<std::uint32_t>(high - top * kTenPow8));
    put_eight(out + 9, low);
}

// The 17 significant digits of the double with these bits, as the exact path
// gives them: the expansion cut after its 18th significant digit, the 17th
// rounded half up by the 18th. False for magnitudes outside the fast range.
bool fast_digits(std::uint64_t bits, Digits& d) {
    const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    if (biased == 0 && fraction == 0) {
        d.count = 0;
        d.point = 1;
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
    const int s = kSignificant - exponent;
    std::uint64_t t;
    if (e < 0) {
        // |v| * 10^s = m * 5^s * 2^(e + s), s in 2..32. The product fits
        // 128 bits, and a right shift of it is the exact floor.
        const Uint128 scaled = Uint128{m} * kFivePow[s];
        const int shift = e + s;
        t = static_cast<std::uint64_t>(shift >= 0 ? scaled << shift : scaled >> -shift);
    } else {
        // An integer below 2^64; s in -1..2.
        const std::uint64_t n = m << e;
        t = s >= 0 ? n * kTenPow[s] : n / 10;
    }
    if (t >= kTenPow18) {
        // floor(floor(x) / 10) = floor(x / 10): still the truncated digits.
        t /= 10;
        ++exponent;
    }

    std::uint64_t r = t / 10;
    if (t - r * 10 >= 5) ++r;
    if (r == kTenPow17) {
        r = kTenPow16;
        ++exponent;
    }
    put_seventeen(d.digit, r);
    d.count = kSignificant;
    d.point = exponent + 1;
    return true;
}

// Keeps the first `shown` significant places and rounds half up at the last
// one by the next digit alone. `shown` may be 0 or negative (every place
// shown lies left of the leading digit) or beyond the digits kept.
void round_at(Digits& d, int shown) {
    if (shown < 0) {
        // The next place is a leading zero: nothing rounds up.
        d.count = 0;
        return;
    }
    if (shown >= d.count) return;
    if (d.digit[shown] < '5') {
        d.count = shown;
        return;
    }
    // Trailing nines become zeros, which places past `count` are anyway.
    int i = shown - 1;
    while (i >= 0 && d.digit[i] == '9') --i;
    if (i >= 0) {
        ++d.digit[i];
        d.count = i + 1;
    } else {
        // Carry out of the leading place (or a round-up with no place kept):
        // a single 1 one place further left.
        d.digit[0] = '1';
        d.count = 1;
        ++d.point;
    }
}

// Writes places from..from+n-1 of `d`.
char* put_places(char* out, const Digits& d, int from, int n) {
    const int end = from + n;
    if (from < 0) {
        const int zeros = std::min(-from, n);
        std::memset(out, '0', static_cast<std::size_t>(zeros));
        out += zeros;
        from += zeros;
    }
    if (from < end && from < d.count) {
        const int copied = std::min(d.count, end) - from;
        std::memcpy(out, d.digit + from, static_cast<std::size_t>(copied));
        out += copied;
        from += copied;
    }
    if (from < end) {
        std::memset(out, '0', static_cast<std::size_t>(end - from));
        out += end - from;
    }
    return out;
}

// Blanks that right-align a text of `length` characters in `width`, which is
// cut to MAX_NUMBER_TEXT as the exact path does.
char* put_padding(char* out, int length, int width) {
    const int blanks = std::min(width, MAX_NUMBER_TEXT) - length;
    if (blanks <= 0) return out;
    std::memset(out, ' ', static_cast<std::size_t>(blanks));
    return out + blanks;
}

// A minus sign for a negative value other than -0.
bool has_minus(std::uint64_t bits) { return (bits >> 63) != 0 && (bits << 1) != 0; }

}  // namespace

char* write_fixed(char* out, double value, int decimals, int width) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Digits d;
    if (!fast_digits(bits, d)) return detail::write_fixed_exact(out, value, decimals, width);
    decimals = std::clamp(decimals, 0, detail::MAX_DECIMALS);
    round_at(d, d.point + decimals);

    const bool minus = has_minus(bits);
    const int integer_digits = d.point > 0 ? d.point : 1;
    out = put_padding(out, minus + integer_digits + (decimals > 0 ? 1 + decimals : 0), width);
    if (minus) *out++ = '-';
    if (d.point <= 0) {
        *out++ = '0';
    } else {
        out = put_places(out, d, 0, d.point);
    }
    if (decimals > 0) {
        *out++ = '.';
        out = put_places(out, d, d.point, decimals);
    }
    return out;
}

char* write_exponent(char* out, double value, int decimals, int width) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    Digits d;
    if (!fast_digits(bits, d)) return detail::write_exponent_exact(out, value, decimals, width);
    decimals = std::clamp(decimals, 0, detail::MAX_DECIMALS);
    round_at(d, 1 + decimals);

    const bool minus = has_minus(bits);
    out = put_padding(out, minus + 1 + (decimals > 0 ? 1 + decimals : 0) + 5, width);
    if (minus) *out++ = '-';
    out = put_places(out, d, 0, 1);
    if (decimals > 0) {
        *out++ = '.';
        out = put_places(out, d, 1, decimals);
    }
    // Zero has its point after the first place too: exponent 0. In the fast
    // range the exponent has at most two digits; the text has three.
    const int exponent = d.point - 1;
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
