#include "format/console.h"

#include <cstdio>
#include <cstdlib>

namespace morvanti {

OutputFile& console() {
    static OutputFile out;
    static const bool attached = (out.attach(stdout), true);
    (void)attached;
    return out;
}

void stop_run() {
    console().flush();
    std::exit(-1);
}

}  // namespace morvanti
