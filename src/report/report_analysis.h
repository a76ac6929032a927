#pragma once

#include "report/report_contents.h"

namespace morvanti {

// The analyses of a report run on contents whose data, options, error rate
// and null settings are set: the chances, the near searches with synonyms
// folded, the scores, the chance sums, the permutation null and the input
// checks. `shown`: a progress bar per step on standard error.
void analyse_collection(ReportContents& contents, bool shown);

}  // namespace morvanti
