// Runs the whole program on arbitrary bytes as the data file, in a private
// temporary directory, so that every output file is written as in a real run.
// The directory is emptied after every input and removed when the fuzzer
// ends; after a crash it stays, with the files of the input that crashed.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "fuzz/fuzz_target.h"
#include "main/run.h"

namespace {

char private_dir[] = "/tmp/morvanti-fuzz-XXXXXX";

void remove_private_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(private_dir, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (mkdtemp(private_dir) == nullptr || chdir(private_dir) != 0) {
        std::perror("fuzz_run: private directory");
        std::abort();
    }
    std::atexit(remove_private_dir);
    morvanti::fuzz::silence_standard_output();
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
    // The five output files have names made from the data file's name.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(".", ignored))
        std::filesystem::remove(entry.path(), ignored);
    return 0;
}
