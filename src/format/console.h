#pragma once

#include <cstdio>
#include <string_view>

#include "format/output_file.h"

namespace morvanti {

// A writer that keeps nothing back: every text goes on to the stream at once,
// and the stream is flushed at each line end, so a terminal or a pipe gets
// every line when it is printed. A failed write is remembered as by any
// OutputFile.
class LineOutput final : public OutputFile {
   public:
    explicit LineOutput(std::FILE* stream);
    // Goes on with another stream, still line by line.
    void redirect(std::FILE* stream);

   protected:
    void put_beyond_room(std::string_view text) override;
};

// Standard output, written line by line.
OutputFile& console();

// Sends what the shared code prints on standard output to another stream
// (stdout to send it back): for a program that keeps standard output for
// itself and shows those messages elsewhere.
void redirect_console(std::FILE* stream);

}  // namespace morvanti
