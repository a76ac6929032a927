#pragma once

#include <string>

namespace morvanti {

// The number of CPUs this process may run on (its affinity, so that taskset
// limits it), at least 1.
int available_cpus();

// The number of CPUs in a kernel CPU list such as "0-3,8,10-11"; 0 when the
// text is no such list.
int count_cpu_list(const std::string& list);

}  // namespace morvanti
