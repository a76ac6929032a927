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

   protected:
    void put_beyond_room(std::string_view text) override;
};

// Standard output, written line by line.
OutputFile& console();

}  // namespace morvanti
