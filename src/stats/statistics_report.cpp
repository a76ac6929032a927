#include "stats/statistics_report.h"

namespace morvanti {

void write_lists(const GenotypeData&, OutputFile&) {}
void write_statistics(GenotypeData&, OutputFile&) {}

}  // namespace morvanti
