#include "report/pedigree_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser.h"
#include "example_contents.h"
#include "graph_text.h"
#include "report/assignment_confidence.h"
#include "support/simulated_collection.h"

namespace morvanti {
namespace {

using testing::Arrow;

std::string dot_text(const PedigreeGraph& graph) {
    TextBuffer out;
    write_pedigree_dot(graph, out);
    return std::string(out.text());
}

std::string svg_text(const PedigreeGraph& graph) {
    TextBuffer out;
    write_pedigree_svg(graph, out);
    return std::string(out.text());
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Critical deltas of 3 (strict) and 1 (relaxed) for both kinds.
void set_critical_deltas(ReportContents& contents) {
    contents.simulation.simulations = 1000;
    contents.simulation.rows = {{"pair", STRICT_LEVEL, 3, 0.5, 0.95},
                                {"pair", RELAXED_LEVEL, 1, 0.7, 0.8},
                                {"single", STRICT_LEVEL, 3, 0.5, 0.95},
                                {"single", RELAXED_LEVEL, 1, 0.7, 0.8}};
}

// Clones made by name, the synonym groups given folded into their first
// member, and no assignment yet.
std::unique_ptr<testing::OwnedContents> folded_clones(const std::vector<std::string>& names,
                                                      const std::vector<SynonymGroup>& groups = {}) {
    auto made = testing::named_clones(names);
    ReportContents& c = made->contents;
    c.groups = groups;
    c.folded.data = std::make_unique<GenotypeData>();
    c.folded.group_of.assign(names.size(), -1);
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (int clone : groups[g].clones) c.folded.group_of[static_cast<std::size_t>(clone)] = static_cast<int>(g);
    for (std::size_t clone = 0; clone < names.size(); ++clone) {
        const int group = c.folded.group_of[clone];
        if (group >= 0 && groups[static_cast<std::size_t>(group)].clones.front() != static_cast<int>(clone)) continue;
        c.folded.data->clones[c.folded.original.size()] = made->data->clones[clone];
        c.folded.original.push_back(static_cast<int>(clone));
    }
    c.folded.data->clone_count = static_cast<std::int32_t>(c.folded.original.size());
    c.assignments.resize(c.folded.original.size());
    set_critical_deltas(c);
    return made;
}

// The pair of folded clones p1, p2 assigned to folded clone `offspring` with
// this delta (3 and more strict, 1 and more relaxed, less none).
void assign_pair(ReportContents& contents, int offspring, int p1, int p2, double delta) {
    PairChoice& pair = contents.assignments[static_cast<std::size_t>(offspring)].pair;
    pair.parent1 = std::min(p1, p2);
    pair.parent2 = std::max(p1, p2);
    pair.lod = delta + 1;
    pair.delta = delta;
    pair.assigned = true;
}

// The font sizes of the <text> elements of an SVG fragment.
std::vector<double> font_sizes(const std::string& svg) {
    std::vector<double> sizes;
    for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        const std::size_t end = svg.find('>', at);
        const std::size_t size = svg.find("font-size=\"", at);
        if (size != std::string::npos && size < end) sizes.push_back(std::atof(svg.c_str() + size + 11));
    }
    return sizes;
}

double number_after(const std::string& svg, const std::string& name) {
    const std::size_t at = svg.find(name);
    return at == std::string::npos ? -1 : std::atof(svg.c_str() + at + name.size());
}

// Every label of a kin group's drawing at least 9 CSS pixels high when the
// drawing is shown at its natural size: the root's width in pt over the
// viewBox's width is the scale, and 1 pt is 4/3 px.
void expect_readable(const KinGroup& group, const PedigreeLimits& limits) {
    ASSERT_EQ(group.svg.rfind("<svg", 0), 0u);
    const std::string root = group.svg.substr(0, group.svg.find('>'));
    const double width = number_after(root, " width=\"");
    const std::size_t box = root.find("viewBox=\"");
    ASSERT_NE(box, std::string::npos);
    double numbers[4] = {};
    std::size_t at = box + 9;
    for (double& number : numbers) {
        char* end = nullptr;
        number = std::strtod(root.c_str() + at, &end);
        at = static_cast<std::size_t>(end - root.c_str());
    }
    EXPECT_NE(root.find("pt\" height=\""), std::string::npos) << root;
    const double scale = width / numbers[2];
    EXPECT_NEAR(scale, 1.0, 1e-9) << root;
    EXPECT_NEAR(width, group.width, 1e-9);
    const std::vector<double> sizes = font_sizes(group.svg);
    ASSERT_FALSE(sizes.empty());
    for (double size : sizes) EXPECT_GE(size * scale * 4 / 3, 9.0) << size;
    // Drawn whole only within the limits, otherwise as families.
    if (group.families == 0) {
        EXPECT_LE(group.width, limits.group_width);
        EXPECT_LE(group.height, limits.group_height);
    }
}

TEST(PedigreeGraph, ExampleDrawsItsAssignmentsStrictSolidRelaxedDashedAndItsReciprocalPairAsOneArrow) {
    const auto example = testing::example_contents();
    const ReportContents& contents = example->contents;
    const PedigreeGraph graph = draw_pedigree(contents);
    ASSERT_EQ(graph.error, "");
    const std::string dot = dot_text(graph);
    const std::string svg = svg_text(graph);
    const auto at = [&](const char* name) { return example->position(name); };

    // The example's assignments (assignments.tsv): strict pairs of
    // Lucortensia, Dorina and Doralba Tardiva, relaxed ones of Doralba and
    // Uvalba. Doralba and Doralba Tardiva are each a parent of the other:
    // one arrow, drawn from the earlier, relaxed as the weaker of the two.
    const std::multiset<Arrow> strict = {{at("Lucente"), at("Lucortensia")},
                                         {at("Ortensia"), at("Lucortensia")},
                                         {at("Doralba"), at("Dorina")},
                                         {at("Uvalba"), at("Dorina")},
                                         {at("Fumosa"), at("Doralba Tardiva")}};
    const std::multiset<Arrow> relaxed = {{at("Vespina"), at("Doralba")},
                                          {at("Doralba"), at("Doralba Tardiva")},
                                          {at("Marzemina"), at("Uvalba")},
                                          {at("Moscadella"), at("Uvalba")}};
    std::multiset<Arrow> pairs = strict;
    pairs.insert(relaxed.begin(), relaxed.end());
    EXPECT_EQ(testing::dot_arrows(dot, "pair"), pairs);
    EXPECT_EQ(testing::dot_arrows(dot, "strict"), (std::multiset<Arrow>{{at("Lucente"), at("Lucortensia")},
                                                                        {at("Ortensia"), at("Lucortensia")},
                                                                        {at("Doralba"), at("Dorina")},
                                                                        {at("Uvalba"), at("Dorina")},
                                                                        {at("Fumosa"), at("Doralba Tardiva")},
                                                                        {at("Brunetta"), at("Erbaluna")}}));
    EXPECT_EQ(testing::dot_arrows(dot, "reciprocal"), (std::multiset<Arrow>{{at("Doralba"), at("Doralba Tardiva")}}));
    // Single parents that no arrow joins: Brunetta and Erbaluna, each the
    // other's, as one line.
    EXPECT_EQ(testing::dot_arrows(dot, "single"), (std::multiset<Arrow>{{at("Brunetta"), at("Erbaluna")}}));
    EXPECT_EQ(testing::svg_arrows(svg, "edge"), [&] {
        std::multiset<Arrow> all = pairs;
        all.insert({at("Brunetta"), at("Erbaluna")});
        return all;
    }());
    EXPECT_EQ(graph.strict_pairs, 3);
    EXPECT_EQ(graph.relaxed_pairs, 2);
    EXPECT_EQ(graph.strict_singles, 1);
    EXPECT_EQ(graph.relaxed_singles, 0);
    EXPECT_EQ(graph.reciprocal, 1);

    // Dashed exactly where relaxed, in the DOT and in the drawing.
    for (const std::string& line : testing::dot_edge_lines(dot, "pair"))
        EXPECT_EQ(line.find("style=dashed") != std::string::npos, testing::has_class(line, "relaxed")) << line;
    EXPECT_NE(testing::dot_edge_lines(dot, "reciprocal").front().find("dir=both"), std::string::npos);
    const auto edges = testing::svg_groups(svg, "edge");
    ASSERT_EQ(edges.size(), 10u);
    for (const auto& [id, inner] : edges) {
        const std::string element = inner.substr(0, inner.find('>'));
        EXPECT_EQ(inner.find("stroke-dasharray") != std::string::npos, testing::has_class(element, "relaxed")) << id;
    }

    // The families of Doralba (eight clones), of Lucortensia, and Brunetta
    // with Erbaluna.
    ASSERT_EQ(graph.groups.size(), 3u);
    EXPECT_EQ(graph.groups[0].nodes.size(), 8u);
    EXPECT_EQ(graph.groups[0].pairs, 4);
    EXPECT_EQ(graph.groups[0].reciprocal, 1);
    EXPECT_EQ(graph.groups[1].nodes, (std::vector<int>{at("Lucortensia"), at("Lucente"), at("Ortensia")}));
    EXPECT_EQ(graph.groups[1].pairs, 1);
    EXPECT_EQ(graph.groups[2].nodes, (std::vector<int>{at("Brunetta"), at("Erbaluna")}));
    EXPECT_EQ(graph.groups[2].pairs, 0);
    EXPECT_EQ(graph.groups[2].singles, 1);
    for (const KinGroup& group : graph.groups) {
        EXPECT_EQ(group.families, 0);
        expect_readable(group, PedigreeLimits{});
    }
}

TEST(PedigreeGraph, DrawnAsFamiliesEachAssignmentStandsInOneFamily) {
    const auto example = testing::example_contents();
    const auto at = [&](const char* name) { return example->position(name); };
    PedigreeLimits limits;
    limits.group_width = 1;  // every kin group too wide
    const PedigreeGraph graph = draw_pedigree(example->contents, limits);
    ASSERT_EQ(graph.error, "");
    ASSERT_EQ(graph.groups.size(), 3u);
    // The families of the offspring with pairs; a single parent that an
    // arrow stands for (Fumosa's, Lucente's, Ortensia's) has none of its own,
    // and Brunetta and Erbaluna, each the other's single parent, one.
    const auto families = [&](const KinGroup& group) {
        std::set<int> offspring;
        for (const auto& [id, inner] : testing::svg_groups(group.svg, "kin")) {
            const std::size_t f = id.find('f');
            if (f != std::string::npos && id.find('_') == std::string::npos)
                offspring.insert(std::stoi(id.substr(f + 1)));
        }
        return offspring;
    };
    EXPECT_EQ(families(graph.groups[0]),
              (std::set<int>{at("Doralba"), at("Uvalba"), at("Dorina"), at("Doralba Tardiva")}));
    EXPECT_EQ(families(graph.groups[1]), (std::set<int>{at("Lucortensia")}));
    EXPECT_EQ(families(graph.groups[2]), (std::set<int>{at("Brunetta")}));
    EXPECT_EQ(graph.groups[0].families, 4);
    // Doralba's family: Vespina's arrow and the reciprocal one with Doralba
    // Tardiva; Doralba Tardiva's: Fumosa's and the same reciprocal one.
    const std::string doralba = "kin1f" + std::to_string(at("Doralba")) + "_edge";
    EXPECT_EQ(testing::svg_arrows(graph.groups[0].svg, doralba),
              (std::multiset<Arrow>{{at("Vespina"), at("Doralba")}, {at("Doralba"), at("Doralba Tardiva")}}));
    const std::string tardiva = "kin1f" + std::to_string(at("Doralba Tardiva")) + "_edge";
    EXPECT_EQ(testing::svg_arrows(graph.groups[0].svg, tardiva),
              (std::multiset<Arrow>{{at("Fumosa"), at("Doralba Tardiva")}, {at("Doralba"), at("Doralba Tardiva")}}));
    for (const KinGroup& group : graph.groups) expect_readable(group, limits);
}

TEST(PedigreeGraph, PairsByConfidenceWithReciprocalAndSelfedPairsAsOneArrowEach) {
    // 0 = 1 x 2 strict; 1 = 0 x 3 relaxed (0 and 1 each a parent of the
    // other); 4 = 5 x 5 strict (selfed); 6 = 7 x 8 below relaxed: not drawn.
    auto made = folded_clones({"A", "B", "C", "D", "E", "F", "G", "H", "I"});
    ReportContents& c = made->contents;
    assign_pair(c, 0, 1, 2, 4.5);
    assign_pair(c, 1, 0, 3, 1.5);
    assign_pair(c, 4, 5, 5, 3);
    assign_pair(c, 6, 7, 8, 0.9);
    const PedigreeGraph graph = draw_pedigree(c);
    ASSERT_EQ(graph.error, "");
    const std::string dot = dot_text(graph);
    EXPECT_EQ(testing::dot_arrows(dot, "pair"), (std::multiset<Arrow>{{0, 1}, {2, 0}, {3, 1}, {5, 4}}));
    EXPECT_EQ(testing::dot_arrows(dot, "strict"), (std::multiset<Arrow>{{2, 0}, {5, 4}}));
    EXPECT_EQ(testing::dot_arrows(dot, "relaxed"), (std::multiset<Arrow>{{0, 1}, {3, 1}}));
    EXPECT_EQ(testing::dot_arrows(dot, "reciprocal"), (std::multiset<Arrow>{{0, 1}}));
    EXPECT_EQ(testing::dot_arrows(dot, "selfed"), (std::multiset<Arrow>{{5, 4}}));
    EXPECT_EQ(graph.strict_pairs, 2);
    EXPECT_EQ(graph.relaxed_pairs, 1);
    EXPECT_EQ(graph.reciprocal, 1);
    ASSERT_EQ(graph.groups.size(), 2u);
    EXPECT_EQ(graph.groups[0].nodes, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(graph.groups[0].pairs, 2);
    EXPECT_EQ(graph.groups[1].nodes, (std::vector<int>{4, 5}));
    EXPECT_EQ(testing::svg_arrows(svg_text(graph), "edge").size(), 4u);
}

TEST(PedigreeGraph, HundredsOfFamiliesAreSeparateKinGroupsLargestFirstTiesByTheirFirstClone) {
    // 200 families of three, then one of five clones with two offspring.
    std::vector<std::string> names;
    for (int i = 0; i < 605; ++i) names.push_back("Clone " + std::to_string(i));
    auto made = folded_clones(names);
    for (int family = 0; family < 200; ++family)
        assign_pair(made->contents, 3 * family + 2, 3 * family, 3 * family + 1, 5);
    assign_pair(made->contents, 602, 600, 601, 5);
    assign_pair(made->contents, 604, 602, 603, 5);
    const PedigreeGraph graph = draw_pedigree(made->contents);
    ASSERT_EQ(graph.error, "");
    ASSERT_EQ(graph.groups.size(), 201u);
    EXPECT_EQ(graph.groups[0].nodes, (std::vector<int>{600, 601, 602, 603, 604}));
    EXPECT_EQ(graph.groups[0].pairs, 2);
    for (std::size_t g = 1; g < graph.groups.size(); ++g) {
        const int first = 3 * static_cast<int>(g - 1);
        EXPECT_EQ(graph.groups[g].nodes, (std::vector<int>{first, first + 1, first + 2}));
        EXPECT_EQ(graph.groups[g].pairs, 1);
        EXPECT_TRUE(graph.groups[g].svg.ends_with("</svg>\n"));
    }
    EXPECT_EQ(graph.strict_pairs, 202);
    EXPECT_EQ(testing::dot_arrows(dot_text(graph), "pair").size(), 404u);
    EXPECT_EQ(testing::svg_arrows(svg_text(graph), "edge").size(), 404u);
}

TEST(PedigreeGraph, ASynonymGroupIsOneNodeWithAllItsNamesAsReadAndTheMarkOfAnIncompleteClone) {
    // Clones 1 and 3 are one synonym group, folded into clone 1; folded
    // clones: 0, 1 (the group), 2, 4. Clone 2 is incomplete.
    auto made = folded_clones({"Aurelia", "Nera", "Tonda*", "Nera di Colle", "Belcanto"}, {{{1, 3}}});
    made->data->clones[2].incomplete = 1;
    ReportContents& c = made->contents;
    ASSERT_EQ(c.folded.original, (std::vector<int>{0, 1, 2, 4}));
    assign_pair(c, 1, 0, 3, 5);  // the group's offspring of Aurelia and Belcanto
    assign_pair(c, 2, 1, 3, 5);  // Tonda's of the group and Belcanto
    const PedigreeGraph graph = draw_pedigree(c);
    ASSERT_EQ(graph.error, "");
    const std::string dot = dot_text(graph);
    EXPECT_EQ(testing::dot_arrows(dot, "pair"), (std::multiset<Arrow>{{0, 1}, {4, 1}, {1, 2}, {4, 2}}));
    ASSERT_EQ(graph.groups.size(), 1u);
    EXPECT_EQ(graph.groups[0].nodes, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_NE(dot.find("c1 [id=\"clone1\", class=\"synonyms\""), std::string::npos);
    EXPECT_EQ(dot.find("c3 "), std::string::npos);
    const std::string svg = svg_text(graph);
    const auto nodes = testing::svg_groups(svg, "clone1\"");
    ASSERT_EQ(nodes.size(), 1u);
    std::vector<std::string> texts = testing::svg_texts(nodes.begin()->second);
    EXPECT_EQ(texts, (std::vector<std::string>{"Nera ", "101", "Nera di Colle ", "103"}));
    // The incomplete clone as read, without the reader's '*', with the mark.
    texts = testing::svg_texts(testing::svg_groups(svg, "clone2\"").begin()->second);
    EXPECT_EQ(texts, (std::vector<std::string>{"Tonda\xE2\x80\xA0 ", "102"}));
}

TEST(PedigreeGraph, NoConfidentAssignmentDrawsNothingAndSaysSo) {
    auto made = folded_clones({"A", "B", "C"});
    made->contents.trios = held_trios({testing::exact_trio(2, 0, 1, 100)});  // a trio is no assignment
    assign_pair(made->contents, 2, 0, 1, 0.5);
    const PedigreeGraph graph = draw_pedigree(made->contents);
    EXPECT_EQ(graph.error, "");
    EXPECT_TRUE(graph.groups.empty());
    EXPECT_NE(svg_text(graph).find("No assignment to draw."), std::string::npos);
    EXPECT_NE(dot_text(graph).find("digraph kin0 {\n}\n"), std::string::npos);
    // Without any analysis (no folded collection) as well.
    auto bare = testing::named_clones({"A", "B"});
    EXPECT_TRUE(draw_pedigree(bare->contents).groups.empty());
}

// A pedigree of `generations` of four clones, each clone of a later
// generation the offspring of two of the one before: one kin group.
std::unique_ptr<testing::OwnedContents> generations(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < 4 * count; ++i) names.push_back("Clone " + std::to_string(i));
    auto made = folded_clones(names);
    for (int g = 1; g < count; ++g)
        for (int k = 0; k < 4; ++k)
            assign_pair(made->contents, 4 * g + k, 4 * (g - 1) + k, 4 * (g - 1) + (k + 1) % 4, 5);
    return made;
}

TEST(PedigreeGraph, AKinGroupTooWideToReadWholeIsDrawnAsItsFamilies) {
    const auto made = generations(10);  // 40 clones, 36 offspring
    PedigreeLimits limits;
    const PedigreeGraph whole = draw_pedigree(made->contents, limits);
    ASSERT_EQ(whole.error, "");
    ASSERT_EQ(whole.groups.size(), 1u);
    EXPECT_EQ(whole.groups[0].families, 0);
    limits.group_width = whole.groups[0].width - 1;
    const PedigreeGraph split = draw_pedigree(made->contents, limits);
    ASSERT_EQ(split.error, "");
    ASSERT_EQ(split.groups.size(), 1u);
    const KinGroup& group = split.groups[0];
    EXPECT_EQ(group.nodes.size(), 40u);
    EXPECT_EQ(group.pairs, 36);
    EXPECT_EQ(group.families, 36);
    expect_readable(group, limits);
    EXPECT_LE(group.width, limits.row_width);
    // Each family: the offspring and its two parents, its two arrows.
    EXPECT_EQ(count(group.svg, "<g class=\"family\""), 36u);
    for (int g = 1; g < 10; ++g)
        for (int k = 0; k < 4; ++k) {
            const int o = 4 * g + k;
            const std::string prefix = "kin1f" + std::to_string(o) + "_";
            std::set<std::string> nodes;
            for (const auto& [id, inner] : testing::svg_groups(group.svg, prefix + "clone")) nodes.insert(id);
            const int p1 = 4 * (g - 1) + k;
            const int p2 = 4 * (g - 1) + (k + 1) % 4;
            EXPECT_EQ(nodes, (std::set<std::string>{prefix + "clone" + std::to_string(o),
                                                    prefix + "clone" + std::to_string(p1),
                                                    prefix + "clone" + std::to_string(p2)}));
            EXPECT_EQ(testing::svg_arrows(group.svg, prefix + "edge"), (std::multiset<Arrow>{{p1, o}, {p2, o}}));
        }
    // No id twice in the drawing.
    std::set<std::string> ids;
    for (std::size_t at = group.svg.find(" id=\""); at != std::string::npos; at = group.svg.find(" id=\"", at + 1)) {
        const std::string id = group.svg.substr(at + 5, group.svg.find('"', at + 5) - at - 5);
        EXPECT_TRUE(ids.insert(id).second) << id;
    }
    // The DOT text keeps the group whole.
    EXPECT_EQ(testing::dot_arrows(dot_text(split), "pair").size(), 72u);

    // A group with more nodes than laid out whole is split without trying:
    // the same families.
    limits = PedigreeLimits{};
    limits.group_nodes = 39;
    const PedigreeGraph untried = draw_pedigree(made->contents, limits);
    ASSERT_EQ(untried.groups.size(), 1u);
    EXPECT_EQ(untried.groups[0].svg, group.svg);
}

TEST(PedigreeGraph, NamesOutsideXmlAreReplacedAndTheDrawingStaysWellFormed) {
    // U+FFFF, U+FFFE, a C0 control and a surrogate written in UTF-8.
    auto made = folded_clones({"Max\xEF\xBF\xBF", "Non\xEF\xBF\xBE", "Bell\x07", "Half\xED\xB0\x80", "Plain"});
    assign_pair(made->contents, 4, 0, 1, 5);
    assign_pair(made->contents, 2, 3, 4, 5);
    const PedigreeGraph graph = draw_pedigree(made->contents);
    ASSERT_EQ(graph.error, "");
    ASSERT_EQ(graph.groups.size(), 1u);
    const std::string dot = dot_text(graph);
    const std::string svg = svg_text(graph);
    for (const std::string* text : {&dot, &svg}) {
        EXPECT_EQ(text->find("\xEF\xBF\xBF"), std::string::npos);
        EXPECT_EQ(text->find("\xEF\xBF\xBE"), std::string::npos);
        EXPECT_EQ(text->find('\x07'), std::string::npos);
        EXPECT_EQ(text->find("\xED\xB0"), std::string::npos);
    }
    std::set<std::string> texts;
    for (const std::string& text : testing::svg_texts(svg)) texts.insert(text);
    const std::string fffd = "\xEF\xBF\xBD";
    for (const std::string& name :
         std::vector<std::string>{"Max" + fffd, "Non" + fffd, "Bell" + fffd, "Half" + fffd + fffd + fffd, "Plain"})
        EXPECT_EQ(texts.count(name + " "), 1u) << name;
    if (testing::has_html5lib()) {
        testing::ScratchDir dir;
        testing::write_file(dir.path() / "pedigree.svg", svg);
        EXPECT_EQ(testing::page_check("xml", dir.path() / "pedigree.svg"), "parsed\n");
    }
}

TEST(PedigreeGraph, HostileNamesAreTextInTheGraph) {
    const std::string long_name(3000, 'L');
    auto made = folded_clones({"<script>alert(1)</script>", "Rosso & \"Bianco\" 'x'", "%s%n\\N\\G", long_name,
                               "Pfirsich \xF0\x9F\x8D\x91", "bad \xFF byte\r"});
    assign_pair(made->contents, 2, 0, 1, 5);
    assign_pair(made->contents, 5, 3, 4, 5);
    const PedigreeGraph graph = draw_pedigree(made->contents);
    ASSERT_EQ(graph.error, "");
    ASSERT_EQ(graph.groups.size(), 2u);
    const std::string svg = svg_text(graph);
    std::set<std::string> texts;
    for (std::string text : testing::svg_texts(svg)) {
        while (!text.empty() && text.back() == ' ') text.pop_back();  // the blank before the number
        texts.insert(text);
    }
    EXPECT_TRUE(texts.count("&lt;script&gt;alert(1)&lt;/script&gt;")) << svg;
    EXPECT_TRUE(texts.count("Rosso &amp; &quot;Bianco&quot; &#39;x&#39;") || texts.count("Rosso &amp; \"Bianco\" 'x'"))
        << svg;
    EXPECT_TRUE(texts.count("%s%n\\\xE2\x81\xA0N\\\xE2\x81\xA0G")) << svg;  // no Graphviz escape expanded
    EXPECT_TRUE(texts.count(std::string(60, 'L') + "\xE2\x80\xA6")) << svg;
    EXPECT_TRUE(texts.count("Pfirsich \xF0\x9F\x8D\x91")) << svg;
    EXPECT_TRUE(texts.count("bad \xEF\xBF\xBD byte")) << svg;  // the line end as read is no part of the name
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_EQ(dot_text(graph).find("<script"), std::string::npos);
}

// A collection of 300 simulated clones, 40 founders and 130 families of two
// full sibs each, analysed as the report program does: a kin group of most
// of the collection, too large to read whole.
std::unique_ptr<testing::OwnedContents> simulated_contents() {
    testing::SimulationSettings settings;
    settings.founders = 40;
    settings.families = 130;
    settings.offspring_per_family = 2;
    settings.loci = 12;
    settings.missing = 0.03;
    settings.error_rate = 0.01;
    testing::SimulatedCollection simulated = testing::simulate_collection(settings, 20261230);
    auto owned = std::make_unique<testing::OwnedContents>();
    owned->data = std::move(simulated.data);
    ReportContents& c = owned->contents;
    c.data_path = "simulated.csv";
    c.run_date = "2026-12-30T08:00:00+0000";
    c.options.mismatches = 1;
    c.options.min_loci = 6;
    c.options.threads = 4;
    c.simulation_settings.simulations = 2000;
    c.data = owned->data.get();
    analyse_collection(c, false);
    return owned;
}

TEST(PedigreeGraph, ThreeHundredSimulatedClonesDrawReadablyAndTheSameOnEveryRun) {
    const auto simulated = simulated_contents();
    ASSERT_EQ(simulated->data->clone_count, 300);
    const PedigreeLimits limits;
    const PedigreeGraph first = draw_pedigree(simulated->contents, limits);
    ASSERT_EQ(first.error, "");
    ASSERT_FALSE(first.groups.empty());
    EXPECT_GT(first.strict_pairs, 0);
    EXPECT_GT(first.relaxed_pairs, 0);
    // The largest group is too large to read whole; each is readable.
    EXPECT_GT(first.groups[0].nodes.size(), static_cast<std::size_t>(limits.group_nodes));
    EXPECT_GT(first.groups[0].families, 100);
    for (const KinGroup& group : first.groups) expect_readable(group, limits);
    // Incomplete clones carry the mark.
    EXPECT_NE(first.groups[0].svg.find("\xE2\x80\xA0 </text>"), std::string::npos);

    // Byte for byte the same on a second layout (different memory, the font
    // set-up of Graphviz on threads of its own).
    const PedigreeGraph second = draw_pedigree(simulated->contents, limits);
    EXPECT_EQ(dot_text(second), dot_text(first));
    EXPECT_EQ(svg_text(second), svg_text(first));
}

}  // namespace
}  // namespace morvanti
