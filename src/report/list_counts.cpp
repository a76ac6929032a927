/*
 * Turns the stored lists of a run into counts. Exact pairs and duos are tallied here by walking
 * their lists, the trios bring their own exact count, and the numbers expected by chance are
 * copied from `run_chances`.
 */
#include "report/list_counts.h"

#include <algorithm>

namespace morvanti {

ListCounts list_counts(const ReportContents& contents) {
    const RunChances& e = contents.run_chances;
    ListCounts counts;
    counts.pairs = {"Identical or near-identical pairs", contents.pairs.size(), 0, e.pairs_exact.value,
                    e.pairs_near.value, e.tested_pairs};
    for (const IdentityPair& pair : contents.pairs) counts.pairs.exact += pair.differing == 0 ? 1 : 0;
    counts.duos = {"Single parent-offspring pairs (duos)", contents.duos.size(), 0, e.duos_exact.value,
                   e.duos_near.value, e.tested_duos};
    for (const Duo& duo : contents.duos) {
        counts.duos.exact += duo.failing == 0 ? 1 : 0;
        const PairScore& s = duo.score;
        // The two tallies are independent: lods of 9 for same, 7 for sibs and 5 for
        // parent-offspring add one to both. A tie adds nothing.
        counts.duos_likelier_sibs += std::max(s.lod_full_sibs, s.lod_half_sibs) > s.lod_parent_offspring ? 1 : 0;
        counts.duos_likelier_same += s.lod_same > s.lod_parent_offspring ? 1 : 0;
    }
    counts.trios = {"Trios", trio_count(contents.trios), contents.trios.exact, e.trios_exact.value,
                    e.trios_near.value, e.tested_trios};
    return counts;
}

}  // namespace morvanti
