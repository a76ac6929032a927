/*
 * Points the shared console at a memory stream and later back to standard output.
 */
#include "main/console_capture.h"

#include <cstdlib>

#include "data/data_reader.h"
#include "format/console.h"

namespace morvanti {

ConsoleCapture::ConsoleCapture() {
    // Text already waiting still belongs to the stream used before.
    console().flush();
    stream_ = ::open_memstream(&text_, &size_);
    if (stream_ != nullptr) redirect_console(stream_);
    set_reading_listed(false);
}

ConsoleCapture::~ConsoleCapture() { release(); }

std::string ConsoleCapture::release() {
    std::string printed;
    if (stream_ != nullptr) {
        console().flush();
        redirect_console(stdout);
        // Closing brings text_ and size_ up to date, so they are read only after it.
        std::fclose(stream_);
        stream_ = nullptr;
        if (text_ != nullptr) printed.assign(text_, size_);
        std::free(text_);
        text_ = nullptr;
    }
    set_reading_listed(true);
    return printed;
}

}  // namespace morvanti
