#pragma once

#include <cstddef>
#include <string_view>

#include "report/report_contents.h"

namespace morvanti {

// One list of a run as both summaries show it: how many items are listed, how
// many of them are exact (no locus differs or fails), and how many unrelated
// items are expected by chance to pass exactly and with up to K failing loci,
// among those tested.
struct ListCount {
    std::string_view label;
    std::size_t listed = 0;
    std::size_t exact = 0;
    double expected_exact = 0;
    double expected_near = 0;
    double tested = 0;
};

struct ListCounts {
    ListCount pairs;
    ListCount duos;
    ListCount trios;
    // Duos whose genotypes are more likely those of sibs (full or half), or
    // of one clone, than of parent and offspring.
    std::size_t duos_likelier_sibs = 0;
    std::size_t duos_likelier_same = 0;
};

// The counts of the pairs, duos and trios of a run.
ListCounts list_counts(const ReportContents& contents);

}  // namespace morvanti
