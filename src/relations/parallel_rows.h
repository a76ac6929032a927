#pragma once

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace morvanti {

// Runs body(row) for every row below `count`, the rows striped over up to
// `threads` threads (the caller's among them). A thread that cannot be started
// leaves its stripe to the caller. The first exception of any row is thrown
// again once all threads have ended.
template <typename Body>
void parallel_rows(int count, int threads, const Body& body) {
    threads = std::clamp(threads, 1, std::max(count, 1));
    std::mutex mutex;
    std::exception_ptr failure;
    const auto stripe = [&](int first) {
        try {
            for (int row = first; row < count; row += threads) body(row);
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    std::vector<int> left;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(stripe, t);
        } catch (const std::system_error&) {
            left.push_back(t);
        }
    }
    stripe(0);
    for (const int t : left) stripe(t);
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace morvanti
