// The near searches of the report against their plain loops, in memory.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_target.h"
#include "fuzz/near_search_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    morvanti::fuzz::trap_on_fault(morvanti::fuzz::check_near_searches(bytes, size));
    return 0;
}
