#pragma once

#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// The loci: the statistics table and a chart of the allele frequencies of
// each locus with their upper limits.
void put_loci_section(const ReportContents& contents, TextBuffer& out);

}  // namespace morvanti
