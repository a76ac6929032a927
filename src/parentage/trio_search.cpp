#include "parentage/trio_search.h"

namespace morvanti {

bool trio_compatible(const CloneRecord&, const CloneRecord&, const CloneRecord&, int) { return false; }
void search_trios(const GenotypeData&, OutputFile&, OutputFile&) {}

}  // namespace morvanti
