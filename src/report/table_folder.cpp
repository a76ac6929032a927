/*
 * Checks that an output folder can be used, then writes the tables and, when the build includes
 * it, the report page into a folder. Each public function returns an empty string on success or a
 * message for the user, and stops at the first problem. The check creates missing parent folders
 * but not the output folder itself, and the writers do not create it either, so it must exist
 * before they run.
 */
#include "report/table_folder.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "format/output_file.h"
#include "report/report_page.h"
#include "report/tables.h"

namespace morvanti {
namespace {

namespace fs = std::filesystem;

// Compares the files themselves, not the spelling of their paths, so a link to the data file is
// recognised. A missing path or a failed lookup counts as different.
bool same_file(const fs::path& a, const std::string& b) {
    std::error_code error;
    return fs::exists(a, error) && fs::equivalent(a, b, error);
}

}  // namespace

std::string prepare_output_folder(const std::string& folder, const std::string& data_path) {
    const fs::path path(folder);
    if (same_file(path, data_path)) return "output folder " + folder + " is the data file; name another with -o";
    std::error_code error;
    const bool exists = fs::exists(path, error);
    if (exists && !fs::is_directory(path, error)) return "output folder " + folder + " is a file, not a folder";
    // A link is followed to the folder it names, never to a place that is not there.
    if (!exists && fs::is_symlink(fs::symlink_status(path, error)))
        return "output folder " + folder + " is a link to nothing";
    if (!exists) {
        // The folder itself comes into being whole, when the report is done.
        fs::path parent = fs::absolute(path, error).lexically_normal();
        // A trailing slash leaves an empty last part: "/w/out/" first becomes "/w/out", so that
        // the next step yields "/w". Without this the output folder itself would be created.
        if (!parent.has_filename()) parent = parent.parent_path();
        parent = parent.parent_path();
        fs::create_directories(parent, error);
        if (error) return "cannot create output folder " + folder + ": " + error.message();
        // Adding an entry to a folder takes both write and search permission on it.
        if (::access(parent.c_str(), W_OK | X_OK) != 0)
            return "cannot create output folder " + folder + ": " + std::generic_category().message(errno);
        return {};
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "cannot write into output folder " + folder;
    std::vector<std::string> names;
    for (const TableFile& table : TABLE_FILES) names.push_back(table.name);
    // The page's names are checked even in a build that does not write the page.
    for (const char* page_file : PAGE_FILES) names.push_back(page_file);
    for (const std::string& name : names) {
        if (same_file(path / name, data_path))
            return "output file " + (path / name).string() + " would replace the data file";
        // The link itself is examined, so a link to a folder under a report file's name is not
        // refused here.
        if (fs::is_directory(fs::symlink_status(path / name, error)))
            return "output folder " + folder + " holds a folder " + name + " where a report file goes";
    }
    return {};
}

std::string write_table_files(const ReportContents& contents, const std::string& folder, const std::string& shown) {
    for (const TableFile& table : TABLE_FILES) {
        const fs::path path = fs::path(folder) / table.name;
        // Files go into folder, but messages name the path under shown when it is given.
        const fs::path named = fs::path(shown.empty() ? folder : shown) / table.name;
        OutputFile file;
        if (!file.create_new(path.string())) return "cannot create file " + named.string();
        table.write(contents, file);
        // A table's write reports nothing here, so the result of close decides whether the file
        // succeeded.
        if (!file.close()) return "could not write file " + named.string();
    }
    return {};
}

#ifdef MORVANTI_REPORT_PAGE
namespace {

// Writes one new file; empty or the message, which names it as `shown`.
std::string write_new_file(const fs::path& path, const fs::path& shown, std::string_view text) {
    OutputFile file;
    if (!file.create_new(path.string())) return "cannot create file " + shown.string();
    file.put_long(text);
    if (!file.close()) return "could not write file " + shown.string();
    return {};
}

}  // namespace

std::string write_report_page_files(const ReportContents& contents, const std::string& folder,
                                    const std::string& shown) {
    // All texts are rendered before the first file is created; texts and names are matched by
    // index.
    const PageTexts texts = render_page_files(contents);
    for (std::size_t i = 0; i < std::size(PAGE_FILES); ++i) {
        const fs::path named = fs::path(shown.empty() ? folder : shown) / PAGE_FILES[i];
        if (std::string problem = write_new_file(fs::path(folder) / PAGE_FILES[i], named, texts[i]); !problem.empty())
            return problem;
    }
    return {};
}
#endif

}  // namespace morvanti
