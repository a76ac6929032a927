/*
 * Shortens a path in place: "run.v2.csv" becomes "run.".
 */
#include "main/base_name.h"

namespace morvanti {

void make_base_name(std::string& path) {
    const auto dot = path.find('.');
    if (dot != std::string::npos) path.resize(dot + 1);
}

}  // namespace morvanti
