#include "report/table_folder.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "format/output_file.h"
#include "report/report_page.h"
#include "report/tables.h"

namespace morvanti {
namespace {

namespace fs = std::filesystem;

bool same_file(const fs::path& a, const std::string& b) {
    std::error_code error;
    return fs::exists(a, error) && fs::equivalent(a, b, error);
}

void remove_quietly(const std::vector<fs::path>& paths) {
    for (const fs::path& path : paths) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
}

}  // namespace

std::string prepare_output_folder(const std::string& folder, const std::string& data_path) {
    const fs::path path(folder);
    if (same_file(path, data_path)) return "output folder " + folder + " is the data file; name another with -o";
    std::error_code error;
    if (fs::exists(path, error) && !fs::is_directory(path, error))
        return "output folder " + folder + " is a file, not a folder";
    fs::create_directories(path, error);
    if (error) return "cannot create output folder " + folder + ": " + error.message();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "cannot write into output folder " + folder;
    std::vector<std::string> names;
    for (const TableFile& table : TABLE_FILES) names.push_back(table.name);
    for (const char* page_file : PAGE_FILES) names.push_back(page_file);
    for (const std::string& file : names)
        for (const std::string& name : {file, temporary_name(file)})
            if (same_file(path / name, data_path))
                return "output file " + (path / name).string() + " would replace the data file";
    return {};
}

std::string write_table_files(const ReportContents& contents, const std::string& folder) {
    const fs::path path(folder);
    std::vector<fs::path> written;
    for (const TableFile& table : TABLE_FILES) {
        const fs::path temporary = path / temporary_name(table.name);
        OutputFile file;
        if (!file.create(temporary.string())) {
            remove_quietly(written);
            return "cannot create file " + temporary.string();
        }
        written.push_back(temporary);
        table.write(contents, file);
        if (!file.close()) {
            remove_quietly(written);
            return "could not write file " + temporary.string();
        }
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        std::error_code error;
        const fs::path final_path = path / TABLE_FILES[i].name;
        fs::rename(written[i], final_path, error);
        if (error) {
            remove_quietly({written.begin() + static_cast<std::ptrdiff_t>(i), written.end()});
            return "cannot rename " + written[i].string() + " to " + final_path.string() + ": " + error.message();
        }
    }
    return {};
}

}  // namespace morvanti
