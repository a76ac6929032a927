#include "format/output_file.h"

#include <cstring>

#include "format/number_format.h"

namespace morvanti {
namespace {

constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 20;

}  // namespace

OutputFile::~OutputFile() {
    if (owned_) {
        close();
    } else {
        flush();
    }
}

bool OutputFile::create(const std::string& path) {
    path_ = path;
    stream_ = std::fopen(path.c_str(), "w");
    owned_ = stream_ != nullptr;
    failed_ = false;
    used_ = 0;
    buffer_.resize(BUFFER_SIZE);
    return stream_ != nullptr;
}

void OutputFile::attach(std::FILE* stream) {
    stream_ = stream;
    owned_ = false;
    failed_ = false;
    used_ = 0;
    buffer_.resize(BUFFER_SIZE);
}

void OutputFile::reserve(std::size_t n) {
    if (buffer_.size() - used_ < n) {
        flush();
        if (buffer_.size() < n) buffer_.resize(n);
    }
}

void OutputFile::put(std::string_view text) {
    if (text.size() > buffer_.size() - used_) {
        flush();
        if (text.size() >= buffer_.size()) {
            if (stream_ != nullptr && std::fwrite(text.data(), 1, text.size(), stream_) != text.size())
                failed_ = true;
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
}

void OutputFile::put(char c) {
    reserve(1);
    buffer_[used_++] = c;
}

void OutputFile::put_int(long long value, int width) {
    char digits[24];
    int n = 0;
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    reserve(static_cast<std::size_t>(n + (width > n ? width - n : 0)));
    for (int pad = width - n; pad > 0; --pad) buffer_[used_++] = ' ';
    while (n > 0) buffer_[used_++] = digits[--n];
}

void OutputFile::put_text(std::string_view text, int width) {
    for (int pad = width - static_cast<int>(text.size()); pad > 0; --pad) put(' ');
    put(text);
}

void OutputFile::put_fixed(double value, int decimals, int width) {
    reserve(MAX_NUMBER_TEXT);
    char* start = buffer_.data() + used_;
    used_ += static_cast<std::size_t>(write_fixed(start, value, decimals, width) - start);
}

void OutputFile::put_exponent(double value, int decimals, int width) {
    reserve(MAX_NUMBER_TEXT);
    char* start = buffer_.data() + used_;
    used_ += static_cast<std::size_t>(write_exponent(start, value, decimals, width) - start);
}

bool OutputFile::flush() {
    if (used_ > 0 && stream_ != nullptr) {
        if (std::fwrite(buffer_.data(), 1, used_, stream_) != used_) failed_ = true;
    }
    used_ = 0;
    if (stream_ != nullptr && std::fflush(stream_) != 0) failed_ = true;
    return !failed_;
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
