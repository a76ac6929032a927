#include "report/pedigree_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "example_contents.h"
#include "graph_text.h"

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

TEST(PedigreeGraph, ExampleHoldsExactlyItsTriosAsArrowsAndItsGroupsAsFoldedNodes) {
    const auto example = testing::example_contents();
    const ReportContents& contents = example->contents;
    const PedigreeGraph graph = draw_pedigree(contents);
    ASSERT_EQ(graph.error, "");
    const std::string dot = dot_text(graph);
    const std::string svg = svg_text(graph);

    // The three trios of the example, and no near-miss trio.
    std::multiset<Arrow> expected;
    std::set<std::string> trios;
    for (const NearTrio& trio : contents.trios) {
        ASSERT_TRUE(trio.failing.empty());
        expected.insert({trio.parent1, trio.offspring});
        expected.insert({trio.parent2, trio.offspring});
        const auto name = [&](int clone) { return contents.data->clones[static_cast<std::size_t>(clone)].name; };
        trios.insert(name(trio.offspring) + " = " + name(trio.parent1) + " x " + name(trio.parent2));
    }
    EXPECT_EQ(trios, (std::set<std::string>{"Dorina = Doralba x Uvalba", "Doralba Tardiva = Doralba x Fumosa",
                                            "Lucortensia = Lucente x Ortensia"}));
    EXPECT_EQ(testing::dot_arrows(dot, "trio"), expected);
    EXPECT_EQ(testing::svg_arrows(svg, "trio"), expected);
    EXPECT_TRUE(testing::svg_arrows(svg, "near").empty());
    EXPECT_EQ(graph.trios_drawn, 3);

    // Doralba's family of five, Lucortensia's of three, and Brunetta with
    // Erbaluna, the one exact duo that no trio explains.
    ASSERT_EQ(graph.groups.size(), 3u);
    EXPECT_EQ(graph.groups[0].nodes.size(), 5u);
    EXPECT_EQ(graph.groups[0].trios, 2);
    EXPECT_EQ(graph.groups[1].nodes.size(), 3u);
    EXPECT_EQ(graph.groups[2].nodes, (std::vector<int>{example->position("Brunetta"), example->position("Erbaluna")}));
    EXPECT_EQ(graph.groups[2].duos, 1);
    for (const KinGroup& group : graph.groups) EXPECT_NE(group.svg.find("<svg"), std::string::npos);

    // The synonyms are related to no trio, so the example draws no folded node;
    // make Fiorella's group the offspring of a trio to see one.
    auto folded = testing::example_contents();
    const int fiorella = folded->position("Fiorella");
    const int nera = folded->position("Nera di Colle");
    folded->contents.trios.push_back(
        testing::exact_trio(nera, folded->position("Aurelia"), folded->position("Belcanto"), 5e4));
    const PedigreeGraph with_group = draw_pedigree(folded->contents);
    const std::string folded_svg = svg_text(with_group);
    const auto nodes = testing::svg_groups(folded_svg, "clone" + std::to_string(fiorella));
    ASSERT_EQ(nodes.size(), 1u);
    const std::string& node = nodes.begin()->second;
    EXPECT_NE(node.find("Fiorella"), std::string::npos);
    EXPECT_NE(node.find("Nera di Colle"), std::string::npos);
    EXPECT_TRUE(testing::svg_groups(folded_svg, "clone" + std::to_string(nera) + "\"").empty());
    const std::string folded_dot = dot_text(with_group);
    EXPECT_NE(folded_dot.find("c" + std::to_string(fiorella) + " [id=\"clone" + std::to_string(fiorella) +
                              "\", class=\"synonyms\""),
              std::string::npos);
    EXPECT_EQ(testing::dot_arrows(folded_dot, "trio").count({folded->position("Aurelia"), fiorella}), 1u);
}

TEST(PedigreeGraph, HundredsOfTriosDrawAsSeparateKinGroupsLargestFirst) {
    // 300 families of three, then one of five clones with two trios.
    std::vector<std::string> names;
    for (int i = 0; i < 905; ++i) names.push_back("Clone " + std::to_string(i));
    auto made = testing::named_clones(names);
    for (int family = 0; family < 300; ++family)
        made->contents.trios.push_back(testing::exact_trio(3 * family + 2, 3 * family, 3 * family + 1, 1e3 + family));
    made->contents.trios.push_back(testing::exact_trio(902, 900, 901, 10));
    made->contents.trios.push_back(testing::exact_trio(904, 902, 903, 10));

    const PedigreeGraph graph = draw_pedigree(made->contents);
    ASSERT_EQ(graph.error, "");
    ASSERT_EQ(graph.groups.size(), 301u);
    EXPECT_EQ(graph.groups[0].nodes, (std::vector<int>{900, 901, 902, 903, 904}));
    EXPECT_EQ(graph.groups[0].trios, 2);
    for (std::size_t g = 1; g < graph.groups.size(); ++g) {
        EXPECT_EQ(graph.groups[g].nodes.size(), 3u);
        EXPECT_EQ(graph.groups[g].trios, 1);
        EXPECT_NE(graph.groups[g].svg.find("</svg>"), std::string::npos);
    }
    EXPECT_EQ(graph.groups[1].nodes, (std::vector<int>{0, 1, 2}));  // ties by their first clone
    const std::string dot = dot_text(graph);
    EXPECT_EQ(testing::dot_arrows(dot, "trio").size(), 604u);
    EXPECT_EQ(testing::svg_arrows(svg_text(graph), "trio").size(), 604u);
}

TEST(PedigreeGraph, ACrowdedKinGroupStopsAtItsArrowLimitAndStillDraws) {
    // A thousand random trios among 400 clones make one tangle; unbounded, dot
    // takes minutes over it.
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) names.push_back("Clone " + std::to_string(i));
    auto made = testing::named_clones(names);
    unsigned state = 12345;
    const auto next = [&] { return static_cast<int>((state = state * 1103515245u + 12345u) >> 16) % 400; };
    while (made->contents.trios.size() < 1000) {
        const int o = next(), a = next(), b = next();
        if (o != a && o != b && a != b) made->contents.trios.push_back(testing::exact_trio(o, a, b, 1.0 + next()));
    }
    PedigreeLimits limits;
    limits.group_arrows = 120;
    const PedigreeGraph graph = draw_pedigree(made->contents, limits);
    ASSERT_EQ(graph.error, "");
    EXPECT_EQ(graph.trios_listed, 1000);
    EXPECT_LT(graph.trios_drawn, 1000);
    EXPECT_GT(graph.trios_drawn, 0);
    int arrows = 0;
    for (const KinGroup& group : graph.groups) {
        EXPECT_LE(2 * group.trios, limits.group_arrows);
        EXPECT_NE(group.svg.find("</svg>"), std::string::npos);
        arrows += 2 * group.trios;
    }
    EXPECT_EQ(arrows, 2 * graph.trios_drawn);
    // The strongest trio is among those drawn.
    const NearTrio& strongest = *std::max_element(
        made->contents.trios.begin(), made->contents.trios.end(),
        [](const NearTrio& x, const NearTrio& y) { return x.observed.values[0] < y.observed.values[0]; });
    EXPECT_EQ(testing::dot_arrows(dot_text(graph), "trio").count({strongest.parent1, strongest.offspring}), 1u);
}

TEST(PedigreeGraph, DrawsNearMissTriosDashedAndOnlyNewStrongDuos) {
    auto made = testing::named_clones({"A", "B", "C", "D", "E", "F", "G"});
    made->contents.trios.push_back(testing::exact_trio(2, 0, 1, 100));
    NearTrio near = testing::exact_trio(3, 0, 1, 50);
    near.failing = {{0, FailureCause::null_allele}};
    made->contents.trios.push_back(near);
    made->contents.duos = {testing::duo(0, 2, 40),    // already a trio arrow
                           testing::duo(4, 5, 30),    // drawn
                           testing::duo(5, 6, 0.5)};  // weaker than unrelated: left out
    Duo failing = testing::duo(4, 6, 80);
    failing.failing = 1;
    made->contents.duos.push_back(failing);  // fails at a locus: left out

    const PedigreeGraph graph = draw_pedigree(made->contents);
    ASSERT_EQ(graph.error, "");
    const std::string dot = dot_text(graph);
    EXPECT_EQ(testing::dot_arrows(dot, "near-trio"), (std::multiset<Arrow>{{0, 3}, {1, 3}}));
    EXPECT_NE(dot.find("class=\"near-trio\", style=dashed"), std::string::npos);
    EXPECT_EQ(testing::dot_arrows(dot, "duo"), (std::multiset<Arrow>{{4, 5}}));
    EXPECT_EQ(graph.duos_drawn, 1);
    ASSERT_EQ(graph.groups.size(), 2u);
    EXPECT_EQ(graph.groups[0].nodes, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(graph.groups[1].nodes, (std::vector<int>{4, 5}));
    EXPECT_NE(svg_text(graph).find("stroke-dasharray"), std::string::npos);
}

TEST(PedigreeGraph, TriosAmongSynonymsAreNotDrawnAndUnrelatedClonesAreLeftOut) {
    auto made = testing::named_clones({"A", "A again", "B", "C"});
    made->contents.groups = {{{0, 1}}};
    made->contents.trios.push_back(testing::exact_trio(1, 0, 2, 100));  // its offspring is a synonym of a parent
    const PedigreeGraph graph = draw_pedigree(made->contents);
    EXPECT_EQ(graph.error, "");
    EXPECT_TRUE(graph.groups.empty());
    EXPECT_EQ(graph.trios_listed, 1);
    EXPECT_EQ(graph.trios_drawn, 0);
    EXPECT_NE(svg_text(graph).find("No relations to draw."), std::string::npos);
    EXPECT_NE(dot_text(graph).find("digraph"), std::string::npos);
}

TEST(PedigreeGraph, HostileNamesAreTextInTheGraph) {
    const std::string long_name(3000, 'L');
    auto made = testing::named_clones({"<script>alert(1)</script>", "Rosso & \"Bianco\" 'x'", "%s%n\\N\\G", long_name,
                                       "Pfirsich \xF0\x9F\x8D\x91", "bad \xFF byte\r"});
    made->contents.trios.push_back(testing::exact_trio(2, 0, 1, 100));
    made->contents.trios.push_back(testing::exact_trio(5, 3, 4, 100));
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
    EXPECT_TRUE(texts.count("bad \xEF\xBF\xBD byte\xE2\x90\x8D")) << svg;
    EXPECT_EQ(svg.find("<script"), std::string::npos);
    EXPECT_EQ(dot_text(graph).find("<script"), std::string::npos);
}

}  // namespace
}  // namespace morvanti
