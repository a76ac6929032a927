#pragma once

// Headless Chromium and the Python checks of the report page, for the tests.
// Chromium runs with a fresh profile, without the sandbox only as root (where
// it refuses to start with it), and with every host name unresolvable, so
// nothing it might try leaves the machine; the browser's own background
// requests are told from the page's by the net log.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace morvanti::testing {

inline std::string chromium_path() {
    const char* path = std::getenv("MORVANTI_CHROMIUM");
    const std::string chromium = path != nullptr ? path : "/usr/bin/chromium";
    return ::access(chromium.c_str(), X_OK) == 0 ? chromium : std::string();
}

// The system's Python, which has Debian's html5lib.
inline std::string python_path() { return "/usr/bin/python3"; }

inline bool has_html5lib() {
    const std::string command = python_path() + " -c 'import html5lib' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline std::string page_checks_script() { return std::string(MORVANTI_TEST_DIR) + "/page_checks.py"; }

// Runs page_checks.py; its standard output, or "failed" when it did not exit 0.
inline std::string page_check(const std::string& check, const std::filesystem::path& file) {
    const std::filesystem::path out = file.string() + "." + check + ".out";
    const std::string command = python_path() + " " + shell_quote(page_checks_script()) + " " + check + " " +
                                shell_quote(file.string()) + " > " + shell_quote(out.string()) + " 2>&1";
    const bool ok = std::system(command.c_str()) == 0;
    std::string text = read_file(out);
    std::filesystem::remove(out);
    return ok ? text : "failed: " + text;
}

struct BrowserRun {
    int status = -1;
    std::string out;  // standard output (the DOM with --dump-dom)
    std::string log;  // standard error: the browser's log with the page's console
    std::filesystem::path net_log;
};

// Opens `page` with the extra arguments (--dump-dom, --screenshot=...), keeping
// the profile, the log and the net log under `work`.
inline BrowserRun open_in_chromium(const std::filesystem::path& page, const std::filesystem::path& work,
                                   const std::string& arguments) {
    static int run = 0;
    const std::string name = "chromium" + std::to_string(run++);
    const std::filesystem::path profile = work / (name + "-profile");
    BrowserRun result;
    result.net_log = work / (name + "-net.json");
    const std::filesystem::path out = work / (name + ".out");
    const std::filesystem::path log = work / (name + ".log");
    std::string command = "timeout 120 " + shell_quote(chromium_path()) +
                          " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --disable-extensions --no-default-browser-check"
                          " --window-size=1280,1600 --user-data-dir=" +
                          shell_quote(profile.string()) +
                          " '--host-resolver-rules=MAP * ~NOTFOUND' --enable-logging=stderr --v=0 --log-net-log=" +
                          shell_quote(result.net_log.string());
    if (::geteuid() == 0) command += " --no-sandbox";
    command += " " + arguments + " " + shell_quote("file://" + std::filesystem::absolute(page).string()) + " > " +
               shell_quote(out.string()) + " 2> " + shell_quote(log.string()) + " < /dev/null";
    const int raw = std::system(command.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file(out);
    result.log = read_file(log);
    return result;
}

// The lines of the browser's log that a page's console wrote.
inline std::string console_lines(const std::string& log) {
    std::string lines;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        if (line.find(":CONSOLE") != std::string::npos) lines += line + "\n";
        at = end + 1;
    }
    return lines;
}

}  // namespace morvanti::testing
