// Runs the whole program on arbitrary bytes as the data file, in a private
// temporary directory, so that every output file is written as in a real run.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "main/run.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char dir[] = "/tmp/morvanti-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
        std::perror("fuzz_run: private directory");
        std::abort();
    }
    // The progress messages would drown the fuzzer's own report.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::FILE* data = std::fopen("data.csv", "wb");
    if (data == nullptr) std::abort();
    std::fwrite(bytes, 1, size, data);
    std::fclose(data);
    char program[] = "morvanti";
    char data_name[] = "data.csv";
    char* argv[] = {program, data_name, nullptr};
    morvanti::run(2, argv);
    return 0;
}
