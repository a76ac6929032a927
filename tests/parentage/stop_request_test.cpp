/*
 * Drives parallel_for with the global flag stop_requested set during a run, before it, or not at
 * all, and checks by a count of executed units whether StopRequested cuts the run short.
 */
#include "parentage/stop_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>

#include "parentage/ordered_writer.h"

namespace morvanti {
namespace {

OrderedRunSettings threads(int count) {
    OrderedRunSettings settings;
    settings.threads = count;
    return settings;
}

// The flag outlives a test, so the destructor lowers it on every way out of the scope; otherwise
// later runs in the same process would stop too.
struct ClearStop {
    ~ClearStop() { stop_requested = false; }
};

TEST(StopRequest, StopsARunBetweenUnitsAndJoinsItsThreads) {
    const ClearStop clear;
    std::atomic<std::size_t> ran{0};
    const auto body = [&](std::size_t unit, int) {
        ++ran;
        // Up to three other units may be under way at this moment, so the final count varies and
        // only an upper bound is checked.
        if (unit == 20) stop_requested = true;
    };
    EXPECT_THROW(parallel_for<int>(100000, threads(4), [] { return 0; }, body), StopRequested);
    // Only the units that had started when the request came run to their end.
    EXPECT_LT(ran.load(), std::size_t{100000});
}

TEST(StopRequest, ARequestBeforeTheRunLeavesEveryUnitUnrun) {
    const ClearStop clear;
    stop_requested = true;
    std::size_t ran = 0;
    EXPECT_THROW(parallel_for<int>(10, threads(1), [] { return 0; }, [&](std::size_t, int) { ++ran; }),
                 StopRequested);
    EXPECT_EQ(ran, 0u);
}

TEST(StopRequest, ARunWithoutARequestRunsEveryUnit) {
    std::atomic<std::size_t> ran{0};
    parallel_for<int>(1000, threads(4), [] { return 0; }, [&](std::size_t, int) { ++ran; });
    EXPECT_EQ(ran.load(), 1000u);
}

}  // namespace
}  // namespace morvanti
