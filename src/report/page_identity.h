#pragma once

#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// Identity: the synonym groups and the identical and near-identical pairs,
// the pairs beside the number that chance alone gives.
void put_identity_section(const ReportContents& contents, TextBuffer& out);

}  // namespace morvanti
