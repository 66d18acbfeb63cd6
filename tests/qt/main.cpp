// main.cpp — the Qt tests start their own QApplication.
#include "tests/harness/desktop.h"

int main(int argc, char** argv) { return harness::RunTestsWithApplication(argc, argv); }
