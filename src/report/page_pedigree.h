#pragma once

#include "format/text_buffer.h"
#include "report/pedigree_graph.h"
#include "report/report_contents.h"

namespace morvanti {

// The pedigree: one drawing per kin group, each in a box that scrolls both
// ways, so that the drawing keeps its natural size and its labels stay legible.
void put_pedigree_section(const ReportContents& contents, const PedigreeGraph& pedigree, TextBuffer& out);

}  // namespace morvanti
