#include "main/run.h"

int main(int argc, char** argv) { return morvanti::run(argc, argv); }
