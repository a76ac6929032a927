#pragma once

#include <string>

#include "report/report_contents.h"
#include "report/temporary_name.h"

namespace morvanti {

// The folder a report is written into. Each function gives an empty text when
// it succeeds, else the one-line message of the failure.

// Creates the folder when it is not there; refuses a folder that is the data
// file or a file, one that cannot be written, and table names in it that
// stand for the data file.
std::string prepare_output_folder(const std::string& folder, const std::string& data_path);

// Writes every table under a temporary name in the folder and, once all are
// whole, renames them to their names, replacing older ones; after a failure
// the temporary files are removed, so no table is left half written under its
// name.
std::string write_table_files(const ReportContents& contents, const std::string& folder);

}  // namespace morvanti
