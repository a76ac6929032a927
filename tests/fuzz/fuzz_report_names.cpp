// The tables and the report page written from hostile names, in memory.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_target.h"
#include "fuzz/report_names_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    morvanti::fuzz::trap_on_fault(morvanti::fuzz::check_report_names(bytes, size));
    return 0;
}
