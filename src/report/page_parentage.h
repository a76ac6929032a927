#pragma once

#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// Parentage: the trios, the near-miss trios and the duos, each list beside
// the number that chance alone gives, every row with its fdr.
void put_parentage_section(const ReportContents& contents, TextBuffer& out);

}  // namespace morvanti
