// program.h — what every part of the program shares: the instance it runs as, its name, the
// class names of its windows, the screen's size and the wait cursor. The clock window's own
// objects stay in window/window.h.
#pragma once

#include "platform/win.h"

// ---- program.cpp: the program's instance ----------------------------------------------------

struct ProgramInstance {
    HINSTANCE handle;
    int screenWidth;    // read once at start-up
    int screenHeight;
    HCURSOR waitCursor;
};
extern ProgramInstance Instance;
// As at process start: the tests run the program many times in one process.
void ResetInstance();

inline constexpr const char* PROGRAM_NAME = "Hourvex";
inline constexpr const char* CLOCK_CLASS = "Hourvex";
inline constexpr const char* HELP_CLASS = "hourvexHelp";

// Start-up's steps, in its order: the instance it runs as, the screen's size, the cursor.
void TakeInstance(HINSTANCE handle);
void ReadScreenSize();
void LoadWaitCursor();

// Shows the hourglass and returns the cursor to put back.
HCURSOR BeginWaitCursor();
void EndWaitCursor(HCURSOR kept);
