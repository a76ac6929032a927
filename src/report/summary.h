#pragma once

#include <string>

#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// The short account of a run on standard output: clones and loci read, the
// count of every list with the number expected by chance, and the input
// checks (the first few in full), then where the tables went.
void write_summary(const ReportContents& contents, const std::string& folder, TextBuffer& out);

}  // namespace morvanti
