/*
 * Shows that a long step is still running by redrawing one line on standard error from a second
 * thread while the caller works. The constructor starts that thread and the destructor stops and
 * joins it, so a bar lasts as long as a scope in the caller. Both sides share done_, guarded by
 * mutex_ and signalled through done_changed_.
 */
#include "report/progress_bar.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <new>
#include <system_error>
#include <utility>

#include "format/output_file.h"

namespace morvanti {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto FIRST_DRAW = std::chrono::milliseconds(1000);
constexpr auto REDRAW = std::chrono::milliseconds(200);
constexpr int BAR_WIDTH = 20;

}  // namespace

bool progress_shown(bool quiet) { return !quiet && ::isatty(STDERR_FILENO) == 1; }

std::thread start_thread(std::function<void()> work) { return std::thread(std::move(work)); }

StepProgress::StepProgress(bool shown, std::string label, ThreadStart start) : label_(std::move(label)) {
    if (!shown) return;
    // A thread that cannot start (too many processes, no memory) costs the
    // bar, never the run.
    try {
        drawer_ = start([this] { draw_until_done(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

StepProgress::~StepProgress() {
    {
        // Without the mutex the drawer could test done_, miss the notification and sleep out its
        // whole wait.
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    done_changed_.notify_all();
    if (drawer_.joinable()) drawer_.join();
}

void StepProgress::draw_until_done() {
    const auto start = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    if (done_changed_.wait_for(lock, FIRST_DRAW, [this] { return done_; })) return;
    OutputFile err;
    err.attach(stderr);
    std::size_t drawn = 0;
    for (int tick = 0; !done_; ++tick) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        err.put('\r');
        err.put(label_);
        err.put(" [");
        // The mark runs to and fro in 38 ticks: tick 19 puts it at 19, tick 20 at 18, tick 37 at 1
        // and tick 38 back at 0.
        const int mark = tick % (2 * BAR_WIDTH - 2);
        const int at = mark < BAR_WIDTH ? mark : 2 * BAR_WIDTH - 2 - mark;
        for (int i = 0; i < BAR_WIDTH; ++i) err.put(i == at ? '#' : '-');
        err.put("] ");
        err.put_fixed(seconds, 1);
        err.put(" s ");
        // The fixed text beside label and bar takes 7 of the 20 extra characters, which leaves 13
        // for the seconds.
        drawn = label_.size() + BAR_WIDTH + 20;
        err.flush();
        done_changed_.wait_for(lock, REDRAW, [this] { return done_; });
    }
    err.put('\r');
    for (std::size_t i = 0; i < drawn; ++i) err.put(' ');
    err.put('\r');
    err.flush();
}

}  // namespace morvanti
