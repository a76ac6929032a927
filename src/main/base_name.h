#pragma once

#include <string>

namespace morvanti {

// Cuts the path right after its first '.'; a path without '.' stays whole.
// The output files are named by this base name and a suffix.
void make_base_name(std::string& path);

}  // namespace morvanti
