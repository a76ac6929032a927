/*
 * Passes the command line to report_run and returns its status.
 */
#include "main/report_run.h"

int main(int argc, char** argv) { return morvanti::report_run(argc, argv); }
