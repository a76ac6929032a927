#pragma once

#include <string>

#include "report/report_contents.h"

namespace morvanti {

// The files of a report in a folder. Each function gives an empty text when
// it succeeds, else the one-line message of the failure.

// Checks the folder the report is to take the place of, and creates the
// folders above it: refuses a folder that is the data file or a file, one
// that cannot be written, a report file in it that stands for the data file,
// and a folder in it under the name of a report file.
std::string prepare_output_folder(const std::string& folder, const std::string& data_path);

// Writes every table as a new file into `folder`, never through a name that
// stands there already (a link included). Messages name the files as in
// `shown` (default: `folder`), the folder the user knows.
std::string write_table_files(const ReportContents& contents, const std::string& folder, const std::string& shown = {});

// Writes the page and the two pedigree drawings into `folder` in the same way.
std::string write_report_page_files(const ReportContents& contents, const std::string& folder,
                                    const std::string& shown = {});

}  // namespace morvanti
