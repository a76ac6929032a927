/*
 * Hands out lines from a 65536-byte buffer, which fill() replaces only once begin_ has reached
 * end_; a long line is therefore gathered from several buffers. A read error is kept, and every
 * later read_line reports it again.
 */
#include "data/line_reader.h"

#include <cstring>

namespace morvanti {

LineReader::LineReader(std::FILE* file) : file_(file), buffer_(std::size_t{1} << 16) {}

bool LineReader::fill() {
    if (error_) return false;
    begin_ = 0;
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (end_ == 0 && std::ferror(file_)) error_ = true;
    return end_ > 0;
}

LineReader::Result LineReader::read_line(std::string& line) {
    line.clear();
    bool any = false;
    // After a NUL the rest of the line is passed over, not stored: a line of
    // NULs as long as the file costs no memory.
    bool cut = false;
    for (;;) {
        if (begin_ == end_ && !fill()) break;
        any = true;
        const char* start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const void* feed = std::memchr(start, '\n', available);
        const std::size_t take =
            feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - start) + 1 : available;
        if (!cut) {
            const void* nul = std::memchr(start, '\0', take);
            if (nul != nullptr) {
                line.append(start, static_cast<std::size_t>(static_cast<const char*>(nul) - start));
                cut = true;
            } else {
                line.append(start, take);
            }
        }
        begin_ += take;
        if (feed) break;
    }
    // An error wins over text already gathered: the part line is not counted. At a plain end of
    // file, a last line without a line feed is still given as a line.
    if (error_) return Result::error;
    if (!any) return Result::end;
    ++line_number_;
    // Tested on the gathered line, not on the buffer, since the two line end characters may come
    // from different fills.
    if (!cut && line.size() >= 2 && line.back() == '\n' && line[line.size() - 2] == '\r')
        line.erase(line.size() - 2, 1);
    return Result::line;
}

}  // namespace morvanti
