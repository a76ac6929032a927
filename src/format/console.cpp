/*
 * Shares one LineOutput among all callers of console(); redirect_console swaps the stream inside
 * it, so references already held follow the change.
 */
#include "format/console.h"

#include <cstring>

namespace morvanti {

// With no buffer of its own every text reaches put_beyond_room.
LineOutput::LineOutput(std::FILE* stream) {
    unbuffered_ = true;
    redirect(stream);
}

void LineOutput::redirect(std::FILE* stream) { attach(stream); }

void LineOutput::put_beyond_room(std::string_view text) {
    std::FILE* stream = this->stream();
    // Without a stream the text is dropped, and no failure is marked.
    if (stream == nullptr) return;
    if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) mark_failed();
    // Text without a line feed is not flushed here and may wait in the stream's buffer.
    if (std::memchr(text.data(), '\n', text.size()) != nullptr && std::fflush(stream) != 0) mark_failed();
}

namespace {

LineOutput& line_console() {
    static LineOutput out(stdout);
    return out;
}

}  // namespace

OutputFile& console() { return line_console(); }

void redirect_console(std::FILE* stream) { line_console().redirect(stream); }

}  // namespace morvanti
