#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace morvanti {

// Starts a thread that runs `work`; throws std::system_error as std::thread does.
std::thread start_thread(std::function<void()> work);

// A bar on standard error for one step of the run, drawn only once the step
// has run for about a second, and only when `shown` (standard error is a
// terminal and the run is not quiet). The steps report no fraction done, so
// the bar shows the step's name, a moving mark and the time spent; it is
// wiped when the step ends.
class StepProgress {
   public:
    // How the drawing thread is started; a test hands one that fails.
    using ThreadStart = std::thread (*)(std::function<void()>);
    // Without a thread (one that cannot start) the step runs without a bar.
    StepProgress(bool shown, std::string label, ThreadStart start = start_thread);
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
