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
// that reads completely without scripts, at any width from a phone's up. Its
// style sheet and its one small script (sorting and filtering the tables) are
// src/report/assets/page.css and page.js, embedded by the build. Sections,
// each written by its own page_*.cpp: summary, accessions, assignments, recorded
// pedigrees, input checks, loci, identity, parentage and the pedigree drawing.
void write_report_page(const ReportContents& contents, const PedigreeGraph& pedigree, TextBuffer& page);

// The files the page step writes into the output folder.
inline constexpr const char* PAGE_FILES[] = {"index.html", "pedigree.dot", "pedigree.svg"};

// The texts of the three files, in the order of PAGE_FILES.
using PageTexts = std::array<std::string, std::size(PAGE_FILES)>;
PageTexts render_page_files(const ReportContents& contents);

}  // namespace morvanti
