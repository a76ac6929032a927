/*
 * Joins the synonym groups, the parent assignments and the checked pedigree claims into one row
 * per clone of the data file. Assignments are indexed by folded clone but rows by file position,
 * so folded_of leads from a row to its folded clone and folded.original leads back. The parents to
 * show are settled once per folded clone, and the offspring lists are that same choice inverted,
 * so the two sides of a relation agree. Claims come last, placed directly by file position.
 */
#include "report/accession_rows.h"

#include <algorithm>
#include <cstddef>

#include "data/clone_name.h"
#include "report/assignment_confidence.h"

namespace morvanti {
namespace {

// A position outside the data gives the default clone, for which named() is false, instead of an
// index past data.clones.
AccessionClone clone_of(const GenotypeData& data, int position) {
    AccessionClone clone;
    if (position < 0 || position >= data.clone_count) return clone;
    const CloneRecord& record = data.clones[static_cast<std::size_t>(position)];
    clone.position = position;
    clone.number = record.number;
    clone.name = std::string(name_as_read(record));
    clone.incomplete = record.incomplete != 0;
    return clone;
}

// The parents a clone of the folded collection is shown with: its assigned
// pair, or else its assigned single parent (folded clones, -1 for none).
struct ShownParents {
    int parent1 = -1;
    int parent2 = -1;
    Confidence pair = Confidence::none;
    int single = -1;
    Confidence single_confidence = Confidence::none;
    bool pair_assigned = false;
};

// The result is as long as folded.original even when there are fewer assignments; the entries left
// over keep their defaults, no parents and confidence none.
std::vector<ShownParents> shown_parents(const ReportContents& contents) {
    const std::size_t count = std::min(contents.assignments.size(), contents.folded.original.size());
    // accession_rows uses the parents kept here as indices without checking them again, so one
    // that is out of range must be dropped at this point.
    const auto valid = [&](int f) { return f >= 0 && static_cast<std::size_t>(f) < contents.folded.original.size(); };
    std::vector<ShownParents> shown(contents.folded.original.size());
    for (std::size_t f = 0; f < count; ++f) {
        const Assignment& assignment = contents.assignments[f];
        ShownParents& parents = shown[f];
        parents.pair = pair_confidence(contents, assignment.pair);
        if (assignment.pair.assigned && valid(assignment.pair.parent1) && valid(assignment.pair.parent2)) {
            parents.pair_assigned = true;
            parents.parent1 = assignment.pair.parent1;
            parents.parent2 = assignment.pair.parent2;
            // An assigned pair wins: the single parent stays -1 and so adds nothing to the
            // offspring lists.
            continue;
        }
        const SingleChoice& single = assignment.single;
        // single_relationship dereferences folded.data, so null is caught here; unrelated then
        // makes the confidence none.
        const Relationship relationship = contents.folded.data != nullptr
                                              ? single_relationship(contents, static_cast<int>(f), single)
                                              : Relationship::unrelated;
        parents.single_confidence = single_confidence(contents, single, relationship);
        if (single.assigned && valid(single.parent)) parents.single = single.parent;
    }
    return shown;
}

}  // namespace

std::vector<AccessionRow> accession_rows(const ReportContents& contents) {
    std::vector<AccessionRow> rows;
    if (contents.data == nullptr) return rows;
    const GenotypeData& data = *contents.data;
    const int clones = std::max(data.clone_count, 0);
    const FoldedCollection& folded = contents.folded;
    const std::vector<int> folded_of = folded_clone_of(folded, clones);
    const std::vector<ShownParents> shown = shown_parents(contents);
    const auto original = [&](int f) { return folded.original[static_cast<std::size_t>(f)]; };

    // The offspring of each folded clone: those that show it as a parent.
    std::vector<std::vector<int>> offspring(shown.size());
    for (std::size_t f = 0; f < shown.size(); ++f) {
        const ShownParents& parents = shown[f];
        for (const int parent : {parents.parent1, parents.parent2, parents.single}) {
            if (parent < 0) continue;
            std::vector<int>& of_parent = offspring[static_cast<std::size_t>(parent)];
            // In a selfing both parents are the same clone: if clone 7 has parents 3 and 3, the
            // first pass appends 7 to the list of 3 and the second finds it at the back and skips
            // it. Looking at the back is enough because f only rises, which also keeps each list
            // ascending.
            if (of_parent.empty() || of_parent.back() != static_cast<int>(f)) of_parent.push_back(static_cast<int>(f));
        }
    }

    rows.resize(static_cast<std::size_t>(clones));
    for (int c = 0; c < clones; ++c) {
        const auto at = static_cast<std::size_t>(c);
        AccessionRow& row = rows[at];
        row.clone = clone_of(data, c);
        row.group = at < folded.group_of.size() ? folded.group_of[at] : -1;
        const int f = folded_of[at];
        // Without a folded clone there is nothing to look up, but the confidences still need their
        // text, since a new row holds empty strings.
        if (f < 0) {
            row.pair_confidence = confidence_text(Confidence::none);
            row.single_confidence = confidence_text(Confidence::none);
            continue;
        }
        if (row.group >= 0) row.representative = clone_of(data, original(f));
        const ShownParents& parents = shown[static_cast<std::size_t>(f)];
        row.pair_confidence = confidence_text(parents.pair);
        if (parents.pair_assigned) {
            row.pair_parent1 = clone_of(data, original(parents.parent1));
            row.pair_parent2 = clone_of(data, original(parents.parent2));
            row.single_confidence = "NA";
        } else {
            if (parents.single >= 0) row.single_parent = clone_of(data, original(parents.single));
            row.single_confidence = confidence_text(parents.single_confidence);
        }
        // The children are folded clones, so each is named by its original position.
        for (const int child : offspring[static_cast<std::size_t>(f)])
            row.offspring.push_back(clone_of(data, original(child)));
    }

    // A claim goes to the row of the very clone it names, not to the other members of its group.
    // Both vectors grow together, so claim_lines[i] belongs to claim_verdicts[i].
    for (const ClaimResult& claim : contents.pedigree.rows) {
        const int position = claim.offspring.position;
        if (position < 0 || position >= clones) continue;
        AccessionRow& row = rows[static_cast<std::size_t>(position)];
        row.claim_lines.push_back(claim.claim.line);
        row.claim_verdicts.emplace_back(claim_verdict_text(claim.verdict));
    }
    return rows;
}

}  // namespace morvanti
