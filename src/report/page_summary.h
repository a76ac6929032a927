#pragma once

#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// The page's summary: the run's facts, the count of every list beside the
// number expected by chance, and the one explanation of the incomplete mark.
void put_summary_section(const ReportContents& contents, TextBuffer& out);

}  // namespace morvanti
