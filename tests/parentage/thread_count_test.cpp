#include "parentage/thread_count.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <vector>

namespace morvanti {
namespace {

TEST(ThreadCount, ReadsTheKernelsListOfAllowedCpus) {
    EXPECT_EQ(count_cpu_list("0"), 1);
    EXPECT_EQ(count_cpu_list("0-3"), 4);
    EXPECT_EQ(count_cpu_list("0-3,8,10-11"), 7);
    EXPECT_EQ(count_cpu_list(""), 0);
    EXPECT_EQ(count_cpu_list("all"), 0);
    EXPECT_EQ(count_cpu_list("4-2"), 0);
}

// The count follows the affinity, as taskset sets it: the test narrows its
// own affinity to one CPU and to two, and restores it.
TEST(ThreadCount, FollowsTheAffinityOfTheProcess) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(available_cpus(), CPU_COUNT(&allowed));

    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    for (std::size_t take = 1; take <= cpus.size(); ++take) {
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (std::size_t i = 0; i < take; ++i) CPU_SET(cpus[i], &narrowed);
        ASSERT_EQ(::sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
        EXPECT_EQ(available_cpus(), static_cast<int>(take));
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof allowed, &allowed), 0);
}

}  // namespace
}  // namespace morvanti
