// fixture.h — runs the whole program under the scripted presentation.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/presentation.h"
#include "resources/resources.h"
#include "tests/scripted/scripted.h"
#include "window/window.h"

// Starts Hourvex with the command line (the text after the program name, as the desktop
// would join it) on the script, from a fresh program state; returns the exit code.
inline int RunHourvex(scripted::Desk& desk, const std::string& commandLine,
                      const scripted::Script& script) {
    return desk.Run(
        [&] {
            ResetProgramState();
            platform::UseResources(ProgramResources);
            std::string program = "hourvex";
            std::string arguments = commandLine;
            char* argv[] = {program.data(), arguments.data(), nullptr};
            return platform::RunWinMain(commandLine.empty() ? 1 : 2, argv);
        },
        script);
}

// The clock window while the program runs.
inline HWND ClockWindow() { return scripted::WindowOfClass(CLOCK_CLASS)(); }
