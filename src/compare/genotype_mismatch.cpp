#include "compare/genotype_mismatch.h"

namespace morvanti {

double genotype_mismatch(const CloneRecord&, const CloneRecord&) { return -1; }

}  // namespace morvanti
