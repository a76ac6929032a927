#pragma once

#include <functional>
#include <string>
#include <vector>

namespace morvanti {

// A report folder built whole before it is seen. The tables and the page are
// written into a private folder made beside the target (".NAME.tmp-XXXXXX",
// mode 0700), which then takes the target's place in one rename; the earlier
// report is removed after. Files in the earlier folder that are not the
// report's own move across into the new one, so nothing of the user's is
// lost. A lock file beside the folder (".NAME.lock") lets one run at a time
// build and switch it; a second run waits for the first.
//
// A run killed at any point leaves the folder whole, the earlier report or
// the new one. What it leaves beside it (its private folder, the lock file, or
// the earlier folder with the user's files not yet moved across) the next run
// into that folder settles before it writes: the user's files move into the
// folder, the rest is removed. A run stopped by SIGINT, SIGTERM or SIGHUP
// while it builds removes its private folder and the lock file itself; the
// switch and what follows it hold those signals back until they are done.
class ReportBuild {
   public:
    ReportBuild() = default;
    // A build not switched in is removed and the lock given up.
    ~ReportBuild();
    ReportBuild(const ReportBuild&) = delete;
    ReportBuild& operator=(const ReportBuild&) = delete;

    // Locks the folder, waiting for another run that holds it (after calling
    // `on_wait`), and makes the private folder. Empty, or the message.
    std::string start(const std::string& folder, const std::function<void()>& on_wait);
    // The private folder the files are written into.
    const std::string& path() const { return building_; }
    // Puts the private folder in the target's place, moves the user's files
    // across and removes the earlier report. Empty, or the message; the
    // earlier report is then untouched.
    std::string finish();
    // What could not be settled after the switch (a file of the user's that
    // could not be moved), one line each.
    const std::vector<std::string>& notes() const { return notes_; }

   private:
    void settle_leftovers();
    void settle(const std::string& leftover);
    void unlock();

    std::string folder_;  // as the user named it
    std::string target_;  // the same, absolute, its links resolved
    std::string parent_;
    std::string name_;
    std::string building_;
    std::string lock_path_;
    int lock_fd_ = -1;
    bool settled_ = false;  // the leftovers of earlier runs are seen to
    std::vector<std::string> notes_;
};

// Whether `name` is a file the report writes (a table, the page or a drawing).
bool is_report_file(const std::string& name);

}  // namespace morvanti
