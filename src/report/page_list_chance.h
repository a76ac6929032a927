#pragma once

#include <cstddef>
#include <string_view>

#include "report/page_writer.h"
#include "report/report_contents.h"

namespace morvanti {

// One list of the page beside the number of items that chance alone gives:
// unrelated clones expected to pass (analytic, over the units tested) and the
// mean count of the collections shuffled by the permutation null.
struct ListChance {
    std::size_t listed = 0;
    double expected = 0;
    int shuffles = 0;  // 0: no permutation null ran
    double permuted = 0;
    double permuted_se = 0;
    bool permuted_se_known = false;  // not for a difference of two null counts
};

// The four lists of the page, from the list counts and the null: the near-
// identical pairs, the duos, the exact trios and the near-miss trios (the
// trios with a failing locus: the near figures less the exact ones).
ListChance pairs_chance(const ReportContents& contents);
ListChance duos_chance(const ReportContents& contents);
ListChance trios_chance(const ReportContents& contents);
ListChance near_trios_chance(const ReportContents& contents);

// Chance explains most of a list when the larger of the two figures is at
// least half the listed count.
bool chance_explains_most(const ListChance& chance);

// "Listed: 3 trios. Chance alone gives about 0.0011 (analytic) and ..." and,
// when chance explains most of the list, a warning that says so. `items` is a
// plural in -s ("trios"); `rows_tell` says what tells the rows apart.
void put_list_chance(Page& page, const ListChance& chance, std::string_view items, std::string_view rows_tell);

}  // namespace morvanti
