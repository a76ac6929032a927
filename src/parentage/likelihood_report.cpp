#include "parentage/likelihood_report.h"

namespace morvanti {

void write_trio_likelihoods(const GenotypeData&, const CloneRecord&, const CloneRecord&, const CloneRecord&,
                            OutputFile&) {}

}  // namespace morvanti
