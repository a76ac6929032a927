#pragma once

#include <stdexcept>

namespace morvanti {

// A failed internal check: a state that no data file can bring about. It is
// thrown where the check fails, on whatever thread, and the run driver ends
// the run with "Internal program error !" and status -1.
class InternalError : public std::logic_error {
   public:
    using std::logic_error::logic_error;
};

}  // namespace morvanti
