#pragma once

#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// The page's section of accessions: every clone of the collection, in file
// order, with the columns of accessions.tsv (accession_rows), a clone shown
// by its name as read, the mark of an incomplete clone after it, and its
// number. Every row is shown; the page's script sorts and filters the table.
void put_accessions_section(const ReportContents& contents, TextBuffer& out);

}  // namespace morvanti
