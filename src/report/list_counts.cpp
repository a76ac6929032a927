#include "report/list_counts.h"

namespace morvanti {

ListCounts list_counts(const ReportContents& contents) {
    const ChanceExpectations& e = contents.expected;
    ListCounts counts;
    counts.pairs = {
        "Identical or near-identical pairs", contents.pairs.size(), 0, e.identical_pairs, e.near_pairs, e.tested_pairs};
    for (const IdentityPair& pair : contents.pairs) counts.pairs.exact += pair.differing == 0 ? 1 : 0;
    counts.duos = {"Single parent-offspring pairs (duos)", contents.duos.size(), 0, e.duos, e.near_duos, e.tested_duos};
    for (const Duo& duo : contents.duos) counts.duos.exact += duo.failing == 0 ? 1 : 0;
    counts.trios = {"Trios", contents.trios.size(), 0, e.trios, e.near_trios, e.tested_trios};
    for (const NearTrio& trio : contents.trios) counts.trios.exact += trio.failing.empty() ? 1 : 0;
    return counts;
}

}  // namespace morvanti
