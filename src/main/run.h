#pragma once

namespace morvanti {

// One whole run on the data file named by argv[1]; gives the exit status,
// 0 for a completed run and -1 for a failure.
int run(int argc, char** argv);

}  // namespace morvanti
