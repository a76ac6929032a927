#include "report/summary.h"

#include <map>

#include "format/table_number.h"
#include "report/tables.h"

namespace morvanti {
namespace {

// Input checks shown in full; the rest are counted and left to checks.tsv.
constexpr std::size_t CHECKS_SHOWN = 10;

void put_count(TextBuffer& out, std::string_view label, std::size_t count) {
    out.put(label);
    out.put_int(static_cast<long long>(count));
}

// The numbers of unrelated items expected to pass exactly and with up to K
// failing loci, among those tested.
void put_expected(TextBuffer& out, double exact, double near, double tested) {
    out.put("; expected by chance: ");
    out.put(table_exponent(exact));
    out.put(" exact, ");
    out.put(table_exponent(near));
    out.put(" in all, of ");
    out.put(table_exponent(tested));
    out.put(" tested\n");
}

}  // namespace

void write_summary(const ReportContents& contents, const std::string& folder, TextBuffer& out) {
    const GenotypeData& data = *contents.data;
    const RelationOptions& options = contents.options;
    out.put("Read ");
    out.put_int(data.clone_count);
    out.put(" clones with ");
    out.put_int(data.locus_count);
    out.put(" loci from ");
    out.put(contents.data_path);
    out.put("\nNear tests: at most ");
    out.put_int(options.mismatches);
    out.put(options.mismatches == 1 ? " failing locus, at least " : " failing loci, at least ");
    out.put_int(options.min_loci);
    out.put(options.min_loci == 1 ? " locus compared\n" : " loci compared\n");

    std::size_t exact_pairs = 0;
    for (const IdentityPair& pair : contents.pairs) exact_pairs += pair.differing == 0 ? 1 : 0;
    put_count(out, "Identical or near-identical pairs: ", contents.pairs.size());
    put_count(out, " (exact: ", exact_pairs);
    out.put(")");
    put_expected(out, contents.expected.identical_pairs, contents.expected.near_pairs, contents.expected.tested_pairs);
    put_count(out, "Synonym groups: ", contents.groups.size());
    out.put('\n');
    std::size_t exact_duos = 0;
    for (const Duo& duo : contents.duos) exact_duos += duo.failing == 0 ? 1 : 0;
    put_count(out, "Single parent-offspring pairs (duos): ", contents.duos.size());
    put_count(out, " (exact: ", exact_duos);
    out.put(")");
    put_expected(out, contents.expected.duos, contents.expected.near_duos, contents.expected.tested_duos);
    std::size_t exact_trios = 0;
    for (const NearTrio& trio : contents.trios) exact_trios += trio.failing.empty() ? 1 : 0;
    put_count(out, "Trios: ", contents.trios.size());
    put_count(out, " (exact: ", exact_trios);
    out.put(")");
    put_expected(out, contents.expected.trios, contents.expected.near_trios, contents.expected.tested_trios);

    std::map<std::string, std::size_t> per_check;
    for (const InputCheck& check : contents.checks) ++per_check[check.check];
    put_count(out, "Input checks: ", contents.checks.size());
    bool first = true;
    for (const auto& [name, count] : per_check) {
        out.put(first ? " (" : ", ");
        first = false;
        out.put(name);
        out.put(' ');
        out.put_int(static_cast<long long>(count));
    }
    out.put(first ? "\n" : ")\n");
    for (std::size_t i = 0; i < contents.checks.size() && i < CHECKS_SHOWN; ++i) {
        const InputCheck& check = contents.checks[i];
        out.put("  ");
        if (check.line > 0) {
            out.put("line ");
            out.put_int(check.line);
            out.put(check.locus >= 0 ? ", " : ": ");
        }
        if (check.locus >= 0) {
            out.put("locus ");
            out.put(cell_text(data.loci[static_cast<std::size_t>(check.locus)].name));
            out.put(": ");
        }
        out.put(check.check);
        out.put(": ");
        out.put(cell_text(check.detail));
        out.put('\n');
    }
    if (contents.checks.size() > CHECKS_SHOWN) {
        put_count(out, "  ... and ", contents.checks.size() - CHECKS_SHOWN);
        out.put(" more in checks.tsv\n");
    }
    out.put("Tables written to ");
    out.put(folder);
    out.put('\n');
}

}  // namespace morvanti
