#pragma once

#include "format/output_file.h"

namespace morvanti {

// Standard output, through the program's buffered writer.
OutputFile& console();

// Ends the run at once with exit status -1, after the console is flushed.
[[noreturn]] void stop_run();

}  // namespace morvanti
