/*
 * Turns a name such as "loci.txt" into ".loci.txt.partial".
 */
#include "report/temporary_name.h"

namespace morvanti {

std::string temporary_name(const std::string& name) { return "." + name + ".partial"; }

}  // namespace morvanti
