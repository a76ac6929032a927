#pragma once

#include <cstdio>
#include <string>

namespace morvanti::fuzz {

// Ends a fuzz run on a fault the checks found: prints what differs and traps,
// so that the fuzzer keeps the input.
inline void trap_on_fault(const std::string& fault) {
    if (fault.empty()) return;
    std::fwrite(fault.data(), 1, fault.size(), stderr);
    std::fputc('\n', stderr);
    __builtin_trap();
}

// The progress messages of the program would drown the fuzzer's report.
inline void silence_standard_output() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) __builtin_trap();
}

}  // namespace morvanti::fuzz
