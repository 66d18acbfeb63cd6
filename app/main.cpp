// main.cpp — hourvex, the front program: every job of the command line answered here, with no
// Qt library loaded, and the clock program started in this process when a clock is wanted.
#include "app/app.h"

int main(int argc, char** argv) {
    const CommandLine line = ReadCommandLine(argc, argv);
    if (line.job != CommandLine::Clock) return RunCommandLineJob(line);
    return StartClockProgram(HOURVEX_CLOCK_PLACE, argv);
}
