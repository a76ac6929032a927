// The portable 128-bit arithmetic against the compiler's own, where it has one.
#include "format/wide_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace morvanti {
namespace {

#if defined(__SIZEOF_INT128__)
// The __extension__ mark keeps pedantic builds from warning about a type outside the standard.
__extension__ typedef unsigned __int128 Native;

// The high word is widened before the shift, as shifting a 64-bit value by 64 is undefined.
Native native(PortableUint128 x) { return (Native{x.high()} << 64) | x.low(); }

TEST(PortableUint128, AgreesWithTheNativeType) {
    // The fixed seed repeats the same draws in every run. Where a constructor takes two draws
    // their order is up to the compiler, so another one may test other values.
    std::mt19937_64 random(12);
    // Values of every size, and the edges where carries and shifts go wrong.
    const auto pick = [&] {
        switch (random() % 4) {
            case 0:
                return PortableUint128(random() >> (random() % 64));
            case 1:
                return PortableUint128(random() >> (random() % 64), random());
            case 2:
                // The low word is at most 2 below its maximum, so small sums carry: 2^64 - 1 plus
                // 2 gives high 1, low 1.
                return PortableUint128(0, ~std::uint64_t{0} - random() % 3);
            default:
                return PortableUint128(random() % 3, random() % 3);
        }
    };
    for (int i = 0; i < 200000; ++i) {
        const PortableUint128 a = pick();
        const PortableUint128 b = pick();
        // Stays within 0..127, since the native shift by 128 is undefined.
        const int n = static_cast<int>(random() % 128);
        ASSERT_EQ(native(a + b), native(a) + native(b));
        // When a is below b both types must wrap modulo 2^128.
        ASSERT_EQ(native(a - b), native(a) - native(b));
        ASSERT_EQ(native(a * b), native(a) * native(b));
        ASSERT_EQ(native(a << n), native(a) << n);
        ASSERT_EQ(native(a >> n), native(a) >> n);
        ASSERT_EQ(a < b, native(a) < native(b));
        ASSERT_EQ(a <= b, native(a) <= native(b));
        ASSERT_EQ(a == b, native(a) == native(b));
        ASSERT_EQ(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(native(a)));
        // Division is tried in 3125 of the rounds, and a zero divisor, which pick can return, is
        // left out.
        if (i % 64 == 0 && native(b) != 0) {
            ASSERT_EQ(native(a / b), native(a) / native(b));
        }
    }
}
#endif

// Worked values on every host, the native type or not.
TEST(PortableUint128, ProductsAndQuotientsOfTheNumberFormats) {
    PortableUint128 five_pow = 1;
    // 5^27 still fits in 64 bits and 5^28 does not, so the last five steps need the high word.
    for (int i = 0; i < 32; ++i) five_pow = five_pow * 5;
    EXPECT_EQ(five_pow, PortableUint128(0x4EE, 0x2D6D415B85ACEF81));  // 5^32
    // A factor of 53 bits times one of 75 bits fills all 128 bits without overflow.
    const PortableUint128 product = PortableUint128((std::uint64_t{1} << 53) - 1) * five_pow;
    EXPECT_EQ(product, PortableUint128(0x9DC5ADA82B70B0AF, 0xC2B2BEA47A53107F));
    // The quotient is above 2^64, so both its words are tested, and the remainder is dropped.
    EXPECT_EQ((PortableUint128(1) << 127) / 100000000000000000,
              PortableUint128(0x5C, 0x3BD5191B525A2484));  // 2^127 / 10^17
}

}  // namespace
}  // namespace morvanti
