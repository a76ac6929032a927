#include "format/exact_digits.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "format/number_format.h"

namespace morvanti {

namespace {

// Significant digits kept from the exact expansion of a value.
constexpr int kSignificant = 17;

// 32-bit limbs for the largest integer the expansion needs: a 53-bit mantissa
// times 5^1074 (the smallest subnormal) has 2547 bits.
constexpr int kLimbs = 82;
// Base-10^9 chunks of that integer (at most 767 decimal digits).
constexpr int kChunks = 88;

constexpr std::uint32_t kChunkBase = 1000000000;
constexpr std::uint32_t kFivePow13 = 1220703125;  // largest power of 5 in 32 bits

constexpr std::uint32_t kSmallFivePow[13] = {1,     5,      25,      125,     625,      3125,     15625,
                                             78125, 390625, 1953125, 9765625, 48828125, 244140625};

// A value as decimal digits: the digit at significant
// place i (0 = leading) is digit[i] for i < count and 0 beyond; places left
// of the leading digit are 0 too. The decimal point stands after `point`
// places, i.e. the value is 0.d0 d1 d2 ... times 10^point.
struct DecimalDigits {
    std::uint8_t digit[kSignificant + 1];
    int count;
    int point;

    int at(int place) const { return place >= 0 && place < count ? digit[place] : 0; }
};

// Multiplies the big integer in place by a 32-bit factor.
void multiply(std::uint32_t* limbs, int& size, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
        const std::uint64_t product = std::uint64_t{limbs[i]} * factor + carry;
        limbs[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) limbs[size++] = static_cast<std::uint32_t>(carry);
}

// Writes the decimal digits of `chunk` (1..9 of them, no leading zeros unless
// `full`, which writes exactly 9) into `out` and returns their number.
int chunk_digits(std::uint32_t chunk, bool full, char* out) {
    char reversed[9];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>(chunk % 10);
        chunk /= 10;
    } while (chunk != 0);
    if (full) {
        while (n < 9) reversed[n++] = 0;
    }
    for (int i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
    return n;
}

// The 17 significant digits of m * 2^e (m > 0): the exact decimal expansion
// cut after its 18th significant digit, the 17th rounded half up by the 18th.
DecimalDigits significant_digits(std::uint64_t m, int e) {
    // Trailing zero bits only lengthen the expansion for e < 0; drop them.
    if (e < 0) {
        const int zeros = std::min(std::countr_zero(m), -e);
        m >>= zeros;
        e += zeros;
    }

    // The integer N whose digits are those of the value, and the number of
    // decimal places the point stands left of N's last digit.
    std::uint32_t limbs[kLimbs];
    int size = 0;
    int scale = 0;
    limbs[size++] = static_cast<std::uint32_t>(m);
    if ((m >> 32) != 0) limbs[size++] = static_cast<std::uint32_t>(m >> 32);

    if (e >= 0) {
        // N = m * 2^e: whole-limb shift, then the remaining bits.
        const int words = e / 32;
        const int bits = e % 32;
        if (bits != 0) {
            std::uint32_t carry = 0;
            for (int i = 0; i < size; ++i) {
                const std::uint32_t limb = limbs[i];
                limbs[i] = (limb << bits) | carry;
                carry = limb >> (32 - bits);
            }
            if (carry != 0) limbs[size++] = carry;
        }
        if (words != 0) {
            for (int i = size - 1; i >= 0; --i) limbs[i + words] = limbs[i];
            for (int i = 0; i < words; ++i) limbs[i] = 0;
            size += words;
        }
    } else {
        // m * 2^e = m * 5^-e / 10^-e.
        scale = -e;
        int k = scale;
        for (; k >= 13; k -= 13) multiply(limbs, size, kFivePow13);
        if (k != 0) multiply(limbs, size, kSmallFivePow[k]);
    }

    // Base-10^9 chunks of N, lowest first, by repeated division.
    std::uint32_t chunks[kChunks];
    int chunk_count = 0;
    if (size <= 2) {
        std::uint64_t n = limbs[0] | (size == 2 ? std::uint64_t{limbs[1]} << 32 : 0);
        do {
            chunks[chunk_count++] = static_cast<std::uint32_t>(n % kChunkBase);
            n /= kChunkBase;
        } while (n != 0);
    } else {
        while (size > 0) {
            std::uint64_t remainder = 0;
            for (int i = size - 1; i >= 0; --i) {
                const std::uint64_t current = (remainder << 32) | limbs[i];
                limbs[i] = static_cast<std::uint32_t>(current / kChunkBase);
                remainder = current % kChunkBase;
            }
            chunks[chunk_count++] = static_cast<std::uint32_t>(remainder);
            while (size > 0 && limbs[size - 1] == 0) --size;
        }
    }

    // The leading 18 digits (zeros past the end of N), and N's digit count.
    char lead[kSignificant + 1 + 9];
    int lead_count = chunk_digits(chunks[chunk_count - 1], false, lead);
    const int total_digits = lead_count + 9 * (chunk_count - 1);
    for (int i = chunk_count - 2; i >= 0 && lead_count <= kSignificant; --i) {
        lead_count += chunk_digits(chunks[i], true, lead + lead_count);
    }
    while (lead_count <= kSignificant) lead[lead_count++] = 0;

    DecimalDigits result;
    result.count = kSignificant;
    result.point = total_digits - scale;
    for (int i = 0; i < kSignificant; ++i) result.digit[i] = static_cast<std::uint8_t>(lead[i]);
    if (lead[kSignificant] >= 5) {
        int i = kSignificant - 1;
        while (i >= 0 && result.digit[i] == 9) result.digit[i--] = 0;
        if (i >= 0) {
            ++result.digit[i];
        } else {
            result.digit[0] = 1;
            ++result.point;
        }
    }
    return result;
}

// Keeps the first `shown` significant places and rounds half up at the last
// one by the next digit alone. `shown` may be 0 or negative (every place
// shown lies left of the leading digit) or beyond the digits kept.
void round_at(DecimalDigits& d, int shown) {
    if (shown < 0) {
        // The next place is a leading zero: nothing rounds up.
        d.count = 0;
        return;
    }
    if (shown >= d.count) return;
    const bool up = d.digit[shown] >= 5;
    d.count = shown;
    if (!up) return;
    int i = shown - 1;
    while (i >= 0 && d.digit[i] == 9) d.digit[i--] = 0;
    if (i >= 0) {
        ++d.digit[i];
    } else {
        // Carry out of the leading place (or a round-up with no place kept):
        // the digits become a single 1 one place further left.
        d.digit[0] = 1;
        d.count = 1;
        ++d.point;
    }
}

// The fields of a double: its bits, its sign, its kind and, for a finite
// value, mantissa and binary exponent.
struct DoubleFields {
    std::uint64_t bits;
    bool negative;
    bool finite;
    bool zero;
    std::uint64_t mantissa;  // m of m * 2^exponent, for finite non-zero values
    int exponent;
};

DoubleFields fields_of(double value) {
    DoubleFields p{};
    p.bits = std::bit_cast<std::uint64_t>(value);
    p.negative = (p.bits >> 63) != 0;
    const int biased = static_cast<int>((p.bits >> 52) & 0x7FF);
    const std::uint64_t fraction = p.bits & 0xFFFFFFFFFFFFFull;
    p.finite = biased != 0x7FF;
    p.zero = biased == 0 && fraction == 0;
    if (biased == 0) {
        p.mantissa = fraction;
        p.exponent = -1074;
    } else {
        p.mantissa = fraction | (std::uint64_t{1} << 52);
        p.exponent = biased - 1075;
    }
    return p;
}

// The text of infinity or a NaN after its sign, chosen by the bits:
// "1.#INF00", "1.#QNAN", "1.#J" and the like.
char* put_non_finite(char* out, std::uint64_t bits, int decimals) {
    const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
    const std::uint64_t quiet = std::uint64_t{1} << 51;
    const char* rest;
    if (fraction == 0) {
        rest = "#INF";
    } else if (bits == 0xFFF8000000000000ull) {
        rest = "#IND";
    } else if ((fraction & quiet) != 0) {
        rest = "#QNAN";
    } else {
        rest = "#SNAN";
    }
    const int length = static_cast<int>(std::strlen(rest));
    *out++ = '1';
    if (decimals == 0) return out;
    *out++ = '.';
    if (length <= decimals) {
        for (int i = 0; i < length; ++i) *out++ = rest[i];
        for (int i = length; i < decimals; ++i) *out++ = '0';
    } else {
        for (int i = 0; i < decimals; ++i) *out++ = rest[i];
        // A letter cut off rounds the last character kept up to the next one.
        const char cut = rest[decimals];
        if (cut >= 'A' && cut <= 'Z') out[-1] = static_cast<char>(out[-1] + 1);
    }
    return out;
}

// Decimals outside 0..MAX_DECIMALS are taken as the nearest limit.
int clamp_decimals(int decimals) { return std::clamp(decimals, 0, detail::MAX_DECIMALS); }

// Copies `text` (length n) into `out`, right-aligned in `width` with blanks.
// A width beyond MAX_NUMBER_TEXT is cut to it, so `out` cannot overflow.
char* align(char* out, const char* text, int n, int width) {
    width = std::clamp(width, 0, MAX_NUMBER_TEXT);
    for (int i = n; i < width; ++i) *out++ = ' ';
    std::memcpy(out, text, static_cast<std::size_t>(n));
    return out + n;
}

char* fixed_text(char* out, double value, int decimals) {
    const DoubleFields p = fields_of(value);
    if (p.negative && !p.zero) *out++ = '-';
    if (!p.finite) return put_non_finite(out, p.bits, decimals);

    DecimalDigits d;
    if (p.zero) {
        d.count = 0;
        d.point = 1;
    } else {
        d = significant_digits(p.mantissa, p.exponent);
        round_at(d, d.point + decimals);
    }
    if (d.point <= 0) {
        *out++ = '0';
    } else {
        for (int i = 0; i < d.point; ++i) *out++ = static_cast<char>('0' + d.at(i));
    }
    if (decimals > 0) {
        *out++ = '.';
        for (int i = 0; i < decimals; ++i) *out++ = static_cast<char>('0' + d.at(d.point + i));
    }
    return out;
}

char* exponent_text(char* out, double value, int decimals) {
    const DoubleFields p = fields_of(value);
    if (p.negative && !p.zero) *out++ = '-';
    if (!p.finite) {
        out = put_non_finite(out, p.bits, decimals);
        for (const char c : {'e', '+', '0', '0', '0'}) *out++ = c;
        return out;
    }

    DecimalDigits d;
    int exponent = 0;
    if (p.zero) {
        d.count = 0;
        d.point = 1;
    } else {
        d = significant_digits(p.mantissa, p.exponent);
        round_at(d, 1 + decimals);
        exponent = d.point - 1;
    }
    *out++ = static_cast<char>('0' + d.at(0));
    if (decimals > 0) {
        *out++ = '.';
        for (int i = 1; i <= decimals; ++i) *out++ = static_cast<char>('0' + d.at(i));
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    // Finite doubles lie between 10^-324 and 10^309: three digits always do.
    const int magnitude = exponent < 0 ? -exponent : exponent;
    *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
}

}  // namespace

namespace detail {

char* write_fixed_exact(char* out, double value, int decimals, int width) {
    char text[MAX_NUMBER_TEXT];
    const char* end = fixed_text(text, value, clamp_decimals(decimals));
    return align(out, text, static_cast<int>(end - text), width);
}

char* write_exponent_exact(char* out, double value, int decimals, int width) {
    char text[MAX_NUMBER_TEXT];
    const char* end = exponent_text(text, value, clamp_decimals(decimals));
    return align(out, text, static_cast<int>(end - text), width);
}

}  // namespace detail

}  // namespace morvanti
