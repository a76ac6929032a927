#pragma once

#include <string>
#include <vector>

#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// The type of the drawing: names at 11 pt and clone numbers at 9 pt, that is
// 14.7 and 12 CSS pixels at natural size (1 pt = 4/3 px).
inline constexpr double NAME_POINTS = 11;
inline constexpr double NUMBER_POINTS = 9;

// How large a kin group is drawn whole: a larger one is drawn as its families
// (each offspring with its assigned parents), so that no drawing needs to be
// scaled down below readable type.
struct PedigreeLimits {
    // More nodes: drawn as families without laying out the whole, for dot
    // takes seconds over a tangle of a hundred clones and their arrows.
    int group_nodes = 100;
    double group_width = 3000;   // points (4000 CSS pixels): a kin group laid out wider is drawn as families
    double group_height = 3000;  // points, the same for its height
    double row_width = 900;      // points: the families of a kin group stand in rows about this wide
    int label_characters = 60;   // of each name in a node
    int layout_seconds = 300;    // of the layout process; after that the page is left without the drawing
};

// One connected group of assigned clones (a kin group).
struct KinGroup {
    std::vector<int> nodes;  // the clone of each node (a synonym group's representative), ascending
    int pairs = 0;           // offspring drawn with their parent pair
    int singles = 0;         // lines to a single parent
    int reciprocal = 0;      // of the pair arrows, those between two clones each a parent of the other
    int families = 0;        // drawn as this many families; 0 when drawn whole
    std::string dot;         // the whole group as DOT text
    std::string svg;         // one <svg> element at natural size; empty when it could not be drawn
    double width = 0;        // of the drawing, in points
    double height = 0;
};

// The pedigree drawn from the assignments: a node per clone of the folded
// collection (a synonym group is one node that lists all its names, as read,
// with the mark of an incomplete clone), an arrow from each assigned parent
// to its offspring, solid for strict confidence and dashed for relaxed, one
// double-headed arrow for two clones each assigned as a parent of the other,
// and a plain line from a clone to its assigned single parent where no arrow
// joins them. Clones without a drawn assignment are left out.
struct PedigreeGraph {
    std::vector<KinGroup> groups;  // the largest first, ties by their first clone
    int strict_pairs = 0;          // offspring drawn with a parent pair of that confidence
    int relaxed_pairs = 0;
    int strict_singles = 0;  // single-parent lines of that confidence
    int relaxed_singles = 0;
    int reciprocal = 0;
    std::string error;  // why some or all of the drawing is missing; empty when it is whole
};

// Builds the graphs and lays them out with Graphviz' dot in a child process
// (see graph_layout.h): a layout that fails leaves the groups without their
// SVG and says why in `error`. The same contents give the same bytes.
PedigreeGraph draw_pedigree(const ReportContents& contents, const PedigreeLimits& limits = {});

// All kin groups as DOT text, one digraph after the other (dot draws each).
void write_pedigree_dot(const PedigreeGraph& graph, TextBuffer& out);

// All kin groups as one SVG document at natural size, one below the other.
void write_pedigree_svg(const PedigreeGraph& graph, TextBuffer& out);

}  // namespace morvanti
