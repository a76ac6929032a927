#include "report/report_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>

#include "report/report_page.h"
#include "report/tables.h"

namespace morvanti {
namespace {

namespace fs = std::filesystem;

std::string reason(int error) { return std::generic_category().message(error); }

bool lstat_of(const std::string& path, struct stat& info) { return ::lstat(path.c_str(), &info) == 0; }

std::vector<std::string> entries_of(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Renames without replacing what stands at `to`; false with errno set.
bool rename_no_replace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    struct stat info;
    if (lstat_of(to, info)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Swaps two folders in one step; false with errno set, EINVAL where the file
// system cannot.
bool exchange(const std::string& a, const std::string& b) {
#ifdef RENAME_EXCHANGE
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
#else
    (void)a;
    (void)b;
    errno = EINVAL;
    return false;
#endif
}

mode_t folder_mode(const std::string& target) {
    struct stat info;
    if (lstat_of(target, info) && S_ISDIR(info.st_mode)) return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0777 & ~mask;
}

bool holds(const fs::path& outer, const fs::path& inner) {
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *o != *i) return false;
    return true;
}

// Holds the stop signals back while it lives: what it guards runs to its
// end, and a signal that came meanwhile is handled after.
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

class StopSignalsHeld {
   public:
    StopSignalsHeld() {
        sigset_t held;
        ::sigemptyset(&held);
        for (int signal : STOP_SIGNALS) ::sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

   private:
    sigset_t before_;
};

// What a run stopped by a signal while it builds clears before it ends: the
// report files in its private folder, the folder, and the lock file once it
// holds it. Only calls a signal handler may make are made there.
constexpr std::size_t PATH_ROOM = 4096;
struct StopCleanup {
    char folder[PATH_ROOM];  // empty: none made yet
    char lock[PATH_ROOM];    // empty: not held
    volatile std::sig_atomic_t armed;
    struct sigaction previous[std::size(STOP_SIGNALS)];
};
StopCleanup stop_cleanup;

void append(char* to, std::size_t& at, const char* text) {
    while (*text != '\0' && at + 1 < PATH_ROOM) to[at++] = *text++;
    to[at] = '\0';
}

extern "C" void clear_and_stop(int signal) {
    if (stop_cleanup.armed && stop_cleanup.folder[0] != '\0') {
        char path[PATH_ROOM];
        const auto clear = [&](const char* name) {
            std::size_t at = 0;
            append(path, at, stop_cleanup.folder);
            append(path, at, "/");
            append(path, at, name);
            ::unlink(path);
        };
        for (const TableFile& table : TABLE_FILES) clear(table.name);
        for (const char* page_file : PAGE_FILES) clear(page_file);
        ::rmdir(stop_cleanup.folder);
    }
    if (stop_cleanup.armed && stop_cleanup.lock[0] != '\0') ::unlink(stop_cleanup.lock);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void arm_stop_cleanup() {
    if (stop_cleanup.armed) return;
    stop_cleanup.folder[0] = '\0';
    stop_cleanup.lock[0] = '\0';
    struct sigaction action {};
    action.sa_handler = clear_and_stop;
    ::sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
        ::sigaction(STOP_SIGNALS[i], nullptr, &stop_cleanup.previous[i]);
        // A signal the caller ignores stays ignored.
        if (stop_cleanup.previous[i].sa_handler == SIG_IGN) continue;
        ::sigaction(STOP_SIGNALS[i], &action, nullptr);
    }
    stop_cleanup.armed = 1;
}

// Sets one of the paths (empty to forget it); a path too long is left out.
void set_stop_path(char (&to)[PATH_ROOM], const std::string& path) {
    const StopSignalsHeld held;
    if (path.size() + 64 >= PATH_ROOM) return;
    std::memcpy(to, path.c_str(), path.size() + 1);
}

void disarm_stop_cleanup() {
    if (!stop_cleanup.armed) return;
    const StopSignalsHeld held;
    stop_cleanup.armed = 0;
    for (std::size_t i = 0; i < std::size(STOP_SIGNALS); ++i)
        ::sigaction(STOP_SIGNALS[i], &stop_cleanup.previous[i], nullptr);
}

}  // namespace

bool is_report_file(const std::string& name) {
    for (const TableFile& table : TABLE_FILES)
        if (name == table.name) return true;
    for (const char* page_file : PAGE_FILES)
        if (name == page_file) return true;
    return false;
}

ReportBuild::~ReportBuild() {
    disarm_stop_cleanup();
    if (!building_.empty()) {
        // Everything in the private folder is the run's own.
        std::error_code ignored;
        fs::remove_all(building_, ignored);
    }
    unlock();
}

std::string ReportBuild::start(const std::string& folder, const std::function<void()>& on_wait) {
    folder_ = folder;
    std::error_code error;
    fs::path target = fs::weakly_canonical(fs::absolute(folder, error), error);
    if (error) return "cannot find output folder " + folder + ": " + error.message();
    if (!target.has_filename()) target = target.parent_path();
    if (target == target.root_path() || !target.has_filename())
        return "output folder " + folder + " cannot be replaced; name a folder below it with -o";
    const fs::path here = fs::current_path(error);
    if (!error && holds(target, fs::weakly_canonical(here, error)))
        return "output folder " + folder + " holds the current folder; name another with -o";
    target_ = target.string();
    parent_ = target.parent_path().string();
    name_ = target.filename().string();
    // A folder on a file system of its own cannot be renamed away.
    struct stat folder_info;
    struct stat parent_info;
    if (lstat_of(target_, folder_info) && lstat_of(parent_, parent_info) && folder_info.st_dev != parent_info.st_dev)
        return "output folder " + folder + " is a mount point; name a folder inside it with -o";

    // The lock file is opened without following a link and only read; the
    // run that holds it removes it before it lets go, so a waiting run
    // checks that the file it locked is still the one under the name.
    lock_path_ = parent_ + "/." + name_ + ".lock";
    arm_stop_cleanup();
    for (bool waited = false;;) {
        // No signal may come between making the lock file and noting it, as
        // the stop handler removes only what is noted; a signal that comes
        // meanwhile is taken when they are let through again.
        std::optional<StopSignalsHeld> signals_held(std::in_place);
        const int fd = ::open(lock_path_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) return "cannot lock output folder " + folder + " with " + lock_path_ + ": " + reason(errno);
        struct stat held;
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return "cannot lock output folder " + folder + ": " + lock_path_ + " is not a plain file";
        }
        int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        if (locked != 0 && errno == EWOULDBLOCK) {
            // The file is another run's; while this one waits, a signal
            // stops it at once.
            signals_held.reset();
            if (!waited && on_wait) on_wait();
            waited = true;
            do locked = ::flock(fd, LOCK_EX);
            while (locked != 0 && errno == EINTR);
            signals_held.emplace();
        }
        if (locked != 0) {
            const int cause = errno;
            ::close(fd);
            return "cannot lock output folder " + folder + " with " + lock_path_ + ": " + reason(cause);
        }
        struct stat named;
        if (lstat_of(lock_path_, named) && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            lock_fd_ = fd;
            set_stop_path(stop_cleanup.lock, lock_path_);
            break;
        }
        ::close(fd);
    }

    settle_leftovers();
    std::string pattern = parent_ + "/." + name_ + ".tmp-XXXXXX";
    {
        // No signal may come between making the folder and noting it.
        const StopSignalsHeld held;
        if (::mkdtemp(pattern.data()) == nullptr) {
            const int cause = errno;
            unlock();
            return "cannot create a folder beside output folder " + folder + ": " + reason(cause);
        }
        building_ = pattern;
        set_stop_path(stop_cleanup.folder, building_);
    }
    return {};
}

std::string ReportBuild::finish() {
    const StopSignalsHeld held;
    disarm_stop_cleanup();
    if (::chmod(building_.c_str(), folder_mode(target_)) != 0)
        return "cannot set the mode of " + building_ + ": " + reason(errno);
    std::string earlier;  // where the earlier folder stands after the switch
    struct stat info;
    if (lstat_of(target_, info)) {
        earlier = building_;
        if (!exchange(building_, target_)) {
            if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
                return "cannot put the new report in place of " + folder_ + ": " + reason(errno);
            // No swap on this file system: the earlier folder steps aside
            // under a private name first (onto an empty one made for it).
            std::string aside = parent_ + "/." + name_ + ".tmp-XXXXXX";
            if (::mkdtemp(aside.data()) == nullptr)
                return "cannot create a folder beside output folder " + folder_ + ": " + reason(errno);
            if (std::rename(target_.c_str(), aside.c_str()) != 0) {
                const int cause = errno;
                ::rmdir(aside.c_str());
                return "cannot put the new report in place of " + folder_ + ": " + reason(cause);
            }
            if (std::rename(building_.c_str(), target_.c_str()) != 0) {
                const int cause = errno;
                std::rename(aside.c_str(), target_.c_str());
                return "cannot put the new report in place of " + folder_ + ": " + reason(cause);
            }
            earlier = aside;
        }
    } else if (std::rename(building_.c_str(), target_.c_str()) != 0) {
        return "cannot put the new report in place of " + folder_ + ": " + reason(errno);
    }
    building_.clear();
    if (!earlier.empty()) settle(earlier);
    if (!settled_) settle_leftovers();
    unlock();
    return {};
}

void ReportBuild::settle_leftovers() {
    struct stat info;
    if (!lstat_of(target_, info) || !S_ISDIR(info.st_mode)) return;
    settled_ = true;
    const std::string prefix = "." + name_ + ".tmp-";
    for (const std::string& name : entries_of(parent_)) {
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = parent_ + "/" + name;
        if (path == building_) continue;
        if (lstat_of(path, info) && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) settle(path);
    }
}

// A folder beside the target left by a run: the earlier report or a private
// folder. The user's files in it move into the target; the report's own go.
void ReportBuild::settle(const std::string& leftover) {
    bool kept = false;
    for (const std::string& name : entries_of(leftover)) {
        const std::string path = leftover + "/" + name;
        struct stat info;
        if (!lstat_of(path, info)) continue;
        if (is_report_file(name) && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
            if (::unlink(path.c_str()) == 0) continue;
        } else if (rename_no_replace(path, target_ + "/" + name)) {
            continue;
        }
        notes_.push_back("kept " + path + ": " + reason(errno));
        kept = true;
    }
    if (!kept && ::rmdir(leftover.c_str()) != 0) notes_.push_back("kept " + leftover + ": " + reason(errno));
}

void ReportBuild::unlock() {
    if (lock_fd_ < 0) return;
    // The file goes and its note with it, no signal between.
    const StopSignalsHeld held;
    ::unlink(lock_path_.c_str());
    set_stop_path(stop_cleanup.lock, {});
    ::close(lock_fd_);
    lock_fd_ = -1;
}

}  // namespace morvanti
