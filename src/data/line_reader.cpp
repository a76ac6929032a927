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
    for (;;) {
        if (begin_ == end_ && !fill()) break;
        any = true;
        const char* start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        const void* feed = std::memchr(start, '\n', available);
        const std::size_t take =
            feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - start) + 1 : available;
        line.append(start, take);
        begin_ += take;
        if (feed) break;
    }
    if (error_) return Result::error;
    if (!any) return Result::end;
    ++line_number_;
    const bool has_feed = !line.empty() && line.back() == '\n';
    if (const auto nul = line.find('\0'); nul != std::string::npos) {
        line.resize(nul);
    } else if (has_feed && line.size() >= 2 && line[line.size() - 2] == '\r') {
        line.erase(line.size() - 2, 1);
    }
    return Result::line;
}

}  // namespace morvanti
