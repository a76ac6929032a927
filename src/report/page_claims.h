#pragma once

#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// The recorded pedigrees (only with a pedigree file): each claim with its
// verdict, the excluded ones and those with a better pair first.
void put_claims_section(const ReportContents& contents, TextBuffer& out);

}  // namespace morvanti
