// main.cpp — the clock program: the clock on the desktop, with Qt. The front program
// (app/main.cpp) hands over to it, same process and same arguments, only when a clock is
// wanted; run by hand, it answers the command line's jobs as the front does.
#include "app/app.h"
#include "platform/presentation.h"
#include "platform/qt/desktop.h"
#include "resources/resources.h"

int main(int argc, char** argv) {
    const CommandLine line = ReadCommandLine(argc, argv);
    if (line.job != CommandLine::Clock) return RunCommandLineJob(line);
    platform::UseResources(ProgramResources);
    return desktop::RunClockOnDesktop(argv, VERSION, line.text.c_str());
}
