#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace morvanti {

// The one buffered writer of the program: every output file and standard
// output go through it. A failed write is remembered, never ignored, so the
// caller can tell a whole file from a cut one when it closes it.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates or replaces the named file; false when it cannot be created.
    bool create(const std::string& path);
    // Writes into a stream the writer does not own (standard output).
    void attach(std::FILE* stream);

    void put(std::string_view text);
    void put(char c);
    // "%d" with a minimum width ("%3d", "%7d").
    void put_int(long long value, int width = 0);
    // "%s" with a minimum width ("%6s", "%20s"): right-aligned with blanks.
    void put_text(std::string_view text, int width);
    // Double conversions, by the project's own number formats.
    void put_fixed(double value, int decimals, int width = 0);
    void put_exponent(double value, int decimals, int width = 0);

    // Hands the buffer to the stream; false once any write has failed.
    bool flush();
    // Flushes and closes; false when anything written was lost.
    bool close();
    bool failed() const { return failed_; }
    const std::string& path() const { return path_; }

private:
    void reserve(std::size_t n);

    std::FILE* stream_ = nullptr;
    bool owned_ = false;
    bool failed_ = false;
    std::string path_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace morvanti
