#include "report/report_page.h"

#include <filesystem>

#include "report/page_accessions.h"
#include "report/page_assignments.h"
#include "report/page_checks.h"
#include "report/page_claims.h"
#include "report/page_identity.h"
#include "report/page_loci.h"
#include "report/page_parentage.h"
#include "report/page_pedigree.h"
#include "report/page_script.h"
#include "report/page_style.h"
#include "report/page_summary.h"
#include "report/page_writer.h"

namespace morvanti {
namespace {

// The style sheet and the script are the asset files, embedded by the build
// with their SHA-256 hashes; the page's Content-Security-Policy admits exactly
// these two, so nothing else can run or style the page, whatever a name holds.
void put_head(Page& page) {
    page.out.put("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
    page.out.put("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src '");
    page.out.put(PAGE_STYLE_HASH);
    page.out.put("'; script-src '");
    page.out.put(PAGE_SCRIPT_HASH);
    page.out.put("'; img-src 'none'; base-uri 'none'; form-action 'none'\">\n");
    page.out.put("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    page.out.put("<title>MORVANTI report: ");
    put_text(page, std::filesystem::path(page.contents.data_path).filename().string());
    page.out.put("</title>\n<style>");
    page.out.put(PAGE_STYLE);
    page.out.put("</style>\n</head>\n<body>\n<main>\n");
}

void put_contents_list(Page& page) {
    page.out.put(
        "<nav class=\"toc\" aria-label=\"Contents\"><strong>Contents</strong><ol>\n"
        "<li><a href=\"#summary\">Summary</a></li>\n"
        "<li><a href=\"#accessions\">Accessions</a></li>\n"
        "<li><a href=\"#assignments\">Assignments</a></li>\n");
    if (page.contents.pedigree_given) page.out.put("<li><a href=\"#claims\">Recorded pedigrees</a></li>\n");
    page.out.put(
        "<li><a href=\"#checks\">Input checks</a></li>\n"
        "<li><a href=\"#loci\">Loci</a></li>\n"
        "<li><a href=\"#identity\">Identity</a></li>\n"
        "<li><a href=\"#parentage\">Parentage</a></li>\n"
        "<li><a href=\"#pedigree\">Pedigree</a></li>\n"
        "</ol></nav>\n");
}

}  // namespace

void write_report_page(const ReportContents& contents, const PedigreeGraph& pedigree, TextBuffer& out) {
    Page page = page_of(contents, out);
    put_head(page);
    page.out.put("<header>\n<h1>MORVANTI report</h1>\n<p class=\"lead\">");
    put_text(page, contents.data_path);
    page.out.put(" &#183; ");
    put_text(page, contents.run_date);
    page.out.put("</p>\n</header>\n");
    put_contents_list(page);
    put_summary_section(contents, out);
    put_accessions_section(contents, out);
    put_assignments_section(contents, out);
    put_claims_section(contents, out);
    put_checks_section(contents, out);
    put_loci_section(contents, out);
    put_identity_section(contents, out);
    put_parentage_section(contents, out);
    put_pedigree_section(contents, pedigree, out);
    page.out.put("</main>\n<script>");
    page.out.put(PAGE_SCRIPT);
    page.out.put("</script>\n</body>\n</html>\n");
}

PageTexts render_page_files(const ReportContents& contents) {
    const PedigreeGraph pedigree = draw_pedigree(contents);
    PageTexts texts;
    TextBuffer text;
    write_report_page(contents, pedigree, text);
    texts[0] = text.text();
    text.clear();
    write_pedigree_dot(pedigree, text);
    texts[1] = text.text();
    text.clear();
    write_pedigree_svg(pedigree, text);
    texts[2] = text.text();
    return texts;
}

}  // namespace morvanti
