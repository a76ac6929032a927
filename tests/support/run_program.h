#pragma once

// Runs the morvanti executable in a directory of its own and reads back what
// it wrote. MORVANTI_EXE and MORVANTI_EXEC_PREFIX (an emulator, say) in the
// environment override the executable built with the tests.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace morvanti::testing {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// A fresh empty directory, removed with the object.
class ScratchDir {
   public:
    ScratchDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("morvanti-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

   private:
    std::filesystem::path path_;
};

struct RunResult {
    int status = -1;
    std::string out;
};

inline std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

inline std::string morvanti_exe() {
    const char* exe = std::getenv("MORVANTI_EXE");
    return exe != nullptr ? exe : MORVANTI_EXE;
}

// Runs morvanti with the arguments (already shell-quoted as needed) in `dir`.
inline RunResult run_morvanti(const std::filesystem::path& dir, const std::string& arguments) {
    const char* prefix = std::getenv("MORVANTI_EXEC_PREFIX");
    const std::filesystem::path out_file = dir.parent_path() / (dir.filename().string() + ".stdout");
    const std::string command = "cd " + shell_quote(dir.string()) + " && " + (prefix ? std::string(prefix) + " " : "") +
                                shell_quote(morvanti_exe()) + " " + arguments + " > " + shell_quote(out_file.string());
    const int raw = std::system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file(out_file);
    std::filesystem::remove(out_file);
    return result;
}

struct ReportRunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs morvanti-report with the arguments (already shell-quoted as needed) in
// `dir`; MORVANTI_REPORT_EXE and MORVANTI_EXEC_PREFIX in the environment
// override the built program and run it under an emulator.
inline ReportRunResult run_report(const std::filesystem::path& dir, const std::string& arguments) {
    const char* exe = std::getenv("MORVANTI_REPORT_EXE");
    const char* prefix = std::getenv("MORVANTI_EXEC_PREFIX");
    const std::string program =
        (prefix ? std::string(prefix) + " " : std::string()) + shell_quote(exe != nullptr ? exe : MORVANTI_REPORT_EXE);
    const std::filesystem::path out_file = dir.parent_path() / (dir.filename().string() + ".stdout");
    const std::filesystem::path err_file = dir.parent_path() / (dir.filename().string() + ".stderr");
    const std::string command = "cd " + shell_quote(dir.string()) + " && " + program + " " + arguments + " > " +
                                shell_quote(out_file.string()) + " 2> " + shell_quote(err_file.string());
    const int raw = std::system(command.c_str());
    ReportRunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = read_file(out_file);
    result.err = read_file(err_file);
    std::filesystem::remove(out_file);
    std::filesystem::remove(err_file);
    return result;
}

// Every regular file in `dir` with its content.
inline std::map<std::string, std::string> files_in(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = read_file(entry.path());
    return files;
}

}  // namespace morvanti::testing
