// The public writers against the exact big-integer conversion they replace
// for common magnitudes: the same bytes for every value, over millions of
// doubles chosen where a fast conversion is most likely to slip (ties at the
// places shown, ties of the 18th digit, neighbours of powers of ten and two,
// the edges of the fast range).

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <ios>
#include <random>
#include <string>

#include "format/exact_digits.h"
#include "format/number_format.h"

namespace morvanti {
namespace {

struct Conversion {
    bool exponent;
    int decimals;
    int width;
};

// Every double conversion the output files use.
constexpr Conversion kInUse[] = {{false, 6, 0},   {false, 6, 5}, {false, 5, 7},
                                 {false, 12, 15}, {true, 6, 0},  {true, 2, 6}};

// Values per family: `release` in an optimised build, a twentieth of it in a
// debug build (the sanitizer run). MORVANTI_FORMAT_SAMPLES_SCALE multiplies
// either, for a longer or shorter run.
long sample_count(long release) {
#ifdef NDEBUG
    double scale = 1.0;
#else
    double scale = 0.05;
#endif
    if (const char* text = std::getenv("MORVANTI_FORMAT_SAMPLES_SCALE")) scale *= std::atof(text);
    return std::max(1L, static_cast<long>(static_cast<double>(release) * scale));
}

class Comparison {
   public:
    // Writes `value` with every conversion by both paths and records a
    // failure for each text that differs.
    void check(double value) {
        for (const Conversion c : kInUse) {
            char fast[MAX_NUMBER_TEXT];
            char exact[MAX_NUMBER_TEXT];
            const char* fast_end = c.exponent ? write_exponent(fast, value, c.decimals, c.width)
                                              : write_fixed(fast, value, c.decimals, c.width);
            const char* exact_end = c.exponent ? detail::write_exponent_exact(exact, value, c.decimals, c.width)
                                               : detail::write_fixed_exact(exact, value, c.decimals, c.width);
            const bool same = fast_end - fast == exact_end - exact &&
                              std::memcmp(fast, exact, static_cast<std::size_t>(fast_end - fast)) == 0;
            if (!same && ++failures_ <= 10) {
                ADD_FAILURE() << std::hexfloat << value << std::defaultfloat << std::setprecision(17) << " (" << value
                              << ") " << (c.exponent ? "exponent" : "fixed") << " decimals " << c.decimals << " width "
                              << c.width << ": fast \"" << std::string(fast, fast_end - fast) << "\", exact \""
                              << std::string(exact, exact_end - exact) << "\"";
            }
        }
    }

    // `value` and its neighbours up to `steps` representable doubles away.
    void check_around(double value, int steps) {
        double below = value;
        double above = value;
        check(value);
        for (int i = 0; i < steps; ++i) {
            below = std::nextafter(below, -INFINITY);
            above = std::nextafter(above, INFINITY);
            check(below);
            check(above);
        }
    }

    long failures() const { return failures_; }

   private:
    long failures_ = 0;
};

double with_random_sign(double v, std::mt19937_64& random) { return (random() & 1) != 0 ? -v : v; }

TEST(FastPath, AgreesOnRandomBitPatterns) {
    // Most patterns lie outside the fast range and take the exact path
    // anyway (at several microseconds each): fewer of them.
    std::mt19937_64 random(1);
    Comparison comparison;
    for (long i = sample_count(10000); i > 0; --i) comparison.check(std::bit_cast<double>(random()));
    EXPECT_EQ(comparison.failures(), 0);
}

TEST(FastPath, AgreesOnRandomMantissasAcrossTheFastRangeAndBeyond) {
    // Binary magnitudes 2^-60 to 2^75: the whole fast range (2^-49 to 2^64)
    // and its edges on both sides.
    std::mt19937_64 random(2);
    std::uniform_int_distribution<int> log2(-60, 75);
    Comparison comparison;
    for (long i = sample_count(600000); i > 0; --i) {
        const std::uint64_t fraction = random() >> 12;
        const auto biased = static_cast<std::uint64_t>(log2(random) + 1023);
        comparison.check(with_random_sign(std::bit_cast<double>(biased << 52 | fraction), random));
    }
    EXPECT_EQ(comparison.failures(), 0);
}

TEST(FastPath, AgreesOnLogUniformValues) {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> magnitude(-8.0, 8.0);
    Comparison comparison;
    for (long i = sample_count(600000); i > 0; --i) {
        comparison.check(with_random_sign(std::pow(10.0, magnitude(random)), random));
    }
    EXPECT_EQ(comparison.failures(), 0);
}

TEST(FastPath, AgreesOnShortDyadicFractions) {
    // k / 2^n with few bits in k: short exact expansions ending in 5, so ties
    // at the places shown (1/64 = 0.015625).
    std::mt19937_64 random(4);
    std::uniform_int_distribution<int> bit_count(1, 53);
    std::uniform_int_distribution<int> scale(-12, 64);
    Comparison comparison;
    for (long i = sample_count(400000); i > 0; --i) {
        const int bits = bit_count(random);
        const std::uint64_t k = (random() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
        comparison.check(with_random_sign(std::ldexp(static_cast<double>(k), -scale(random)), random));
    }
    EXPECT_EQ(comparison.failures(), 0);
}

TEST(FastPath, AgreesOnShortDecimalsAndTheirNeighbours) {
    // The doubles nearest k * 10^-d and a few on either side: just below,
    // at and above ties at the places shown (2.675, 0.123455, 9.9999995).
    std::mt19937_64 random(5);
    std::uniform_int_distribution<int> digit_count(1, 17);
    std::uniform_int_distribution<int> places(0, 18);
    std::uniform_int_distribution<int> step(0, 4);
    Comparison comparison;
    for (long i = sample_count(100000); i > 0; --i) {
        const auto limit = static_cast<std::uint64_t>(std::pow(10.0, digit_count(random)));
        const auto k = static_cast<double>(random() % limit);
        comparison.check_around(with_random_sign(k / std::pow(10.0, places(random)), random), step(random));
    }
    EXPECT_EQ(comparison.failures(), 0);
}

TEST(FastPath, AgreesOnTiesOfTheEighteenthDigit) {
    // k / 2^n with k odd is k * 5^n / 10^n: its expansion has exactly as many
    // significant digits as k * 5^n, the last one a 5. With 18 the first
    // rounding meets an exact tie; with 17 or 19 the 5 falls just beside it.
    // Their neighbours a unit in the last place away are not ties.
    std::mt19937_64 random(6);
    std::uniform_int_distribution<int> length(17, 19);
    std::uniform_int_distribution<int> scale(2, 30);
    Comparison comparison;
    long left = sample_count(300000);
    while (left > 0) {
        const int n = scale(random);
        const double low = std::pow(10.0, length(random) - 1) / std::pow(5.0, n);
        if (low * 10 >= 0x1p53 || low < 1) continue;
        // k odd in [low, 10 * low): k * 5^n has the chosen length.
        const auto span = static_cast<std::uint64_t>(low * 9);
        const std::uint64_t k = (static_cast<std::uint64_t>(low) + 1 + random() % span) | 1;
        comparison.check_around(with_random_sign(std::ldexp(static_cast<double>(k), -n), random), 1);
        left -= 3;
    }
    EXPECT_EQ(comparison.failures(), 0);
}

TEST(FastPath, AgreesAroundPowersOfTenAndTwo) {
    // Where the estimate of the decimal exponent is one short, where the
    // 17 digits carry into a new leading digit (99999999999999999|5), and at
    // the binary edges of the fast range.
    Comparison comparison;
    const int steps = static_cast<int>(std::min(sample_count(300), 300L));
    for (int p = -20; p <= 22; ++p) {
        comparison.check_around(p < 0 ? 1 / std::pow(10.0, -p) : std::pow(10.0, p), steps);
        comparison.check_around(-std::pow(10.0, p), steps);
    }
    for (int b = -70; b <= 80; ++b) {
        comparison.check_around(std::ldexp(1.0, b), steps);
        comparison.check_around(std::ldexp(-1.0, b), steps);
    }
    EXPECT_EQ(comparison.failures(), 0);
}

TEST(FastPath, AgreesForAnyDecimalsAndWidth) {
    // The writers take any decimals (cut to 0..60) and width, not only the
    // conversions in use.
    std::mt19937_64 random(8);
    std::uniform_real_distribution<double> magnitude(-16.0, 20.0);
    std::uniform_int_distribution<int> decimals(-2, 62);
    std::uniform_int_distribution<int> width(-2, 90);
    long failures = 0;
    for (long i = sample_count(100000); i > 0; --i) {
        const double v = with_random_sign(std::pow(10.0, magnitude(random)), random);
        const int d = decimals(random);
        // Now and then a width past MAX_NUMBER_TEXT, which both cut to it.
        const int w = random() % 8 == 0 ? 350 + static_cast<int>(random() % 100) : width(random);
        char fast[MAX_NUMBER_TEXT];
        char exact[MAX_NUMBER_TEXT];
        const bool exponent = (random() & 1) != 0;
        char* fast_end = exponent ? write_exponent(fast, v, d, w) : write_fixed(fast, v, d, w);
        char* exact_end =
            exponent ? detail::write_exponent_exact(exact, v, d, w) : detail::write_fixed_exact(exact, v, d, w);
        const std::string fast_text(fast, fast_end - fast);
        const std::string exact_text(exact, exact_end - exact);
        if (fast_text != exact_text && ++failures <= 10) {
            ADD_FAILURE() << std::hexfloat << v << (exponent ? " exponent" : " fixed") << " decimals " << d << " width "
                          << w << ": fast \"" << fast_text << "\", exact \"" << exact_text << "\"";
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace morvanti
