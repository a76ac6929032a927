#include "report/html_escape.h"

#include <cstddef>

namespace morvanti {
namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";     // U+2026

// Length of the well-formed UTF-8 sequence that starts at `at`, 0 when the
// bytes there are not one (overlong forms, surrogates and code points past
// U+10FFFF included).
std::size_t utf8_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    // The C1 controls U+0080 to U+009F are not shown either.
    if (lead == 0xC2 && byte(at + 1) <= 0x9F) return 0;
    return length;
}

// Appends the escaped form of at most `max_characters` characters of `text`
// (all of them when negative); true when the whole text fitted.
bool append_escaped(std::string& out, std::string_view text, int max_characters) {
    int characters = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (max_characters >= 0 && characters == max_characters) return false;
        ++characters;
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                case '\'':
                    out += "&#39;";
                    break;
                default:
                    if (c == '\t' || c == '\n' || c == '\r') {  // control picture U+2400 + c
                        out += '\xE2';
                        out += '\x90';
                        out += static_cast<char>(0x80 + c);
                    } else if (c < 0x20) {  // no character of XML 1.0
                        out += REPLACEMENT;
                    } else if (c == 0x7F) {
                        out += "\xE2\x90\xA1";  // U+2421
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++at;
            continue;
        }
        const std::size_t length = utf8_length(text, at);
        if (length == 0) {
            out += REPLACEMENT;
            ++at;
        } else if (length == 3 && text.substr(at, 2) == "\xEF\xBF" &&
                   static_cast<unsigned char>(text[at + 2]) >= 0xBE) {
            out += REPLACEMENT;  // U+FFFE and U+FFFF are no characters of XML 1.0
            at += length;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return true;
}

}  // namespace

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, -1);
    return out;
}

std::string html_escape_cut(std::string_view text, int max_characters) {
    std::string out;
    if (!append_escaped(out, text, max_characters < 0 ? 0 : max_characters)) out += ELLIPSIS;
    return out;
}

}  // namespace morvanti
