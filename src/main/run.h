#pragma once

#include <functional>

namespace morvanti {

// One whole run on the data file named by argv[1]; gives the exit status,
// 0 for a completed run and -1 for a failure.
int run(int argc, char** argv);

// Runs the steps of a run and gives their status; what they throw ends the
// run with its message ("Memory could not be allocated", "Internal program
// error !") and -1. A failed write to standard output gives -1 as well.
int guarded_run(const std::function<int()>& steps);

}  // namespace morvanti
