#pragma once

#include <cstdint>

namespace morvanti {

// Unsigned 128-bit arithmetic (modulo 2^128) from two 64-bit halves, for
// hosts whose compiler has no unsigned __int128. It offers what the number
// formats use: products, shifts, sums, differences, comparisons and a
// division for tables built at compile time.
class PortableUint128 {
   public:
    constexpr PortableUint128() = default;
    constexpr PortableUint128(std::uint64_t low) : low_(low) {}  // NOLINT: converts as a built-in would
    constexpr PortableUint128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

    constexpr explicit operator std::uint64_t() const { return low_; }
    constexpr std::uint64_t high() const { return high_; }
    constexpr std::uint64_t low() const { return low_; }

    friend constexpr PortableUint128 operator+(PortableUint128 a, PortableUint128 b) {
        const std::uint64_t low = a.low_ + b.low_;
        return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
    }
    friend constexpr PortableUint128 operator-(PortableUint128 a, PortableUint128 b) {
        return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
    }
    friend constexpr PortableUint128 operator*(PortableUint128 a, PortableUint128 b) {
        PortableUint128 product = multiply(a.low_, b.low_);
        product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
        return product;
    }
    friend constexpr PortableUint128 operator<<(PortableUint128 a, int n) {
        if (n == 0) return a;
        if (n >= 64) return {a.low_ << (n - 64), 0};
        return {(a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n};
    }
    friend constexpr PortableUint128 operator>>(PortableUint128 a, int n) {
        if (n == 0) return a;
        if (n >= 64) return {0, a.high_ >> (n - 64)};
        return {a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n))};
    }
    // Bit by bit: meant for tables computed once, at compile time.
    friend constexpr PortableUint128 operator/(PortableUint128 a, PortableUint128 b) {
        PortableUint128 quotient;
        PortableUint128 remainder;
        for (int bit = 127; bit >= 0; --bit) {
            remainder = (remainder << 1) + ((a >> bit).low_ & 1);
            quotient = quotient << 1;
            if (!(remainder < b)) {
                remainder = remainder - b;
                quotient.low_ |= 1;
            }
        }
        return quotient;
    }
    friend constexpr bool operator==(PortableUint128 a, PortableUint128 b) = default;
    friend constexpr bool operator<(PortableUint128 a, PortableUint128 b) {
        return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
    }
    friend constexpr bool operator>(PortableUint128 a, PortableUint128 b) { return b < a; }
    friend constexpr bool operator<=(PortableUint128 a, PortableUint128 b) { return !(b < a); }
    friend constexpr bool operator>=(PortableUint128 a, PortableUint128 b) { return !(a < b); }

   private:
    // The full product of two 64-bit numbers, from their 32-bit halves.
    static constexpr PortableUint128 multiply(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t a_low = a & 0xFFFFFFFF;
        const std::uint64_t a_high = a >> 32;
        const std::uint64_t b_low = b & 0xFFFFFFFF;
        const std::uint64_t b_high = b >> 32;
        const std::uint64_t low_low = a_low * b_low;
        const std::uint64_t high_low = a_high * b_low;
        const std::uint64_t low_high = a_low * b_high;
        const std::uint64_t middle = (low_low >> 32) + (high_low & 0xFFFFFFFF) + (low_high & 0xFFFFFFFF);
        return {a_high * b_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
                (middle << 32) | (low_low & 0xFFFFFFFF)};
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

// The 128-bit type of the number formats: the compiler's own where it has
// one, unless MORVANTI_PORTABLE_UINT128 asks for the portable one (which the
// tests build as well, to keep both giving the same bytes).
#if defined(__SIZEOF_INT128__) && !defined(MORVANTI_PORTABLE_UINT128)
__extension__ typedef unsigned __int128 Uint128;
#else
using Uint128 = PortableUint128;
#endif

}  // namespace morvanti
