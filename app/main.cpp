// main.cpp — Hourvex: the jobs of the command line, or the clock on the desktop.
#include "app/app.h"
#include "platform/presentation.h"
#include "platform/qt/desktop.h"
#include "resources/resources.h"

int main(int argc, char** argv) {
    const CommandLine line = ReadCommandLine(argc, argv);
    // The jobs are answered before a display is asked for.
    if (line.job != CommandLine::Clock) return RunCommandLineJob(line);
    platform::UseResources(ProgramResources);
    return desktop::RunClockOnDesktop(argv[0], VERSION, line.text.c_str());
}
