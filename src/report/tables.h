#pragma once

#include <string>
#include <string_view>

#include "format/text_buffer.h"
#include "report/assignment_confidence.h"
#include "report/report_contents.h"

namespace morvanti {

// The tab-separated tables of a report: one header row of lower-case column
// names, one row an item, fixed number forms (format/table_number.h). Names
// are written as read, without their line end, with every other tab, carriage
// return or line feed replaced by a blank; a clone's name is the one of its
// line, without the '*' of an incomplete clone.
void write_loci_table(const ReportContents& contents, TextBuffer& out);
void write_alleles_table(const ReportContents& contents, TextBuffer& out);
void write_pairs_table(const ReportContents& contents, TextBuffer& out);
void write_groups_table(const ReportContents& contents, TextBuffer& out);
void write_duos_table(const ReportContents& contents, TextBuffer& out);
void write_trios_table(const ReportContents& contents, TextBuffer& out);
void write_checks_table(const ReportContents& contents, TextBuffer& out);
// One row per list (pairs, duos, trios) and kind (exact; near: at most K
// failing): listed, expected by chance, and the permutation null.
void write_chance_table(const ReportContents& contents, TextBuffer& out);
// One row per clone of the folded collection (synonym groups once), in file
// order: its most likely parent pair and single parent, with lod, delta,
// failing loci and confidence.
void write_assignments_table(const ReportContents& contents, TextBuffer& out);
// The critical deltas of the simulated assignments.
void write_simulation_table(const ReportContents& contents, TextBuffer& out);

// One row per claim of the pedigree file, in file order (a header only
// without one).
void write_claims_table(const ReportContents& contents, TextBuffer& out);

// One row per clone of the collection, synonyms included, in file order: its
// group, the parents shown for it (accession_rows), the clones it is shown
// as a parent of, and the verdicts of the claims about it.
void write_accessions_table(const ReportContents& contents, TextBuffer& out);

// A table file and its writer, in the order they are written.
struct TableFile {
    const char* name;
    void (*write)(const ReportContents&, TextBuffer&);
};
inline constexpr TableFile TABLE_FILES[] = {
    {"loci.tsv", write_loci_table},     {"alleles.tsv", write_alleles_table}, {"pairs.tsv", write_pairs_table},
    {"groups.tsv", write_groups_table}, {"duos.tsv", write_duos_table},       {"trios.tsv", write_trios_table},
    {"checks.tsv", write_checks_table}, {"chance.tsv", write_chance_table},
    {"assignments.tsv", write_assignments_table}, {"simulation.tsv", write_simulation_table},
    {"claims.tsv", write_claims_table},         {"accessions.tsv", write_accessions_table},
};

// A name made fit for one cell.
std::string cell_text(const std::string& name);

}  // namespace morvanti
