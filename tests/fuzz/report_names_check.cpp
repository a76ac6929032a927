#include "fuzz/report_names_check.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "checks/data_lines.h"
#include "checks/input_checks.h"
#include "data/allele_coding.h"
#include "data/genotype_data.h"
#include "format/console.h"
#include "format/text_buffer.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/fuzz_genotypes.h"
#include "relations/chance.h"
#include "relations/duos.h"
#include "relations/near_identity.h"
#include "relations/near_trios.h"
#include "report/report_analysis.h"
#include "report/report_contents.h"
#include "report/tables.h"
#include "stats/allele_frequencies.h"
#ifdef MORVANTI_REPORT_PAGE
#include "report/html_escape.h"
#include "report/pedigree_graph.h"
#include "report/report_page.h"
#endif

namespace morvanti::fuzz {
namespace {

constexpr int kMaxLoci = 6;
constexpr int kMaxClones = 8;

// Pieces a name byte below 8 stands for, so that short inputs reach them.
constexpr std::string_view kPieces[] = {
    "<script>alert(1)</script>", "&amp;", "%s%n", "\r\n", "\t", "\"'", "]]>", "\xE2\x80\xAE"};

GenotypeData& tables() {
    static const std::unique_ptr<GenotypeData> data = std::make_unique<GenotypeData>();
    return *data;
}

// A name from the bytes: a length byte, then the name's bytes; a length byte
// from 0xFC on repeats the next eight bytes to one to four kilobytes, for
// one name of a data set (each is written on many rows).
std::string name_from(FuzzBytes& in, bool& long_given) {
    const std::uint8_t length = in.byte();
    std::string name;
    const auto put = [&name](std::uint8_t b) {
        if (b < std::size(kPieces))
            name += kPieces[b];
        else
            name += static_cast<char>(b);
    };
    if (length >= 0xFC && !long_given) {
        long_given = true;
        std::uint8_t pattern[8];
        for (std::uint8_t& b : pattern) b = in.byte();
        const std::size_t total = 1024u * (length - 0xFBu);
        for (std::size_t i = 0; name.size() < total; ++i) put(pattern[i % 8]);
    } else {
        for (int i = 0; i < length % 40; ++i) put(in.byte());
    }
    return name;
}

void build_data(FuzzBytes& in, GenotypeData& data, std::vector<std::string>& names) {
    const int loci = in.byte() % (kMaxLoci + 1);
    bool long_given = false;
    data.locus_count = loci;
    for (int k = 0; k < loci; ++k) {
        std::string name = name_from(in, long_given);
        // The last locus name of a header may keep the line end.
        if (k == loci - 1 && (in.byte() & 1)) name += '\n';
        data.loci[static_cast<std::size_t>(k)].name = name;
        names.push_back(name);
    }
    int n = 0;
    while (n < kMaxClones && !in.empty()) {
        CloneRecord& c = data.clones[static_cast<std::size_t>(n)];
        c = CloneRecord{};
        const std::uint8_t head = in.byte();
        c.name = name_from(in, long_given);
        c.number = (head & 0x80) ? n % 3 : n + 1;  // now and then duplicate numbers
        if ((head & 0x40) && n > 0) {
            c.alleles = data.clones[static_cast<std::size_t>(head % n)].alleles;
        } else {
            for (int k = 0; k < loci; ++k) {
                AllelePair& pair = c.alleles[static_cast<std::size_t>(k)];
                pair.first = allele_from(in.byte(), 3);
                pair.second = allele_from(in.byte(), 3);
            }
        }
        names.push_back(c.name);
        finish_clone(c, loci);
        ++n;
    }
    data.clone_count = n;
    code_alleles(data);
    count_allele_copies(data);
    for (int k = 0; k < loci; ++k) store_allele_frequencies(data, k);
}

// Gives the names plain texts of their own, keeping what the report looks at
// (a locus name's line end, a clone's '*'); `hostile` puts them back.
void set_names(GenotypeData& data, const std::vector<std::string>& names, bool hostile) {
    for (int k = 0; k < data.locus_count; ++k) {
        const std::string& name = names[static_cast<std::size_t>(k)];
        data.loci[static_cast<std::size_t>(k)].name =
            hostile ? name : "locus" + std::to_string(k) + (!name.empty() && name.back() == '\n' ? "\n" : "");
    }
    for (int i = 0; i < data.clone_count; ++i) {
        CloneRecord& c = data.clones[static_cast<std::size_t>(i)];
        const std::string& name = names[static_cast<std::size_t>(data.locus_count + i)];
        c.name = hostile ? name : "clone" + std::to_string(i);
        if (c.incomplete) c.name += '*';
    }
}

std::string check_table(const char* file, std::string_view text) {
    const std::string where = std::string(file) + ": ";
    if (text.empty() || text.back() != '\n') return where + "does not end in a line end";
    if (text.find('\r') != std::string_view::npos) return where + "holds a carriage return";
    std::size_t columns = 0;
    std::size_t row = 0;
    for (std::size_t at = 0; at < text.size(); ++row) {
        const std::size_t end = text.find('\n', at);
        const std::string_view line = text.substr(at, end - at);
        std::size_t cells = 1;
        for (const char c : line) cells += c == '\t';
        if (row == 0) columns = cells;
        if (cells != columns)
            return where + "row " + std::to_string(row) + " has " + std::to_string(cells) + " cells, the header " +
                   std::to_string(columns) + ":\n" + std::string(text);
        at = end + 1;
    }
    return {};
}

#ifdef MORVANTI_REPORT_PAGE
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The markup of an HTML or SVG text, one entry a tag: its name and the names
// of its attributes. The text of script and style elements is skipped (the
// page's own); a '<' that starts no tag, an unclosed tag or attribute value,
// or an '&' that starts no character reference is a fault.
std::string markup(std::string_view html, std::vector<std::string>& tags) {
    const std::size_t n = html.size();
    const auto fault = [&](const char* what, std::size_t at) {
        const std::size_t from = at < 60 ? 0 : at - 60;
        return std::string(what) + " at byte " + std::to_string(at) + ": ..." + std::string(html.substr(from, 140)) +
               "...";
    };
    for (std::size_t i = 0; i < n;) {
        if (html[i] == '&') {
            std::size_t j = i + 1;
            if (j < n && html[j] == '#') {
                ++j;
                const bool hex = j < n && (html[j] == 'x' || html[j] == 'X');
                if (hex) ++j;
                const std::size_t digits = j;
                while (j < n && (is_digit(html[j]) || (hex && is_letter(html[j]) && (html[j] | 0x20) <= 'f'))) ++j;
                if (j == digits) return fault("an '&' that starts no reference", i);
            } else {
                const std::size_t letters = j;
                while (j < n && (is_letter(html[j]) || is_digit(html[j]))) ++j;
                if (j == letters) return fault("an '&' that starts no reference", i);
            }
            if (j >= n || html[j] != ';') return fault("an '&' that starts no reference", i);
            i = j + 1;
            continue;
        }
        if (html[i] != '<') {
            ++i;
            continue;
        }
        if (html.substr(i, 4) == "<!--") {
            const std::size_t end = html.find("-->", i + 4);
            if (end == std::string_view::npos) return fault("an unclosed comment", i);
            tags.emplace_back("!--");
            i = end + 3;
            continue;
        }
        std::size_t j = i + 1;
        if (j >= n || !(is_letter(html[j]) || html[j] == '/' || html[j] == '!' || html[j] == '?'))
            return fault("a '<' outside markup", i);
        ++j;
        while (j < n && !is_space(html[j]) && html[j] != '>' && html[j] != '/') ++j;
        std::string tag(html.substr(i + 1, j - i - 1));
        for (;;) {
            while (j < n && is_space(html[j])) ++j;
            if (j >= n) return fault("an unclosed tag", i);
            if (html[j] == '>') {
                ++j;
                break;
            }
            if (html[j] == '/' || html[j] == '?') {
                ++j;
                continue;
            }
            const std::size_t name = j;
            while (j < n && !is_space(html[j]) && html[j] != '=' && html[j] != '>' && html[j] != '/') ++j;
            tag += " " + std::string(html.substr(name, j - name));
            while (j < n && is_space(html[j])) ++j;
            if (j < n && html[j] == '=') {
                ++j;
                while (j < n && is_space(html[j])) ++j;
                if (j < n && (html[j] == '"' || html[j] == '\'')) {
                    const std::size_t close = html.find(html[j], j + 1);
                    if (close == std::string_view::npos) return fault("an unclosed attribute value", j);
                    j = close + 1;
                } else {
                    while (j < n && !is_space(html[j]) && html[j] != '>') ++j;
                }
            }
        }
        const std::string element = tag.substr(0, tag.find(' '));
        tags.push_back(std::move(tag));
        i = j;
        if (element == "script" || element == "style") {
            const std::size_t end = html.find(element == "script" ? "</script" : "</style", i);
            if (end == std::string_view::npos) return fault("an unclosed script or style", i);
            i = end;
        }
    }
    return {};
}

std::string tag_list(const std::vector<std::string>& tags) {
    std::string out;
    for (const std::string& tag : tags) out += "<" + tag + ">\n";
    return out;
}

// The HTML-like labels of a DOT text hold only the line breaks and fonts of
// the pedigree's nodes.
std::string check_dot_labels(std::string_view dot) {
    for (std::size_t at = dot.find("label=<"); at != std::string_view::npos; at = dot.find("label=<", at)) {
        at += 7;
        int depth = 1;
        std::size_t end = at;
        for (; end < dot.size() && depth > 0; ++end) depth += dot[end] == '<' ? 1 : dot[end] == '>' ? -1 : 0;
        if (depth != 0) return "pedigree.dot: an unclosed label:\n" + std::string(dot);
        std::vector<std::string> tags;
        const std::string_view label = dot.substr(at, end - 1 - at);
        if (std::string fault = markup(label, tags); !fault.empty()) return "pedigree.dot label: " + fault;
        for (const std::string& tag : tags)
            if (tag != "BR" && tag != "FONT POINT-SIZE COLOR" && tag != "/FONT")
                return "pedigree.dot: a label holds <" + tag + ">:\n" + std::string(label);
        at = end;
    }
    return {};
}

// The page written with these names, its markup beside the markup with plain
// names, every locus name on it escaped.
std::string check_page(ReportContents& contents, GenotypeData& data, const std::vector<std::string>& names,
                       bool drawn) {
    static TextBuffer page;
    std::vector<std::string> tags[2];
    // The checks of these names on both pages: some of them look at names
    // (homonyms, characters XML does not allow), so the two pages keep the
    // same rows while their text holds these names.
    set_names(data, names, true);
    contents.checks = check_input(data, DataLines{});
    for (const bool hostile : {false, true}) {
        set_names(data, names, hostile);
        page.clear();
        write_report_page(contents, PedigreeGraph{}, page);
        if (std::string fault = markup(page.text(), tags[hostile]); !fault.empty())
            return std::string("index.html") + (hostile ? "" : " with plain names") + ": " + fault;
    }
    if (tags[0] != tags[1])
        return "index.html: the markup differs from that with plain names\nplain names:\n" + tag_list(tags[0]) +
               "\nthese names:\n" + tag_list(tags[1]);
    for (int k = 0; k < data.locus_count; ++k) {
        const std::string escaped = html_escape(data.loci[static_cast<std::size_t>(k)].name);
        if (page.text().find(escaped) == std::string_view::npos)
            return "index.html: the name of locus " + std::to_string(k + 1) + " is not on the page as " + escaped;
    }
    if (!drawn) return {};

    const PedigreeGraph pedigree = draw_pedigree(contents);
    if (!pedigree.error.empty()) return "pedigree: " + pedigree.error;
    TextBuffer dot;
    write_pedigree_dot(pedigree, dot);
    if (std::string fault = check_dot_labels(dot.text()); !fault.empty()) return fault;
    // The drawing Graphviz made of the labels: markup of its own only.
    TextBuffer svg;
    write_pedigree_svg(pedigree, svg);
    std::vector<std::string> svg_tags;
    if (std::string fault = markup(svg.text(), svg_tags); !fault.empty()) return "pedigree.svg: " + fault;
    for (const std::string& tag : svg_tags)
        if (tag.rfind("script", 0) == 0 || tag.find(" on") != std::string::npos)
            return "pedigree.svg holds <" + tag + ">";
    page.clear();
    write_report_page(contents, pedigree, page);
    std::vector<std::string> drawn_tags;
    if (std::string fault = markup(page.text(), drawn_tags); !fault.empty())
        return "index.html with the pedigree: " + fault;
    return {};
}
#endif

}  // namespace

std::string check_report_names(const std::uint8_t* bytes, std::size_t size) {
    FuzzBytes in(bytes, size);
    const std::uint8_t how = in.byte();
    GenotypeData& data = tables();
    std::vector<std::string> names;
    // Messages of the coding and counting are not looked at.
    static std::FILE* const sink = std::fopen("/dev/null", "w");
    if (sink != nullptr) redirect_console(sink);
    build_data(in, data, names);
    redirect_console(stdout);

    ReportContents contents;
    contents.data_path = "names.csv";
    contents.run_date = "2026-01-01T00:00:00+0000";
    contents.data = &data;
    contents.options.mismatches = how & 1;
    contents.options.min_loci = (how >> 1) & 3;
    contents.options.threads = 1;
    contents.null_settings.permutations = (how >> 6 & 1) != 0 ? 2 : 0;
    analyse_collection(contents, false);

    static TextBuffer table;
    for (const TableFile& file : TABLE_FILES) {
        table.clear();
        file.write(contents, table);
        if (std::string fault = check_table(file.name, table.text()); !fault.empty()) return fault;
    }
#ifdef MORVANTI_REPORT_PAGE
    // The layout takes most of the time: one input in eight is drawn.
    return check_page(contents, data, names, (how >> 3 & 7) == 7);
#else
    return {};
#endif
}

}  // namespace morvanti::fuzz
