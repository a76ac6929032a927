/*
 * Recovers a clone's name from its record; the '*' comes off first, because it was appended behind
 * any kept line end.
 */
#include "data/clone_name.h"

namespace morvanti {

std::string_view name_as_read(const CloneRecord& clone) {
    std::string_view name = clone.name;
    if (clone.incomplete == 1 && !name.empty()) name.remove_suffix(1);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.remove_suffix(1);
    return name;
}

}  // namespace morvanti
