#include "parentage/thread_count.h"

#include <gtest/gtest.h>

namespace morvanti {
namespace {

TEST(ThreadCount, ReadsTheKernelsListOfAllowedCpus) {
    EXPECT_EQ(count_cpu_list("0"), 1);
    EXPECT_EQ(count_cpu_list("0-3"), 4);
    EXPECT_EQ(count_cpu_list("0-3,8,10-11"), 7);
    EXPECT_EQ(count_cpu_list(""), 0);
    EXPECT_EQ(count_cpu_list("all"), 0);
    EXPECT_EQ(count_cpu_list("4-2"), 0);
    EXPECT_GE(available_cpus(), 1);
}

}  // namespace
}  // namespace morvanti
