// The report page as headless Chromium lays it out at the width of a phone, a
// laptop and a wide screen, on the example and on a simulated collection of
// 300 clones: nothing leaves the screen sideways outside the boxes that
// scroll, and the pedigree's labels keep a legible size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "browser.h"
#include "data/clone_name.h"
#include "example_contents.h"
#include "support/run_program.h"
#include "support/simulated_collection.h"

namespace morvanti {
namespace {

namespace fs = std::filesystem;

// A data file of the simulator's collection: 200 founders and 50 families of
// two offspring, a few genotypes missing (those clones are incomplete) and
// mistyped, one name far wider than any screen and one with markup in it.
std::string simulated_data_file() {
    testing::SimulationSettings settings;
    settings.founders = 200;
    settings.loci = 12;
    settings.families = 50;
    settings.missing = 0.02;
    settings.error_rate = 0.005;
    const testing::SimulatedCollection collection = testing::simulate_collection(settings, 20261230);
    const GenotypeData& data = *collection.data;
    std::string text = "Nr,Name";
    for (int k = 0; k < data.locus_count; ++k) text += "," + data.loci[static_cast<std::size_t>(k)].name + ",";
    text += "\n";
    for (int c = 0; c < data.clone_count; ++c) {
        const CloneRecord& clone = data.clones[static_cast<std::size_t>(c)];
        std::string name(name_as_read(clone));
        if (c == settings.founders) name = std::string(300, 'W') + "-end";
        if (c == settings.founders + 1) name = "Rosso & Bianco <b>";
        text += std::to_string(clone.number) + "," + name;
        for (int k = 0; k < data.locus_count; ++k)
            for (const int size :
                 {clone.alleles[static_cast<std::size_t>(k)].first, clone.alleles[static_cast<std::size_t>(k)].second})
                text +=
                    size < 0
                        ? std::string(",")
                        : "," +
                              std::to_string(
                                  data.loci[static_cast<std::size_t>(k)].allele_sizes[static_cast<std::size_t>(size)]);
        text += "\n";
    }
    return text;
}

// Runs the report program on the named collection in `dir`; its page.
fs::path report_page(const std::string& collection, const fs::path& dir) {
    const fs::path data = dir / (collection + ".csv");
    if (collection == "example")
        fs::copy_file(testing::example_path(), data);
    else
        testing::write_file(data, simulated_data_file());
    const testing::ReportRunResult run =
        testing::run_report(dir, "-q " + testing::shell_quote(data.filename().string()));
    EXPECT_EQ(run.status, 0) << run.err;
    return dir / (collection + ".report") / "index.html";
}

struct Measured {
    std::string lines;    // what layout_check.js found
    std::string console;  // console messages of both documents
    std::string requests;
};

// Opens the page with the layout check in a frame `width` pixels wide (a
// browser window cannot be made narrower than 500 pixels).
Measured measure(const fs::path& page, int width, const fs::path& work) {
    const std::string measured = testing::page_check("instrument", page);
    EXPECT_EQ(measured.rfind("failed", 0), std::string::npos) << measured;
    const fs::path frame = page.parent_path() / ("frame-" + std::to_string(width) + ".html");
    testing::write_file(frame,
                        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>frame</title></head>"
                        "<body style=\"margin:0\"><iframe src=\"" +
                            fs::path(measured.substr(0, measured.find('\n'))).filename().string() + "\" width=\"" +
                            std::to_string(width) +
                            "\" height=\"900\" style=\"border:0;display:block\"></iframe>"
                            "<pre id=\"layout-check\"></pre><script>window.addEventListener('message',"
                            "function(e){document.getElementById('layout-check').textContent=e.data;});"
                            "</script></body></html>");
    const testing::BrowserRun run =
        testing::open_in_chromium(frame, work, "--hide-scrollbars --virtual-time-budget=5000 --dump-dom");
    EXPECT_EQ(run.status, 0) << run.log;
    Measured result;
    const std::string open = "<pre id=\"layout-check\">";
    const std::size_t at = run.out.find(open);
    if (at != std::string::npos)
        result.lines = run.out.substr(at + open.size(), run.out.find("</pre>", at) - at - open.size()) + "\n";
    result.console = testing::console_lines(run.log);
    result.requests = testing::page_check("requests", run.net_log);
    return result;
}

// The lines that begin with one of the prefixes.
std::string lines_with(const std::string& lines, std::initializer_list<std::string_view> prefixes) {
    std::string found;
    std::size_t at = 0;
    while (at < lines.size()) {
        const std::size_t end = lines.find('\n', at);
        const std::string line = lines.substr(at, end - at);
        for (const std::string_view prefix : prefixes)
            if (line.starts_with(prefix)) found += line + "\n";
        at = end == std::string::npos ? lines.size() : end + 1;
    }
    return found;
}

class PageLayout : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(PageLayout, NothingLeavesTheScreenOutsideTheScrollingBoxesAndNothingIsLoggedOrFetched) {
    if (testing::chromium_path().empty()) GTEST_SKIP() << "no chromium";
    const auto& [collection, width] = GetParam();
    testing::ScratchDir dir;
    const Measured page = measure(report_page(collection, dir.path()), width, dir.path());
    EXPECT_EQ(lines_with(page.lines, {"viewport"}), "viewport " + std::to_string(width) + "\n");
    EXPECT_EQ(lines_with(page.lines, {"wide", "page scrolls"}), "") << page.lines;
    EXPECT_EQ(page.console, "");
    EXPECT_EQ(page.requests, "");
}

INSTANTIATE_TEST_SUITE_P(Widths, PageLayout,
                         ::testing::Combine(::testing::Values("example", "simulated"),
                                            ::testing::Values(360, 1024, 1920)),
                         [](const auto& info) {
                             return std::get<0>(info.param) + "At" + std::to_string(std::get<1>(info.param));
                         });

TEST(PedigreeDrawing, EveryLabelIsAtLeastNinePixelsHighOnAPhone) {
    if (testing::chromium_path().empty()) GTEST_SKIP() << "no chromium";
    for (const std::string collection : {"example", "simulated"}) {
        testing::ScratchDir dir;
        const Measured page = measure(report_page(collection, dir.path()), 360, dir.path());
        EXPECT_NE(lines_with(page.lines, {"labels"}), "labels 0\n") << collection;
        EXPECT_EQ(lines_with(page.lines, {"small label"}), "") << collection;
    }
}

TEST(SimulatedPage, ParsesAsStrictHtml5AndAdmitsItsStyleAndScriptByTheirHashes) {
    if (!testing::has_html5lib()) GTEST_SKIP() << "no python3-html5lib";
    testing::ScratchDir dir;
    const fs::path page = report_page("simulated", dir.path());
    EXPECT_EQ(testing::page_check("parse", page), "parsed\n");
    EXPECT_EQ(testing::page_check("csp", page), "style matched\nscript matched\n");
}

// The check must see what it looks for: a box too wide outside a scrolling
// box and a label too small in a drawing, but not a wide table that scrolls.
TEST(LayoutCheck, SeesAWideBoxAndASmallLabelButNotWhatScrolls) {
    if (testing::chromium_path().empty()) GTEST_SKIP() << "no chromium";
    testing::ScratchDir dir;
    const fs::path page = dir.path() / "made.html";
    testing::write_file(page,
                        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta http-equiv=\"Content-Security-"
                        "Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; script-src "
                        "'unsafe-inline'\"><title>t</title></head><body>"
                        "<p class=\"too-wide\" style=\"width:900px\">wide</p>"
                        "<div class=\"scroll\" style=\"overflow-x:auto\"><table style=\"width:900px\"><tr><td>t</td>"
                        "</tr></table></div><div class=\"drawing\" style=\"overflow:auto\"><svg width=\"900\" "
                        "height=\"40\"><text x=\"0\" y=\"20\" font-size=\"20\">big</text><text x=\"0\" y=\"30\" "
                        "font-size=\"5\">tiny</text></svg></div></body></html>");
    const Measured measured = measure(page, 360, dir.path());
    EXPECT_EQ(lines_with(measured.lines, {"wide"}), "wide p.too-wide 8 908\n") << measured.lines;
    EXPECT_FALSE(lines_with(measured.lines, {"page scrolls"}).empty()) << measured.lines;
    EXPECT_EQ(lines_with(measured.lines, {"labels", "small label"}).rfind("labels 2\nsmall label ", 0), 0u)
        << measured.lines;
}

}  // namespace
}  // namespace morvanti
