// Nanoseconds per value of the double conversions: the exact big-integer path
// against the public writers (fast path with exact fallback), on values
// spread log-uniformly over the magnitudes the output files hold.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "format/exact_digits.h"
#include "format/number_format.h"

namespace {

using Writer = char* (*)(char*, double, int, int);

// Log-uniform magnitudes 10^low .. 10^high, either sign.
std::vector<double> sample(double low, double high) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> magnitude(low, high);
    std::vector<double> values(4096);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = std::pow(10.0, magnitude(random));
        values[i] = i % 4 == 3 ? -v : v;
    }
    return values;
}

// One value per iteration, so the time shown is the time per value.
void convert(benchmark::State& state, Writer writer, int decimals, int width, double low, double high) {
    const std::vector<double> values = sample(low, high);
    char text[morvanti::MAX_NUMBER_TEXT];
    std::size_t i = 0;
    for (auto _ : state) {
        char* end = writer(text, values[i], decimals, width);
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

using morvanti::write_exponent;
using morvanti::write_fixed;
using morvanti::detail::write_exponent_exact;
using morvanti::detail::write_fixed_exact;

// The likelihood file: "%5f" and "%6.2e", values about 1e-3 to 1e4.
BENCHMARK_CAPTURE(convert, likelihood_fixed_6_5_exact, write_fixed_exact, 6, 5, -3.0, 4.0);
BENCHMARK_CAPTURE(convert, likelihood_fixed_6_5_fast, write_fixed, 6, 5, -3.0, 4.0);
BENCHMARK_CAPTURE(convert, likelihood_exponent_2_6_exact, write_exponent_exact, 2, 6, -3.0, 4.0);
BENCHMARK_CAPTURE(convert, likelihood_exponent_2_6_fast, write_exponent, 2, 6, -3.0, 4.0);

// The statistics file: frequencies and indices, about 1e-4 to 1e3.
BENCHMARK_CAPTURE(convert, statistics_fixed_5_7_exact, write_fixed_exact, 5, 7, -4.0, 3.0);
BENCHMARK_CAPTURE(convert, statistics_fixed_5_7_fast, write_fixed, 5, 7, -4.0, 3.0);
BENCHMARK_CAPTURE(convert, statistics_fixed_6_0_exact, write_fixed_exact, 6, 0, -4.0, 3.0);
BENCHMARK_CAPTURE(convert, statistics_fixed_6_0_fast, write_fixed, 6, 0, -4.0, 3.0);
BENCHMARK_CAPTURE(convert, statistics_fixed_12_15_exact, write_fixed_exact, 12, 15, -4.0, 3.0);
BENCHMARK_CAPTURE(convert, statistics_fixed_12_15_fast, write_fixed, 12, 15, -4.0, 3.0);
BENCHMARK_CAPTURE(convert, statistics_exponent_6_0_exact, write_exponent_exact, 6, 0, -4.0, 3.0);
BENCHMARK_CAPTURE(convert, statistics_exponent_6_0_fast, write_exponent, 6, 0, -4.0, 3.0);

// Outside the fast range the writers fall back: the cost of the range check.
BENCHMARK_CAPTURE(convert, tiny_exponent_6_0_exact, write_exponent_exact, 6, 0, -30.0, -20.0);
BENCHMARK_CAPTURE(convert, tiny_exponent_6_0_fast, write_exponent, 6, 0, -30.0, -20.0);

}  // namespace

BENCHMARK_MAIN();
