#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "data/genotype_data.h"
#include "data/locus_mask.h"
#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// What every section of the report page writes with: the run, its data (an
// empty data set when no file was read) and the page's text.
struct Page {
    const ReportContents& contents;
    const GenotypeData& data;
    TextBuffer& out;
};

Page page_of(const ReportContents& contents, TextBuffer& out);

// How many rows of a list of `all` the page shows (PAGE_LIST_ROWS at most).
std::size_t shown_rows(std::size_t all);

// Text of the data file, escaped.
void put_text(Page& page, std::string_view raw);

// A clone's name as read, with the incomplete mark after it where it applies.
void put_clone_label(Page& page, int position);

// A clone by its label and number, in a box of bounded width that a long name
// wraps in; its position in the file shows on hover.
void put_clone(Page& page, int position);

// The other names of a clone that stands for its synonym group (group -1 for
// none): " = Name 2 = Name 3".
void put_group_names(Page& page, int position, int group);

void put_locus_name(Page& page, int locus);

// The loci of a mask by name, comma-separated; "none" for none.
void put_locus_list(Page& page, LocusMask mask);

// "1 locus", "2 loci".
void put_loci(Page& page, int count);

// A table in its own box that scrolls sideways on a narrow screen, the first
// column kept in view; close_table ends the body, the table and the box.
void open_table(Page& page, std::string_view classes);
void close_table(Page& page);

// The header row and the opening of the body; the columns named in `numeric`
// are right-aligned.
void put_table_head(Page& page, std::initializer_list<std::string_view> names,
                    std::initializer_list<std::string_view> numeric = {});

void put_cell(Page& page, std::string_view content, bool numeric = false);
void put_number_cell(Page& page, const std::string& content);

// The opening cells of a pair or duo row: both clones, the loci compared and
// those listed (differing or failing).
void put_two_clone_cells(Page& page, std::string_view row_class, int first, int second, LocusMask compared,
                         LocusMask listed, int first_group = -1, int second_group = -1);

// The sentence after a list cut short.
void put_rest(Page& page, std::size_t shown, std::size_t all, std::string_view items, std::string_view table);

}  // namespace morvanti
