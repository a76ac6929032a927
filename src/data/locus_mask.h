#pragma once

#include <cstdint>

#include "data/genotype_data.h"

namespace morvanti {

// A set of loci of one data set: bit k stands for locus k.
using LocusMask = std::uint64_t;
static_assert(MAX_LOCI <= 64, "a locus mask holds one bit per locus");

// The builds carry no host-specific instruction set, so a count of bits is a
// library call. On x86-64 the loops that count the loci of many masks are
// also compiled for the processor's population count instruction, and
// counts_bits_in_hardware() tells at run time which of the two to take. It is
// chosen by a plain test, not by an indirect function the loader resolves,
// which would run before ThreadSanitizer's runtime is up.
#if defined(__x86_64__) && defined(__GNUC__)
#define MORVANTI_HARDWARE_BIT_COUNT 1
#define MORVANTI_WITH_BIT_COUNT __attribute__((target("popcnt")))
#else
#define MORVANTI_HARDWARE_BIT_COUNT 0
#define MORVANTI_WITH_BIT_COUNT
#endif

inline bool counts_bits_in_hardware() {
#if MORVANTI_HARDWARE_BIT_COUNT
    static const bool has = __builtin_cpu_supports("popcnt");
    return has;
#else
    return false;
#endif
}

}  // namespace morvanti
