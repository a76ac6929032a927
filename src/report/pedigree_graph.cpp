#include "report/pedigree_graph.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>
#include <utility>

#include "data/clone_name.h"
#include "format/number_format.h"
#include "report/assignment_confidence.h"
#include "report/graph_layout.h"
#include "report/html_escape.h"

namespace morvanti {
namespace {

// One drawn line between two nodes (clones of the data file), low < high.
// Both clones may be assigned as a parent of the other; a line that is no
// arrow stands for a single parent.
struct DrawnEdge {
    int low = 0;
    int high = 0;
    Confidence low_parent = Confidence::none;   // low as a parent of high's pair
    Confidence high_parent = Confidence::none;  // high as a parent of low's pair
    Confidence single = Confidence::none;       // the better of the single parents between them
    bool selfed = false;                        // the pair of one parent twice
    std::vector<int> pair_offspring;            // whose parent pairs it draws, ascending
    std::vector<int> single_offspring;          // whose single parents it stands for, ascending

    // The offspring in whose family it is drawn: those of its arrow, or the
    // first of the single parent's (the line stands for both alike).
    std::vector<int> families() const {
        if (arrow()) return pair_offspring;
        return {single_offspring.front()};
    }

    bool arrow() const { return low_parent != Confidence::none || high_parent != Confidence::none; }
    bool reciprocal() const { return low_parent != Confidence::none && high_parent != Confidence::none; }
};

Confidence weaker(Confidence a, Confidence b) { return static_cast<int>(a) > static_cast<int>(b) ? a : b; }
Confidence better(Confidence a, Confidence b) { return static_cast<int>(a) < static_cast<int>(b) ? a : b; }

const char* confidence_class(Confidence confidence) { return confidence == Confidence::strict ? "strict" : "relaxed"; }

using EdgeMap = std::map<std::pair<int, int>, DrawnEdge>;

void add_offspring(std::vector<int>& list, int offspring) {
    if (std::find(list.begin(), list.end(), offspring) != list.end()) return;
    list.push_back(offspring);
    std::sort(list.begin(), list.end());
}

DrawnEdge& edge_between(EdgeMap& edges, int a, int b) {
    DrawnEdge& edge = edges[{std::min(a, b), std::max(a, b)}];
    edge.low = std::min(a, b);
    edge.high = std::max(a, b);
    return edge;
}

// The clone of the data file that a folded clone stands for; -1 for a
// candidate that is no clone of the collection.
int position_of(const ReportContents& contents, int folded_clone) {
    const std::vector<int>& original = contents.folded.original;
    if (folded_clone < 0 || static_cast<std::size_t>(folded_clone) >= original.size()) return -1;
    return original[static_cast<std::size_t>(folded_clone)];
}

// The assignments with strict or relaxed confidence as lines between clones,
// in the order of the node pairs.
// `paired` gets the offspring drawn with their parent pair.
EdgeMap assigned_edges(const ReportContents& contents, PedigreeGraph& graph, std::vector<int>& paired) {
    EdgeMap edges;
    if (contents.folded.data == nullptr) return edges;
    const std::size_t count = std::min(contents.assignments.size(), contents.folded.original.size());
    for (std::size_t at = 0; at < count; ++at) {
        const Assignment& assignment = contents.assignments[at];
        const int offspring = position_of(contents, static_cast<int>(at));
        const Confidence pair = pair_confidence(contents, assignment.pair);
        const int p1 = position_of(contents, assignment.pair.parent1);
        const int p2 = position_of(contents, assignment.pair.parent2);
        if (pair != Confidence::none && p1 >= 0 && p2 >= 0 && p1 != offspring && p2 != offspring) {
            ++(pair == Confidence::strict ? graph.strict_pairs : graph.relaxed_pairs);
            paired.push_back(offspring);
            for (int parent : {p1, p2}) {
                DrawnEdge& edge = edge_between(edges, parent, offspring);
                add_offspring(edge.pair_offspring, offspring);
                Confidence& as_parent = parent < offspring ? edge.low_parent : edge.high_parent;
                as_parent = better(as_parent, pair);
                if (p1 == p2) {
                    edge.selfed = true;
                    break;
                }
            }
        }
        const Confidence single = single_confidence(
            contents, assignment.single, single_relationship(contents, static_cast<int>(at), assignment.single));
        const int parent = position_of(contents, assignment.single.parent);
        if (single != Confidence::none && parent >= 0 && parent != offspring) {
            DrawnEdge& edge = edge_between(edges, parent, offspring);
            add_offspring(edge.single_offspring, offspring);
            edge.single = better(edge.single, single);
        }
    }
    for (const auto& [ends, edge] : edges) {
        if (edge.reciprocal()) ++graph.reciprocal;
        if (!edge.arrow()) ++(edge.single == Confidence::strict ? graph.strict_singles : graph.relaxed_singles);
    }
    return edges;
}

// The clones of the node of `position`: the clone first, then the other
// members of its synonym group in file order.
std::vector<int> node_members(const ReportContents& contents, int position) {
    std::vector<int> members{position};
    const std::vector<int>& group_of = contents.folded.group_of;
    if (position < 0 || static_cast<std::size_t>(position) >= group_of.size()) return members;
    const int group = group_of[static_cast<std::size_t>(position)];
    if (group < 0 || static_cast<std::size_t>(group) >= contents.groups.size()) return members;
    std::vector<int> others = contents.groups[static_cast<std::size_t>(group)].clones;
    std::sort(others.begin(), others.end());
    for (int clone : others)
        if (clone != position && clone >= 0 && clone < contents.data->clone_count) members.push_back(clone);
    return members;
}

// A name as text of a node label. Graphviz expands \N, \G and the like in
// labels, even in HTML-like ones and even written as &#92;: a word joiner
// (U+2060, invisible) after each backslash keeps it a plain backslash.
std::string label_text(std::string_view name, int max_characters) {
    const std::string escaped = html_escape_cut(name, max_characters);
    std::string text;
    text.reserve(escaped.size());
    for (char c : escaped) {
        text += c;
        if (c == '\\') text += "\xE2\x81\xA0";
    }
    return text;
}

// The text of a number in DOT (sizes in points), as the project writes doubles.
std::string points(double value) { return format_fixed(value, 2, 0); }

void put_node(std::string& dot, const ReportContents& contents, int position, const std::string& id_prefix,
              const PedigreeLimits& limits) {
    const std::vector<int> members = node_members(contents, position);
    dot += "  c" + std::to_string(position) + " [id=\"" + id_prefix + "clone" + std::to_string(position) + "\"";
    if (members.size() > 1) dot += ", class=\"synonyms\", fillcolor=\"#e8eef6\", peripheries=2";
    dot += ", label=<";
    bool line = false;
    for (int clone : members) {
        const CloneRecord& record = contents.data->clones[static_cast<std::size_t>(clone)];
        if (line) dot += "<BR/>";
        line = true;
        dot += label_text(name_as_read(record), limits.label_characters);
        if (record.incomplete != 0) dot += INCOMPLETE_MARK;
        dot += " <FONT POINT-SIZE=\"" + points(NUMBER_POINTS) + "\" COLOR=\"#5b6470\">" +
               std::to_string(record.number) + "</FONT>";
    }
    dot += ">];\n";
}

void put_edge(std::string& dot, const DrawnEdge& edge, const std::string& id_prefix) {
    // An arrow leads from the parent; a reciprocal pair and a single parent
    // are drawn from the earlier clone.
    const bool down = edge.low_parent != Confidence::none || edge.high_parent == Confidence::none;
    const int from = down ? edge.low : edge.high;
    const int to = down ? edge.high : edge.low;
    dot += "  c" + std::to_string(from) + " -> c" + std::to_string(to) + " [id=\"" + id_prefix + "edge" +
           std::to_string(from) + "_" + std::to_string(to) + "\"";
    if (edge.reciprocal()) {
        const Confidence confidence = weaker(edge.low_parent, edge.high_parent);
        dot += ", class=\"pair reciprocal " + std::string(confidence_class(confidence)) +
               "\", dir=both, color=\"#b5542c\", penwidth=1.5";
        if (confidence != Confidence::strict) dot += ", style=dashed";
    } else if (edge.arrow()) {
        const Confidence confidence = down ? edge.low_parent : edge.high_parent;
        dot += ", class=\"pair " + std::string(confidence_class(confidence)) + (edge.selfed ? " selfed" : "") + "\"";
        if (edge.selfed) dot += ", penwidth=2";
        if (confidence != Confidence::strict) dot += ", style=dashed";
    } else {
        dot += ", class=\"single " + std::string(confidence_class(edge.single)) +
               "\", dir=none, constraint=false, color=\"#8a96a3\"";
        if (edge.single != Confidence::strict) dot += ", style=dashed";
    }
    dot += "];\n";
}

// One digraph of the nodes and edges, nodes in ascending order, edges in the
// order of their ends: the same contents give the same text.
std::string graph_dot(const ReportContents& contents, const PedigreeLimits& limits, const std::string& name,
                      const std::string& id_prefix, const std::vector<int>& nodes,
                      const std::vector<const DrawnEdge*>& edges) {
    std::string dot = "digraph " + name + " {\n";
    dot += "  graph [id=\"" + name + "\", rankdir=TB, nodesep=0.3, ranksep=0.45, fontname=\"Helvetica\"];\n";
    dot +=
        "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#f5f6f7\", color=\"#7d8894\", "
        "fontname=\"Helvetica\", fontsize=" +
        points(NAME_POINTS) + ", margin=\"0.12,0.05\"];\n";
    dot += "  edge [color=\"#46525e\", arrowsize=0.7];\n";
    for (int node : nodes) put_node(dot, contents, node, id_prefix, limits);
    for (const DrawnEdge* edge : edges) put_edge(dot, *edge, id_prefix);
    dot += "}\n";
    return dot;
}

int find_root(std::map<int, int>& parent, int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
}

// A kin group's edges and, per offspring whose assignment it draws, its family.
struct GroupParts {
    std::vector<const DrawnEdge*> edges;
    std::map<int, std::vector<const DrawnEdge*>> families;  // offspring -> the edges of its assignment
};

std::vector<int> family_nodes(int offspring, const std::vector<const DrawnEdge*>& edges) {
    std::vector<int> nodes{offspring};
    for (const DrawnEdge* edge : edges) {
        nodes.push_back(edge->low);
        nodes.push_back(edge->high);
    }
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    return nodes;
}

// The families' drawings in rows of about `row_width` points, as one <svg>.
GraphLayout families_in_rows(const std::vector<GraphLayout>& drawings, double row_width) {
    constexpr double GAP = 14;  // points between two families
    struct Place {
        double x;
        double y;
    };
    std::vector<Place> places;
    double x = 0;
    double y = 0;
    double row_height = 0;
    GraphLayout rows;
    for (const GraphLayout& drawing : drawings) {
        if (x > 0 && x + drawing.width > row_width) {
            x = 0;
            y += row_height + GAP;
            row_height = 0;
        }
        places.push_back({x, y});
        rows.width = std::max(rows.width, x + drawing.width);
        row_height = std::max(row_height, drawing.height);
        x += drawing.width + GAP;
    }
    rows.height = y + row_height;
    rows.svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"" +
               points(rows.width) + "pt\" height=\"" + points(rows.height) + "pt\" viewBox=\"0 0 " +
               points(rows.width) + " " + points(rows.height) + "\">\n";
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        const std::string& svg = drawings[i].svg;
        const std::size_t open_end = svg.find('>');
        const std::size_t close = svg.rfind("</svg>");
        if (open_end == std::string::npos || close == std::string::npos || close < open_end) continue;
        rows.svg += "<g class=\"family\" transform=\"translate(" + points(places[i].x) + " " + points(places[i].y) +
                    ")\">" + svg.substr(open_end + 1, close - open_end - 1) + "</g>\n";
    }
    rows.svg += "</svg>\n";
    return rows;
}

bool too_large(const GraphLayout& layout, const PedigreeLimits& limits) {
    return layout.width > limits.group_width || layout.height > limits.group_height;
}

}  // namespace

PedigreeGraph draw_pedigree(const ReportContents& contents, const PedigreeLimits& limits) {
    PedigreeGraph graph;
    if (contents.data == nullptr) return graph;
    std::vector<int> paired;
    const EdgeMap edges = assigned_edges(contents, graph, paired);

    // Kin groups: the nodes joined by the drawn edges.
    std::map<int, int> parent;
    for (const auto& [ends, edge] : edges) {
        parent.emplace(edge.low, edge.low);
        parent.emplace(edge.high, edge.high);
    }
    for (const auto& [ends, edge] : edges) {
        const int a = find_root(parent, edge.low);
        const int b = find_root(parent, edge.high);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
    std::map<int, KinGroup> by_root;
    std::map<int, GroupParts> parts;
    for (const auto& [node, ignored] : parent) by_root[find_root(parent, node)].nodes.push_back(node);
    for (const auto& [ends, edge] : edges) {
        const int root = find_root(parent, edge.low);
        GroupParts& part = parts[root];
        part.edges.push_back(&edge);
        for (int offspring : edge.families()) part.families[offspring].push_back(&edge);
        KinGroup& group = by_root[root];
        if (edge.reciprocal()) ++group.reciprocal;
        if (!edge.arrow()) ++group.singles;
    }
    for (int offspring : paired) ++by_root[find_root(parent, offspring)].pairs;
    // The largest first; the map gives equal sizes in the order of their first clone.
    std::vector<int> roots;
    for (const auto& [root, group] : by_root) roots.push_back(root);
    std::stable_sort(roots.begin(), roots.end(),
                     [&](int a, int b) { return by_root[a].nodes.size() > by_root[b].nodes.size(); });

    // Every group laid out whole, but those with too many nodes for it.
    std::vector<std::string> whole;
    std::vector<std::size_t> whole_group;
    for (int root : roots) {
        KinGroup& group = by_root[root];
        group.dot = graph_dot(contents, limits, "kin" + std::to_string(graph.groups.size() + 1), "", group.nodes,
                              parts[root].edges);
        if (static_cast<int>(group.nodes.size()) <= limits.group_nodes) {
            whole.push_back(group.dot);
            whole_group.push_back(graph.groups.size());
        }
        graph.groups.push_back(std::move(group));
    }
    LayoutRun laid = lay_out_graphs(whole, limits.layout_seconds);
    graph.error = laid.error;
    if (!laid.finished) return graph;  // the layout process failed: it would fail again
    std::vector<bool> split(graph.groups.size(), true);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        KinGroup& group = graph.groups[whole_group[i]];
        GraphLayout& layout = laid.graphs[i];
        split[whole_group[i]] = !layout.svg.empty() && too_large(layout, limits);
        if (layout.svg.empty() || split[whole_group[i]]) continue;
        group.svg = std::move(layout.svg);
        group.width = layout.width;
        group.height = layout.height;
    }

    // The others as their families, each offspring with its assigned parents.
    std::vector<std::string> family_dots;
    std::map<std::size_t, std::vector<std::size_t>> families_of;  // group -> its families' DOT texts
    for (std::size_t g = 0; g < graph.groups.size(); ++g) {
        if (!split[g]) continue;
        for (const auto& [offspring, family] : parts[roots[g]].families) {
            const std::string name = "kin" + std::to_string(g + 1) + "f" + std::to_string(offspring);
            families_of[g].push_back(family_dots.size());
            family_dots.push_back(
                graph_dot(contents, limits, name, name + "_", family_nodes(offspring, family), family));
        }
    }
    if (family_dots.empty()) return graph;
    LayoutRun families = lay_out_graphs(family_dots, limits.layout_seconds);
    if (graph.error.empty()) graph.error = families.error;
    for (const auto& [g, indices] : families_of) {
        KinGroup& group = graph.groups[g];
        group.families = static_cast<int>(indices.size());
        std::vector<GraphLayout> drawings;
        for (std::size_t i : indices) {
            if (families.graphs[i].svg.empty()) break;
            drawings.push_back(std::move(families.graphs[i]));
        }
        if (drawings.size() < indices.size()) continue;  // a family missing: the group is not drawn
        GraphLayout rows = families_in_rows(drawings, limits.row_width);
        group.svg = std::move(rows.svg);
        group.width = rows.width;
        group.height = rows.height;
    }
    return graph;
}

void write_pedigree_dot(const PedigreeGraph& graph, TextBuffer& out) {
    out.put(
        "// The pedigree: one graph per kin group, the largest first. Lay it out with\n"
        "// dot -Tsvg pedigree.dot -O (one file per graph). pedigree.svg draws a kin\n"
        "// group too large to read whole as its families instead.\n");
    if (graph.groups.empty()) out.put("digraph kin0 {\n}\n");
    for (const KinGroup& group : graph.groups) out.put(group.dot);
}

void write_pedigree_svg(const PedigreeGraph& graph, TextBuffer& out) {
    constexpr double CAPTION = 20;  // points above each drawing for its caption
    constexpr double GAP = 16;
    constexpr double LINE = 18;  // of a message
    double width = 240;
    double height = 0;
    for (const KinGroup& group : graph.groups) {
        width = std::max(width, group.width);
        height += CAPTION + group.height + GAP;
    }
    const bool message = graph.groups.empty() || !graph.error.empty();
    if (message) height += LINE + 8;
    out.put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n");
    out.put("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
    out.put(format_fixed(width, 2, 0));
    out.put("pt\" height=\"");
    out.put(format_fixed(height, 2, 0));
    out.put("pt\" viewBox=\"0 0 ");
    out.put(format_fixed(width, 2, 0));
    out.put(" ");
    out.put(format_fixed(height, 2, 0));
    out.put("\" font-family=\"Helvetica,Arial,sans-serif\">\n");
    double y = 0;
    if (message) {
        out.put("<text x=\"8\" y=\"18\" font-size=\"12\">");
        if (graph.groups.empty())
            out.put("No assignment to draw.");
        else {
            out.put("Not all of the pedigree could be drawn: ");
            out.put(html_escape(graph.error));
        }
        out.put("</text>\n");
        y = LINE + 8;
    }
    int number = 0;
    for (const KinGroup& group : graph.groups) {
        ++number;
        out.put("<text x=\"4\" y=\"");
        out.put(format_fixed(y + 14, 2, 0));
        out.put("\" font-size=\"12\" fill=\"#333\">Kin group ");
        out.put(std::to_string(number));
        out.put(" (");
        out.put(std::to_string(group.nodes.size()));
        out.put(group.nodes.size() == 1 ? " node" : " nodes");
        if (group.families > 0) {
            out.put(", drawn as its ");
            out.put(std::to_string(group.families));
            out.put(group.families == 1 ? " family" : " families");
        }
        out.put(group.svg.empty() ? ", not drawn)" : ")");
        out.put("</text>\n");
        // The drawing's own root element, moved below the caption.
        const std::size_t open_end = group.svg.find('>');
        const std::size_t close = group.svg.rfind("</svg>");
        if (open_end != std::string::npos && close != std::string::npos && close > open_end) {
            out.put("<g transform=\"translate(0 ");
            out.put(format_fixed(y + CAPTION, 2, 0));
            out.put(")\">");
            out.put(std::string_view(group.svg).substr(open_end + 1, close - open_end - 1));
            out.put("</g>\n");
        }
        y += CAPTION + group.height + GAP;
    }
    out.put("</svg>\n");
}

}  // namespace morvanti
