#pragma once

#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// The input checks: what the data file holds that may not be what was meant.
void put_checks_section(const ReportContents& contents, TextBuffer& out);

}  // namespace morvanti
