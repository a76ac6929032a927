#include "compare/synonym_list.h"

namespace morvanti {

void write_synonym_file(const GenotypeData&, OutputFile&) {}

}  // namespace morvanti
