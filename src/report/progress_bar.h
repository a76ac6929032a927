#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace morvanti {

// A bar on standard error for one step of the run, drawn only once the step
// has run for about a second, and only when `shown` (standard error is a
// terminal and the run is not quiet). The steps report no fraction done, so
// the bar shows the step's name, a moving mark and the time spent; it is
// wiped when the step ends.
class StepProgress {
   public:
    StepProgress(bool shown, std::string label);
    ~StepProgress();
    StepProgress(const StepProgress&) = delete;
    StepProgress& operator=(const StepProgress&) = delete;

   private:
    void draw_until_done();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::thread drawer_;
};

// Whether progress bars are drawn at all: standard error is a terminal and
// the run is not quiet.
bool progress_shown(bool quiet);

}  // namespace morvanti
