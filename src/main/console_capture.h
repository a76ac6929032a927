#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace morvanti {

// Keeps the console of the shared code (the messages of the reader, the
// coding and the statistics) off standard output while it lives, and hands
// what they printed to the caller: for the report program and the R package,
// which say those messages their own way.
class ConsoleCapture {
   public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // What was printed so far; the console goes back to standard output.
    std::string release();

   private:
    std::FILE* stream_ = nullptr;
    char* text_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace morvanti
