#pragma once

// Reading the pedigree back from its DOT and SVG texts, for the tests.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace morvanti::testing {

using Arrow = std::pair<int, int>;  // from node, to node (first clones)

// "c12" -> 12
inline int node_number(const std::string& name) { return name.size() > 1 ? std::stoi(name.substr(1)) : -1; }

// True when the class attribute in `text` (class="a b c") holds the word `kind`.
inline bool has_class(const std::string& text, const std::string& kind) {
    const std::size_t start = text.find("class=\"");
    if (start == std::string::npos) return false;
    const std::string classes = " " + text.substr(start + 7, text.find('"', start + 7) - start - 7) + " ";
    return classes.find(" " + kind + " ") != std::string::npos;
}

// The edge lines of the DOT text whose class holds the word `kind` ("pair",
// "strict", ...).
inline std::vector<std::string> dot_edge_lines(const std::string& dot, const std::string& kind) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while ((at = dot.find(" -> ", at)) != std::string::npos) {
        const std::size_t line_start = dot.rfind('\n', at) + 1;
        const std::size_t line_end = dot.find('\n', at);
        const std::string line = dot.substr(line_start, line_end - line_start);
        at = line_end;
        if (has_class(line, kind)) lines.push_back(line);
    }
    return lines;
}

// The arrows of the DOT text whose class holds the word `kind`.
inline std::multiset<Arrow> dot_arrows(const std::string& dot, const std::string& kind) {
    std::multiset<Arrow> arrows;
    for (const std::string& line : dot_edge_lines(dot, kind)) {
        const std::size_t from_start = line.find_first_not_of(' ');
        const std::size_t arrow = line.find(" -> ");
        const std::size_t to_end = line.find(' ', arrow + 4);
        arrows.insert({node_number(line.substr(from_start, arrow - from_start)),
                       node_number(line.substr(arrow + 4, to_end - arrow - 4))});
    }
    return arrows;
}

// The <g> elements of an SVG by their id prefix: id -> inner text up to the
// element's end.
inline std::map<std::string, std::string> svg_groups(const std::string& svg, const std::string& id_prefix) {
    std::map<std::string, std::string> groups;
    const std::string open = "<g id=\"" + id_prefix;
    std::size_t at = 0;
    while ((at = svg.find(open, at)) != std::string::npos) {
        const std::size_t id_start = at + 7;
        const std::size_t id_end = svg.find('"', id_start);
        const std::size_t end = svg.find("</g>", id_end);
        groups[svg.substr(id_start, id_end - id_start)] = svg.substr(id_end, end - id_end);
        at = end;
    }
    return groups;
}

// The arrows of the SVG edges whose id starts with `id_prefix`, from their
// titles ("c3&#45;&gt;c10").
inline std::multiset<Arrow> svg_arrows(const std::string& svg, const std::string& id_prefix) {
    std::multiset<Arrow> arrows;
    for (const auto& [id, inner] : svg_groups(svg, id_prefix)) {
        const std::size_t title = inner.find("<title>");
        const std::size_t title_end = inner.find("</title>");
        const std::string text = inner.substr(title + 7, title_end - title - 7);
        const std::size_t arrow = text.find("&#45;&gt;");
        arrows.insert({node_number(text.substr(0, arrow)), node_number(text.substr(arrow + 9))});
    }
    return arrows;
}

// The texts of the <text> elements in an SVG fragment.
inline std::vector<std::string> svg_texts(const std::string& fragment) {
    std::vector<std::string> texts;
    std::size_t at = 0;
    while ((at = fragment.find("<text", at)) != std::string::npos) {
        const std::size_t start = fragment.find('>', at) + 1;
        const std::size_t end = fragment.find("</text>", start);
        texts.push_back(fragment.substr(start, end - start));
        at = end;
    }
    return texts;
}

}  // namespace morvanti::testing
