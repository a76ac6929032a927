#pragma once

namespace morvanti {

// One whole run of the report program with its command line; gives the exit
// status: 0 done, 1 a file could not be read or written or the data are over
// the limits, 2 a usage error.
int report_run(int argc, char** argv);

}  // namespace morvanti
