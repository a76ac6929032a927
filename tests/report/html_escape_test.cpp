/*
 * Compares html_escape and html_escape_cut with the exact bytes expected of them. The first is run
 * over a table of markup, control characters and malformed UTF-8, the second over names at and
 * beyond a length limit. No input is refused: what cannot be shown is replaced by a visible
 * character.
 */
#include "report/html_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace morvanti {
namespace {

struct EscapeCase {
    std::string text;
    std::string escaped;
};

TEST(HtmlEscape, MarkupControlsAndBadBytesBecomeText) {
    // Tab, line feed and carriage return become U+2400 plus their code, so 0x0D gives U+240D.
    // Malformed UTF-8 gives one U+FFFD per byte: the cut sequence E2 82 gives two. Some literals
    // are split because a hex escape would swallow a following "b".
    const EscapeCase cases[] = {
        {"Aurelia", "Aurelia"},
        {"", ""},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"Rosso & Bianco", "Rosso &amp; Bianco"},
        {"&amp;", "&amp;amp;"},
        {"\"quoted\" 'single'", "&quot;quoted&quot; &#39;single&#39;"},
        {"%s%n%d", "%s%n%d"},
        {"Schönbrunner Gelbe", "Schönbrunner Gelbe"},
        {"桃 🍑", "桃 🍑"},
        {"CSe12\r", "CSe12\xE2\x90\x8D"},  // a kept line end shows as U+240D
        {"a\tb\n",
         "a\xE2\x90\x89"
         "b\xE2\x90\x8A"},  // tab and line feed as pictures
        {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},  // other C0 controls are no XML characters
        {"bell\x07 esc\x1B", "bell\xEF\xBF\xBD esc\xEF\xBF\xBD"},
        {"nonchar \xEF\xBF\xBE|\xEF\xBF\xBF|", "nonchar \xEF\xBF\xBD|\xEF\xBF\xBD|"},  // U+FFFE, U+FFFF
        // U+FFFD and U+E000 are XML characters.
        {"kept \xEF\xBF\xBD \xEE\x80\x80", "kept \xEF\xBF\xBD \xEE\x80\x80"},
        {"del\x7F", "del\xE2\x90\xA1"},
        {"Latin-1 \xE9t\xE9", "Latin-1 \xEF\xBF\xBDt\xEF\xBF\xBD"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},            // a sequence cut short
        {"overlong \xC0\xBC", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},  // '<' written in two bytes
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"C1 \xC2\x85", "C1 \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(html_escape(c.text), c.escaped) << c.text;
}

TEST(HtmlEscape, CutCountsCharactersNotBytes) {
    // A name of exactly the limit gets no ellipsis.
    EXPECT_EQ(html_escape_cut("Doralba", 7), "Doralba");
    EXPECT_EQ(html_escape_cut("Doralba Tardiva", 7), "Doralba\xE2\x80\xA6");
    EXPECT_EQ(html_escape_cut("ÄÖÜäöü", 3), "ÄÖÜ\xE2\x80\xA6");
    // The limit counts characters before escaping: two "<" are kept, though they take eight
    // characters as entities.
    EXPECT_EQ(html_escape_cut("<<<<", 2), "&lt;&lt;\xE2\x80\xA6");
    EXPECT_EQ(html_escape_cut(std::string(5000, 'x'), 60), std::string(60, 'x') + "\xE2\x80\xA6");
}

}  // namespace
}  // namespace morvanti
