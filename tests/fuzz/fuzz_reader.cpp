// The data file reader and the allele coding, in memory, against a plain reading.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_target.h"
#include "fuzz/reader_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    morvanti::fuzz::silence_standard_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    morvanti::fuzz::trap_on_fault(morvanti::fuzz::check_reader(bytes, size));
    return 0;
}
