#pragma once

#include <string>
#include <vector>

namespace morvanti {

// One graph laid out by Graphviz' dot: its drawing as one <svg> element at
// natural size (width and height in points, a viewBox of the same size, so
// 1 point of the layout is 1 pt, 4/3 CSS pixels, on screen).
struct GraphLayout {
    std::string svg;   // empty when this graph could not be laid out
    double width = 0;  // points
    double height = 0;
};

struct LayoutRun {
    std::vector<GraphLayout> graphs;  // one per DOT text, in order
    std::string error;                // the first failure, one line; empty when all were laid out
    bool finished = false;            // the layout process gave an answer for every graph
};

// Lays out each DOT text with dot in a child process, which writes the SVG
// texts to a pipe and ends: a layout that runs out of memory, crashes or takes
// longer than `seconds` ends that process only, and this one gives the
// drawings it did not get as empty, with the reason in `error`. Node names
// get identifiers in the order of the text, never their addresses, and each
// call starts a fresh Graphviz, so the same texts give the same bytes.
LayoutRun lay_out_graphs(const std::vector<std::string>& dots, int seconds);

}  // namespace morvanti
