#pragma once

#include <cstdio>
#include <string>

#include "format/text_buffer.h"

namespace morvanti {

// The one buffered writer of the program: every output file and standard
// output go through it. A failed write is remembered, never ignored, so the
// caller can tell a whole file from a cut one when it closes it.
class OutputFile : public TextBuffer {
   public:
    OutputFile() = default;
    ~OutputFile() override;

    // Creates or replaces the named file; false when it cannot be created. A
    // file held from before is closed first.
    bool create(const std::string& path);
    // Creates the named file only when nothing stands under its name, a link
    // included; false otherwise.
    bool create_new(const std::string& path);
    // Writes into a stream the writer does not own (standard output); a file
    // held from before is closed first.
    void attach(std::FILE* stream);

    // Writes a long text, such as a whole buffer made elsewhere, without
    // copying it into this one first.
    void put_long(std::string_view text);

    // Hands the buffer to the stream; false once any write has failed.
    bool flush();
    // Flushes and closes; false when anything written was lost.
    bool close();
    bool failed() const { return failed_; }
    // For writes at known offsets made beside this writer: flushes and gives
    // the descriptor of the regular file it holds, or -1 for anything else
    // (standard output, a device, a pipe). A failed write made that way is
    // reported with note_failed_write(), so that close() tells it.
    int regular_file_descriptor();
    void note_failed_write() { failed_ = true; }
    const std::string& path() const { return path_; }

   protected:
    void make_room(std::size_t n) override;
    std::FILE* stream() const { return stream_; }
    void mark_failed() { failed_ = true; }
    // A writer that passes every text straight on takes no buffer when it
    // is given a stream.
    bool unbuffered_ = false;

   private:
    void start(std::FILE* stream, bool owned);
    bool open_file(const std::string& path, const char* mode);

    std::FILE* stream_ = nullptr;
    bool owned_ = false;
    bool failed_ = false;
    std::string path_;
};

}  // namespace morvanti
