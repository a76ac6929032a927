#pragma once

#include <atomic>
#include <stdexcept>

namespace morvanti {

// A request from another thread that a run of units stop before its next
// unit: the R package sets it when the user interrupts a call, and clears it
// before the next. The programs never set it.
inline std::atomic<bool> stop_requested{false};

struct StopRequested : std::runtime_error {
    StopRequested() : std::runtime_error("stopped on request") {}
};

inline void throw_if_stop_requested() {
    if (stop_requested.load(std::memory_order_relaxed)) throw StopRequested();
}

}  // namespace morvanti
