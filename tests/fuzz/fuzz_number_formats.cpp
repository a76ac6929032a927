// The fast number writers against the exact expansion and the plain rules.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_target.h"
#include "fuzz/number_format_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    morvanti::fuzz::silence_standard_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    morvanti::fuzz::trap_on_fault(morvanti::fuzz::check_number_formats(bytes, size));
    return 0;
}
