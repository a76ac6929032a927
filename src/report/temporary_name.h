#pragma once

#include <string>

namespace morvanti {

// The name a report file has while it is being written, in the same folder:
// the tables and the page are renamed from it once whole, and the folder
// check refuses a data file that stands under it.
std::string temporary_name(const std::string& name);

}  // namespace morvanti
