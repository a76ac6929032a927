/*
 * Gathers text in a buffer and passes it to a C stream in large blocks. The inherited put calls
 * fill the buffer, and make_room empties it into the stream when a text no longer fits. A failed
 * write stays in failed_ until start clears it for the next stream, so flush and close also report
 * earlier losses.
 */
#include "format/output_file.h"

#include <sys/stat.h>

namespace morvanti {
namespace {

constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 20;

}  // namespace

// The result is dropped here, so a caller that must know of a loss calls close() first.
OutputFile::~OutputFile() {
    if (owned_) {
        close();
    } else {
        flush();
    }
}

void OutputFile::start(std::FILE* stream, bool owned) {
    stream_ = stream;
    owned_ = owned && stream != nullptr;
    failed_ = false;
    used_ = 0;
    if (!unbuffered_ && buffer_.size() < BUFFER_SIZE) buffer_.resize(BUFFER_SIZE);
}

bool OutputFile::create(const std::string& path) { return open_file(path, "w"); }

bool OutputFile::create_new(const std::string& path) { return open_file(path, "wx"); }

bool OutputFile::open_file(const std::string& path, const char* mode) {
    close();  // a file held from before is finished, not leaked
    path_ = path;
    // The buffer is had before the file is made, so a run out of memory
    // leaves no empty file behind.
    if (!unbuffered_ && buffer_.size() < BUFFER_SIZE) buffer_.resize(BUFFER_SIZE);
    start(std::fopen(path.c_str(), mode), true);
    return stream_ != nullptr;
}

void OutputFile::attach(std::FILE* stream) {
    close();
    start(stream, false);
}

// After the flush used_ is 0, so the buffer grows only for a text longer than all of it.
void OutputFile::make_room(std::size_t n) {
    flush();
    if (buffer_.size() < n) buffer_.resize(n);
}

void OutputFile::put_long(std::string_view text) {
    if (text.size() < buffer_.size() / 4) {
        put(text);
        return;
    }
    // Buffered text goes out first to keep the order; with a buffer of 1 MiB, texts from 262144
    // bytes up come this way.
    flush();
    if (stream_ != nullptr && std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) failed_ = true;
}

bool OutputFile::flush() {
    if (used_ > 0 && stream_ != nullptr) {
        if (std::fwrite(buffer_.data(), 1, used_, stream_) != used_) failed_ = true;
    }
    used_ = 0;
    if (stream_ != nullptr && std::fflush(stream_) != 0) failed_ = true;
    return !failed_;
}

int OutputFile::regular_file_descriptor() {
    if (stream_ == nullptr || !flush()) return -1;
    const int descriptor = fileno(stream_);
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return descriptor;
}

bool OutputFile::close() {
    if (stream_ == nullptr) return !failed_;
    flush();
    if (owned_ && std::fclose(stream_) != 0) failed_ = true;
    stream_ = nullptr;
    owned_ = false;
    return !failed_;
}

}  // namespace morvanti
