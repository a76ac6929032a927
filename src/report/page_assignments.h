#pragma once

#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// The assignments: the clones with a parent pair or a single parent of strict
// or relaxed confidence, strict ones first, and the critical deltas.
void put_assignments_section(const ReportContents& contents, TextBuffer& out);

}  // namespace morvanti
