#pragma once

#include <string>
#include <vector>

#include "report/report_contents.h"

namespace morvanti {

// One row per clone of the collection (every clone, synonyms included, in
// file order): what the run found about it, for accessions.tsv and the page.

// A clone named in a row: its position in the data file (from 0), number and
// name as read (name_as_read). Position -1, number 0 and an empty name for
// none.
struct AccessionClone {
    int position = -1;
    int number = 0;
    std::string name;
    bool incomplete = false;

    bool named() const { return position >= 0; }
};

struct AccessionRow {
    AccessionClone clone;
    int group = -1;                 // its synonym group, from 0; -1 outside groups
    AccessionClone representative;  // the member that stands for its group; none outside groups
    // The parent pair assigned to its group (or to it) as offspring: both
    // the same clone for a selfing; none where no pair is assigned.
    AccessionClone pair_parent1;
    AccessionClone pair_parent2;
    std::string pair_confidence;  // "strict", "relaxed" or "none" (also when no pair is assigned)
    // The assigned single parent, given only where no pair is assigned.
    AccessionClone single_parent;
    std::string single_confidence;  // "strict", "relaxed" or "none"; "NA" where a pair is assigned
    // The clones of the folded collection (a group by its representative)
    // whose row names this clone's group (or this clone) as a parent, pair or
    // single, in file order.
    std::vector<AccessionClone> offspring;
    // The claims of the pedigree file whose offspring is this clone, in file
    // order: their lines and verdicts (claim_verdict_text). Empty without a
    // claim, and without a pedigree file.
    std::vector<int> claim_lines;
    std::vector<std::string> claim_verdicts;
};

std::vector<AccessionRow> accession_rows(const ReportContents& contents);

}  // namespace morvanti
