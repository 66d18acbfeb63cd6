// entry.cpp — the work of every main(): the command line handed to WinMain, refused when the
// program could not hold it.
#include "platform/core.h"
#include "platform/presentation.h"
#include "platform/win.h"

#include <cstring>

namespace {

// The program never looks inside its instance handle; it only has to be there.
char moduleInstance;

}  // namespace

namespace platform {

int RunWinMain(const char* commandLine) {
    const std::size_t length = std::strlen(commandLine);
    if (length >= static_cast<std::size_t>(LOG_NAME_SIZE)) {
        MessageBox(nullptr, LOG_NAME_TOO_LONG_TEXT, nullptr, MB_ICONEXCLAMATION);
        return 1;
    }
    // WinMain may write its command line up to the log name's capacity.
    char text[LOG_NAME_SIZE] = {};
    std::memcpy(text, commandLine, length);
    const int code = WinMain(reinterpret_cast<HINSTANCE>(&moduleInstance), nullptr, text, SW_SHOWNORMAL);
    // The program ends here: its locks go, with their files, whatever way the process leaves.
    core::ReleaseSessionLocks();
    return code;
}

}  // namespace platform
