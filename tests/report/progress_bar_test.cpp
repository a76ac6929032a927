// The progress bar: a thread that cannot start costs the bar, not the run.
#include "report/progress_bar.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

namespace morvanti {
namespace {

std::thread refuse_thread(std::function<void()>) {
    throw std::system_error(EAGAIN, std::generic_category(), "no thread");
}

TEST(StepProgress, AThreadThatCannotStartCostsOnlyTheBar) {
    bool ran = false;
    {
        StepProgress progress(true, "tables", refuse_thread);
        ran = true;
    }
    EXPECT_TRUE(ran);
}

TEST(StepProgress, AShownBarEndsWithItsStep) {
    StepProgress progress(true, "tables");
    SUCCEED();
}

}  // namespace
}  // namespace morvanti
