/*
 * Works out how many CPUs the process may use by summing the ranges of its kernel CPU list, and
 * falls back to the hardware thread count, then to 1, when that gives nothing.
 */
#include "parentage/thread_count.h"

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace morvanti {

// Sums the inclusive ranges: "0-3,8,10-11" gives 4 + 1 + 2 = 7. Overlapping ranges are counted
// twice, and an empty list gives 0.
int count_cpu_list(const std::string& list) {
    int count = 0;
    std::istringstream ranges(list);
    for (std::string range; std::getline(ranges, range, ',');) {
        int first = 0;
        int last = 0;
        char dash = 0;
        std::istringstream in(range);
        if (!(in >> first)) return 0;
        if (in >> dash >> last) {
            // A bad range drops the whole sum, so a caller gets 0 and not a partial count.
            if (dash != '-' || last < first) return 0;
            count += last - first + 1;
        } else {
            count += 1;
        }
    }
    return count;
}

int available_cpus() {
    // The kernel lists the CPUs a process may use in its status.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        const std::string key = "Cpus_allowed_list:";
        // A line shorter than the key is compared over its own length and simply does not match.
        if (line.compare(0, key.size(), key) != 0) continue;
        const auto list = line.find_first_not_of(" \t", key.size());
        if (list == std::string::npos) break;
        const int count = count_cpu_list(line.substr(list));
        if (count > 0) return count;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    // The standard library may report 0 when it cannot tell.
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace morvanti
