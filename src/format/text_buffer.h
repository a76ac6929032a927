#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace morvanti {

// Text being formatted: the conversions of the output files, appended to a
// buffer. An OutputFile is a TextBuffer that hands its text to a file.
class TextBuffer {
   public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    virtual ~TextBuffer() = default;

    void put(std::string_view text) {
        if (text.empty()) return;  // an empty text may have no storage at all
        if (room() < text.size()) return put_beyond_room(text);
        std::memcpy(buffer_.data() + used_, text.data(), text.size());
        used_ += text.size();
    }
    void put(char c) {
        if (room() == 0) return put_beyond_room(std::string_view(&c, 1));
        buffer_[used_++] = c;
    }
    // "%d" with a minimum width ("%3d", "%7d").
    void put_int(long long value, int width = 0);
    // "%s" with a minimum width ("%6s", "%20s"): right-aligned with blanks.
    void put_text(std::string_view text, int width);
    // Double conversions, by the project's own number formats.
    void put_fixed(double value, int decimals, int width = 0);
    void put_exponent(double value, int decimals, int width = 0);

    std::string_view text() const { return {buffer_.data(), used_}; }
    std::size_t size() const { return used_; }
    void clear() { used_ = 0; }

   protected:
    std::size_t room() const { return buffer_.size() - used_; }
    // Takes a text that does not fit in the room left: makes room for it and
    // appends it. A writer that hands its text on at once overrides this.
    virtual void put_beyond_room(std::string_view text);
    // Makes room for `n` more characters; a plain buffer grows.
    virtual void make_room(std::size_t n);

    std::vector<char> buffer_;
    std::size_t used_ = 0;

   private:
    using NumberWriter = char* (*)(char*, double, int, int);
    void put_number(NumberWriter write, double value, int decimals, int width);
};

}  // namespace morvanti
