#pragma once

#include <string>
#include <vector>

#include "format/text_buffer.h"
#include "report/report_contents.h"

namespace morvanti {

// How much the drawing holds at most, so that a collection with very many
// relations still lays out in seconds; the strongest relations are drawn.
struct PedigreeLimits {
    int trios = 1000;           // exact trios
    int near_trios = 200;       // near-miss trios
    int duos = 100;             // duos with no failing locus, not already joined by a trio
    int group_arrows = 300;     // in one kin group; a relation that would add more is not drawn
    int label_characters = 60;  // of each name in a node
};

// One connected group of related clones (a kin group), laid out on its own.
struct KinGroup {
    std::vector<int> nodes;  // the first clone of each node, ascending
    int trios = 0;
    int near_trios = 0;
    int duos = 0;
    std::string dot;   // the graph as DOT text
    std::string svg;   // the graph laid out by dot: one <svg> element
    double width = 0;  // of the drawing, in points
    double height = 0;
};

// The pedigree: a node per clone (synonym groups folded into one node that
// lists all names), an arrow from each parent to the offspring of every exact
// trio, dashed arrows for near-miss trios, plain lines for the strongest duos.
// Clones without any drawn relation are left out.
struct PedigreeGraph {
    std::vector<KinGroup> groups;  // the largest first
    int trios_drawn = 0;
    int trios_listed = 0;
    int near_trios_drawn = 0;
    int near_trios_listed = 0;
    int duos_drawn = 0;
    std::string error;  // what Graphviz reported when a layout failed; empty otherwise
};

// Builds the graphs and lays each out with Graphviz' dot, in this process.
PedigreeGraph draw_pedigree(const ReportContents& contents, const PedigreeLimits& limits = {});

// All kin groups as DOT text, one digraph after the other (dot draws each).
void write_pedigree_dot(const PedigreeGraph& graph, TextBuffer& out);

// All kin groups as one SVG document, one below the other.
void write_pedigree_svg(const PedigreeGraph& graph, TextBuffer& out);

}  // namespace morvanti
