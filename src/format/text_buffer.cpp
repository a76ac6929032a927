/*
 * Turns numbers and text into characters at the end of buffer_, where used_ marks the next free
 * place. Text that does not fit goes through put() to put_beyond_room, which calls the virtual
 * make_room. A plain buffer then grows, while a derived writer can empty its buffer instead.
 */
#include "format/text_buffer.h"

#include <algorithm>
#include <cstring>

#include "format/number_format.h"

namespace morvanti {

void TextBuffer::make_room(std::size_t n) { buffer_.resize(std::max(2 * buffer_.size(), used_ + n + 4096)); }

void TextBuffer::put_beyond_room(std::string_view text) {
    // This may move the storage or reset used_, so both are read only after it.
    make_room(text.size());
    std::memcpy(buffer_.data() + used_, text.data(), text.size());
    used_ += text.size();
}

// The conversions write straight into the buffer when it has room, and
// otherwise hand a text made aside to put().
void TextBuffer::put_int(long long value, int width) {
    char digits[24];
    int n = 0;
    // Negating as unsigned also works for the smallest long long, whose magnitude no long long can
    // hold.
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Digits come out last first: -42 in width 5 gives "24-", n = 3 and pad = 2, and is then
    // copied backwards. Zero still gives one digit.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    const int pad = width > n ? width - n : 0;
    if (room() < static_cast<std::size_t>(n + pad)) {
        for (int i = 0; i < pad; ++i) put(' ');
        char text[sizeof digits];
        for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
        put(std::string_view(text, text + n));
        return;
    }
    for (int i = 0; i < pad; ++i) buffer_[used_++] = ' ';
    while (n > 0) buffer_[used_++] = digits[--n];
}

void TextBuffer::put_text(std::string_view text, int width) {
    for (int pad = width - static_cast<int>(text.size()); pad > 0; --pad) put(' ');
    put(text);
}

void TextBuffer::put_number(NumberWriter write, double value, int decimals, int width) {
    if (room() >= MAX_NUMBER_TEXT) {
        const char* end = write(buffer_.data() + used_, value, decimals, width);
        used_ = static_cast<std::size_t>(end - buffer_.data());
        return;
    }
    char aside[MAX_NUMBER_TEXT];
    const char* end = write(aside, value, decimals, width);
    put(std::string_view(aside, end));
}

void TextBuffer::put_fixed(double value, int decimals, int width) { put_number(write_fixed, value, decimals, width); }

void TextBuffer::put_exponent(double value, int decimals, int width) {
    put_number(write_exponent, value, decimals, width);
}

}  // namespace morvanti
