/*
 * Sets the length of a list against what chance alone would give, by the analytic expectation and,
 * where shuffles were run, by their mean. One function per list picks the matching counts, and
 * `put_list_chance` words the result and adds a warning when chance accounts for at least half of
 * the list.
 */
#include "report/page_list_chance.h"

#include <algorithm>
#include <cmath>

#include "format/table_number.h"
#include "report/list_counts.h"

namespace morvanti {
namespace {

ListChance with_null(std::size_t listed, double expected, const PermutationNull& null, const NullCount& count) {
    ListChance chance;
    chance.listed = listed;
    chance.expected = expected;
    chance.shuffles = null.permutations;
    // Without shuffles the permutation fields keep their defaults, and readers of a `ListChance`
    // test `shuffles` before using them.
    if (null.permutations > 0) {
        chance.permuted = count.mean;
        chance.permuted_se = count.standard_error;
        chance.permuted_se_known = true;
    }
    return chance;
}

// Decimals that show a count's first two digits, at most four; none from 10 up.
int count_decimals(double value) {
    // Written as a negation so that a NaN also ends here, with no decimals.
    if (!(value < 10)) return 0;
    if (value >= 1) return 1;
    if (value >= 0.1) return 2;
    if (value >= 0.01) return 3;
    return 4;
}

// A count for reading: "about 412", "about 0.013", "fewer than 0.0001".
void put_about(Page& page, double value) {
    // Four decimals cannot show less than 0.0001, so smaller counts are put in words. Values that
    // are not finite go on to `table_fixed`.
    if (std::isfinite(value) && value < 0.0001) {
        page.out.put(value > 0 ? "fewer than 0.0001" : "0");
        return;
    }
    page.out.put("about ");
    page.out.put(table_fixed(value, count_decimals(value)));
}

}  // namespace

ListChance pairs_chance(const ReportContents& contents) {
    const ListCounts counts = list_counts(contents);
    return with_null(counts.pairs.listed, counts.pairs.expected_near, contents.null, contents.null.pairs_near);
}

ListChance duos_chance(const ReportContents& contents) {
    const ListCounts counts = list_counts(contents);
    return with_null(counts.duos.listed, counts.duos.expected_near, contents.null, contents.null.duos_near);
}

ListChance trios_chance(const ReportContents& contents) {
    const ListCounts counts = list_counts(contents);
    // This one weighs the exact trios only; the near ones are judged apart by `near_trios_chance`.
    return with_null(counts.trios.exact, counts.trios.expected_exact, contents.null, contents.null.trios_exact);
}

ListChance near_trios_chance(const ReportContents& contents) {
    const ListCounts counts = list_counts(contents);
    const PermutationNull& null = contents.null;
    // Near counts include the exact ones, which are taken out on both sides: 50 listed with 12
    // exact leaves 38, and 40 expected with 3 exact leaves 37.
    ListChance chance = with_null(counts.trios.listed - counts.trios.exact,
                                  counts.trios.expected_near - counts.trios.expected_exact, null, null.trios_near);
    chance.permuted = null.trios_near.mean - null.trios_exact.mean;
    // The standard error of a difference does not follow from the two separate errors alone, so
    // the flag that `with_null` may have set is cleared and only the mean is shown.
    chance.permuted_se_known = false;
    return chance;
}

bool chance_explains_most(const ListChance& chance) {
    const double larger = std::max(chance.expected, chance.shuffles > 0 ? chance.permuted : 0.0);
    // The larger of the two estimates decides: for 40 listed, 20 is enough and 19 is not. An empty
    // list never qualifies.
    return chance.listed > 0 && 2 * larger >= static_cast<double>(chance.listed);
}

void put_list_chance(Page& page, const ListChance& chance, std::string_view items, std::string_view rows_tell) {
    page.out.put("<p class=\"chance\">Listed: ");
    page.out.put_int(static_cast<long long>(chance.listed));
    page.out.put(" ");
    // The singular is made by dropping the last letter, so `items` must be a plural such as
    // "pairs".
    page.out.put(chance.listed == 1 ? items.substr(0, items.size() - 1) : items);
    page.out.put(". Chance alone gives ");
    put_about(page, chance.expected);
    if (chance.shuffles <= 0) {
        page.out.put(" (analytic; no permutation null was run).</p>\n");
    } else {
        page.out.put(" (analytic) and ");
        put_about(page, chance.permuted);
        if (chance.permuted_se_known && chance.permuted >= 0.0001) {
            page.out.put(" &#177; ");
            // The error takes its decimals from the mean, so both show the same precision: 0.5 and
            // 0.123 read 0.50 and 0.12.
            page.out.put(table_fixed(chance.permuted_se, count_decimals(chance.permuted)));
        }
        page.out.put(chance.permuted_se_known ? " (permutation, " : " (permutation mean, ");
        page.out.put_int(chance.shuffles);
        page.out.put(chance.shuffles == 1 ? " shuffle).</p>\n" : " shuffles).</p>\n");
    }
    if (!chance_explains_most(chance)) return;
    page.out.put(
        "<p class=\"warning\"><strong>Chance alone explains most of this list:</strong> unrelated clones "
        "would give at least half as many ");
    page.out.put(items);
    page.out.put(" as are listed. Read the rows as candidates to check, not as findings; ");
    page.out.put(rows_tell);
    page.out.put(".</p>\n");
}

}  // namespace morvanti
