#include <csignal>

#include "main/run.h"

int main(int argc, char** argv) {
    // A closed standard output (a pipe into `head`) is a failed write like a
    // full disk: the run still writes its five files and ends with its status.
    // A file over the size limit is a failed write as well.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return morvanti::run(argc, argv);
}
