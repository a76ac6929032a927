#include "compare/microsat_export.h"

namespace morvanti {

void write_microsat_file(const GenotypeData&, OutputFile&) {}

}  // namespace morvanti
