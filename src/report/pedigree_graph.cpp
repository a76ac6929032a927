#include "report/pedigree_graph.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <numeric>
#include <set>
#include <utility>

#include "format/number_format.h"
#include "report/html_escape.h"
#include "report/strength_order.h"

// g++ says that AddressSanitizer is on by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define MORVANTI_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVANTI_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(MORVANTI_ADDRESS_SANITIZER)
// Graphviz 2.42 and the font libraries it measures text with keep memory to
// the end of the process, or lose it; the leak check of the sanitizer builds
// looks at this project's memory only.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgvc.so\nleak:libcgraph.so\nleak:libcdt.so\nleak:libgvplugin_\nleak:libfontconfig.so\n"
           "leak:libpango\nleak:libcairo.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libharfbuzz.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace morvanti {
namespace {

enum class EdgeKind { trio, near_trio, duo };

struct DrawnEdge {
    int from = 0;  // nodes (first clones)
    int to = 0;
    EdgeKind kind = EdgeKind::trio;
    std::string id;
};

// Synonym groups fold into the node of their first clone.
struct Folding {
    std::vector<int> node_of;                 // per clone
    std::map<int, std::vector<int>> members;  // node -> its clones, ascending
};

Folding fold_synonyms(const ReportContents& contents) {
    Folding folding;
    const int clones = contents.data != nullptr ? contents.data->clone_count : 0;
    folding.node_of.resize(static_cast<std::size_t>(clones));
    std::iota(folding.node_of.begin(), folding.node_of.end(), 0);
    for (const SynonymGroup& group : contents.groups) {
        if (group.clones.empty()) continue;
        const int node = *std::min_element(group.clones.begin(), group.clones.end());
        for (int clone : group.clones)
            if (clone >= 0 && clone < clones) folding.node_of[static_cast<std::size_t>(clone)] = node;
    }
    for (int clone = 0; clone < clones; ++clone)
        folding.members[folding.node_of[static_cast<std::size_t>(clone)]].push_back(clone);
    return folding;
}

int node(const Folding& folding, int clone) {
    if (clone < 0 || static_cast<std::size_t>(clone) >= folding.node_of.size()) return -1;
    return folding.node_of[static_cast<std::size_t>(clone)];
}

// The nodes joined so far, with the arrows of each group, so that no kin group
// grows past the arrows that dot lays out in well under a second (its time
// grows much faster than the arrows of one group).
class GroupBudget {
   public:
    GroupBudget(std::size_t nodes, int limit) : parent_(nodes), arrows_(nodes, 0), limit_(limit) {
        std::iota(parent_.begin(), parent_.end(), 0);
    }

    // Joins the nodes into one group with `arrows` more arrows; false, joining
    // nothing, when that group would hold more than the limit.
    bool join(std::initializer_list<int> nodes, int arrows) {
        std::vector<int> roots;
        for (int n : nodes) {
            const int r = root(n);
            if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(r);
        }
        int total = arrows;
        for (int r : roots) total += arrows_[static_cast<std::size_t>(r)];
        if (total > limit_) return false;
        for (int r : roots) parent_[static_cast<std::size_t>(r)] = roots.front();
        arrows_[static_cast<std::size_t>(roots.front())] = total;
        return true;
    }

   private:
    int root(int x) {
        while (parent_[static_cast<std::size_t>(x)] != x) {
            const int up = parent_[static_cast<std::size_t>(parent_[static_cast<std::size_t>(x)])];
            parent_[static_cast<std::size_t>(x)] = up;
            x = up;
        }
        return x;
    }

    std::vector<int> parent_;
    std::vector<int> arrows_;
    int limit_;
};

std::pair<int, int> unordered(int a, int b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

// The relations to draw, strongest first within each kind. A relation whose
// clones fold into fewer distinct nodes (synonyms as parent and offspring) is
// no pedigree and is left out.
std::vector<DrawnEdge> choose_edges(const ReportContents& contents, const Folding& folding,
                                    const PedigreeLimits& limits, PedigreeGraph& graph) {
    std::vector<DrawnEdge> edges;
    std::set<std::pair<int, int>> joined;  // node pairs a trio arrow already joins
    GroupBudget budget(folding.node_of.size(), limits.group_arrows);
    int trio_number = 0;
    int near_number = 0;
    for (int index : trios_by_strength(contents.trios)) {
        const NearTrio& trio = contents.trios[static_cast<std::size_t>(index)];
        const bool exact = trio.failing.empty();
        (exact ? graph.trios_listed : graph.near_trios_listed) += 1;
        const int p1 = node(folding, trio.parent1);
        const int p2 = node(folding, trio.parent2);
        const int o = node(folding, trio.offspring);
        if (p1 < 0 || p2 < 0 || o < 0 || p1 == p2 || p1 == o || p2 == o) continue;
        int& drawn = exact ? graph.trios_drawn : graph.near_trios_drawn;
        if (drawn >= (exact ? limits.trios : limits.near_trios) || !budget.join({p1, p2, o}, 2)) continue;
        ++drawn;
        const std::string id = exact ? "trio" + std::to_string(++trio_number) : "near" + std::to_string(++near_number);
        const EdgeKind kind = exact ? EdgeKind::trio : EdgeKind::near_trio;
        edges.push_back({p1, o, kind, id + "a"});
        edges.push_back({p2, o, kind, id + "b"});
        joined.insert(unordered(p1, o));
        joined.insert(unordered(p2, o));
    }
    for (int index : duos_by_strength(contents.duos)) {
        if (graph.duos_drawn >= limits.duos) break;
        const Duo& duo = contents.duos[static_cast<std::size_t>(index)];
        if (duo.failing != 0 || !(duo.score.lod_parent_offspring > 0)) continue;
        const int a = node(folding, duo.first);
        const int b = node(folding, duo.second);
        if (a < 0 || b < 0 || a == b || joined.count(unordered(a, b)) != 0 || !budget.join({a, b}, 1)) continue;
        joined.insert(unordered(a, b));
        ++graph.duos_drawn;
        edges.push_back({a, b, EdgeKind::duo, "duo" + std::to_string(graph.duos_drawn)});
    }
    return edges;
}

int find_root(std::map<int, int>& parent, int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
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

void put_node(std::string& dot, const ReportContents& contents, const Folding& folding, int first,
              const PedigreeLimits& limits) {
    const std::vector<int>& members = folding.members.at(first);
    dot += "  c" + std::to_string(first) + " [id=\"clone" + std::to_string(first) + "\"";
    if (members.size() > 1) dot += ", class=\"synonyms\", fillcolor=\"#e8eef6\", peripheries=2";
    dot += ", label=<";
    bool line = false;
    for (int clone : members) {
        const CloneRecord& record = contents.data->clones[static_cast<std::size_t>(clone)];
        if (line) dot += "<BR/>";
        line = true;
        dot += label_text(record.name, limits.label_characters);
        dot += " <FONT POINT-SIZE=\"9\" COLOR=\"#5b6470\">" + std::to_string(record.number) + "</FONT>";
    }
    dot += ">];\n";
}

std::string group_dot(const ReportContents& contents, const Folding& folding, const PedigreeLimits& limits, int number,
                      const KinGroup& group, const std::vector<const DrawnEdge*>& edges) {
    const std::string name = "kin" + std::to_string(number);
    std::string dot = "digraph " + name + " {\n";
    dot += "  graph [id=\"" + name + "\", rankdir=TB, nodesep=0.3, ranksep=0.45, fontname=\"Helvetica\"];\n";
    dot +=
        "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#f5f6f7\", color=\"#7d8894\", "
        "fontname=\"Helvetica\", fontsize=11, margin=\"0.12,0.05\"];\n";
    dot += "  edge [color=\"#46525e\", arrowsize=0.7];\n";
    for (int first : group.nodes) put_node(dot, contents, folding, first, limits);
    for (const DrawnEdge* edge : edges) {
        dot += "  c" + std::to_string(edge->from) + " -> c" + std::to_string(edge->to) + " [id=\"" + edge->id + "\"";
        switch (edge->kind) {
            case EdgeKind::trio:
                dot += ", class=\"trio\"";
                break;
            case EdgeKind::near_trio:
                dot += ", class=\"near-trio\", style=dashed";
                break;
            case EdgeKind::duo:
                dot += ", class=\"duo\", dir=none, constraint=false, color=\"#9aa4ae\"";
                break;
        }
        dot += "];\n";
    }
    dot += "}\n";
    return dot;
}

// The one Graphviz context of the process, made on first use and never freed:
// Graphviz 2.42 keeps the fonts of its text measurement across contexts, and
// a freed context leaves that cache pointing at freed names.
GVC_t* graphviz() {
    static GVC_t* const context = gvContext();
    return context;
}

// Graphviz reports through a callback; the messages of one drawing are kept.
std::string graphviz_messages;
int keep_message(char* message) {
    graphviz_messages += message;
    return 0;
}

double points_attribute(const std::string& svg, const char* name) {
    const std::size_t at = svg.find(name);
    if (at == std::string::npos) return 0;
    return std::strtod(svg.c_str() + at + std::char_traits<char>::length(name), nullptr);
}

// Lays one group out; false with the messages of Graphviz when that failed.
bool lay_out(GVC_t* context, KinGroup& group, std::string& error) {
    graphviz_messages.clear();
    Agraph_t* graph = agmemread(group.dot.c_str());
    if (graph == nullptr) {
        error = "Graphviz could not read the pedigree graph: " + graphviz_messages;
        return false;
    }
    bool done = gvLayout(context, graph, "dot") == 0;
    if (done) {
        char* data = nullptr;
        unsigned int length = 0;
        done = gvRenderData(context, graph, "svg", &data, &length) == 0 && data != nullptr;
        if (done) {
            const std::string svg(data, length);
            const std::size_t start = svg.find("<svg");
            done = start != std::string::npos;
            if (done) group.svg = svg.substr(start);
        }
        if (data != nullptr) gvFreeRenderData(data);
        gvFreeLayout(context, graph);
    }
    agclose(graph);
    if (!done) {
        error = "Graphviz could not lay out the pedigree graph: " + graphviz_messages;
        return false;
    }
    group.width = points_attribute(group.svg, " width=\"");
    group.height = points_attribute(group.svg, " height=\"");
    return true;
}

}  // namespace

PedigreeGraph draw_pedigree(const ReportContents& contents, const PedigreeLimits& limits) {
    PedigreeGraph graph;
    if (contents.data == nullptr) return graph;
    const Folding folding = fold_synonyms(contents);
    const std::vector<DrawnEdge> edges = choose_edges(contents, folding, limits, graph);

    // Kin groups: the nodes joined by the drawn edges.
    std::map<int, int> parent;
    for (const DrawnEdge& edge : edges) {
        parent.emplace(edge.from, edge.from);
        parent.emplace(edge.to, edge.to);
    }
    for (const DrawnEdge& edge : edges) {
        const int a = find_root(parent, edge.from);
        const int b = find_root(parent, edge.to);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
    std::map<int, KinGroup> by_root;
    for (const auto& [first, ignored] : parent) by_root[find_root(parent, first)].nodes.push_back(first);
    std::map<int, std::vector<const DrawnEdge*>> edges_of;
    for (const DrawnEdge& edge : edges) {
        const int root = find_root(parent, edge.from);
        edges_of[root].push_back(&edge);
        KinGroup& group = by_root[root];
        if (edge.kind == EdgeKind::duo)
            ++group.duos;
        else if (edge.id.back() == 'a')  // the first of the trio's two arrows
            ++(edge.kind == EdgeKind::trio ? group.trios : group.near_trios);
    }
    std::vector<int> roots;
    for (const auto& [root, group] : by_root) roots.push_back(root);
    std::stable_sort(roots.begin(), roots.end(),
                     [&](int a, int b) { return by_root[a].nodes.size() > by_root[b].nodes.size(); });

    GVC_t* context = roots.empty() ? nullptr : graphviz();
    if (context != nullptr) {
        agseterr(AGWARN);
        agseterrf(keep_message);
    }
    for (int root : roots) {
        KinGroup& group = by_root[root];
        group.dot =
            group_dot(contents, folding, limits, static_cast<int>(graph.groups.size()) + 1, group, edges_of[root]);
        if (graph.error.empty() && !lay_out(context, group, graph.error)) group.svg.clear();
        graph.groups.push_back(std::move(group));
    }
    if (context != nullptr) agseterrf(nullptr);
    return graph;
}

void write_pedigree_dot(const PedigreeGraph& graph, TextBuffer& out) {
    out.put(
        "// The pedigree: one graph per kin group, the largest first. Lay it out with\n"
        "// dot -Tsvg pedigree.dot -O (one file per graph).\n");
    if (graph.groups.empty()) out.put("digraph kin0 {\n}\n");
    for (const KinGroup& group : graph.groups) out.put(group.dot);
}

void write_pedigree_svg(const PedigreeGraph& graph, TextBuffer& out) {
    constexpr double CAPTION = 20;  // points above each drawing for its caption
    constexpr double GAP = 16;
    double width = 240;
    double height = 0;
    for (const KinGroup& group : graph.groups) {
        width = std::max(width, group.width);
        height += CAPTION + group.height + GAP;
    }
    if (graph.groups.empty()) height = 40;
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
    if (graph.groups.empty()) out.put("<text x=\"8\" y=\"24\" font-size=\"12\">No relations to draw.</text>\n");
    double y = 0;
    int number = 0;
    for (const KinGroup& group : graph.groups) {
        ++number;
        out.put("<text x=\"4\" y=\"");
        out.put(format_fixed(y + 14, 2, 0));
        out.put("\" font-size=\"12\" fill=\"#333\">Kin group ");
        out.put(std::to_string(number));
        out.put(" (");
        out.put(std::to_string(group.nodes.size()));
        out.put(group.nodes.size() == 1 ? " node)" : " nodes)");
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
