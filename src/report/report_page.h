#pragma once

#include <array>
#include <iterator>
#include <string>

#include "format/text_buffer.h"
#include "report/pedigree_graph.h"
#include "report/report_contents.h"

namespace morvanti {

// Rows a long list shows on the page, the strongest first; the count of the
// rest and the name of the table that holds all of them follow it.
inline constexpr int PAGE_LIST_ROWS = 300;

// The report page, index.html: one self-contained HTML document (inline CSS
// and SVG, no external font, script, image or request; a print style sheet)
// that reads completely without scripts. Its one small inline script adds
// sorting and filtering to the tables. Sections: summary, input checks, loci
// (statistics table and a chart of the allele frequencies per locus),
// identity, parentage and the pedigree drawing.
void write_report_page(const ReportContents& contents, const PedigreeGraph& pedigree, TextBuffer& page);

// The files the page step writes into the output folder.
inline constexpr const char* PAGE_FILES[] = {"index.html", "pedigree.dot", "pedigree.svg"};

// The texts of the three files, in the order of PAGE_FILES.
using PageTexts = std::array<std::string, std::size(PAGE_FILES)>;
PageTexts render_page_files(const ReportContents& contents);

}  // namespace morvanti
