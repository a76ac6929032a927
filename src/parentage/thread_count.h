#pragma once

namespace morvanti {

// The number of CPUs this process may run on (its affinity, so that taskset
// limits it), at least 1.
int available_cpus();

}  // namespace morvanti
