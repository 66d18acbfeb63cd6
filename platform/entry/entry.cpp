// entry.cpp — the work of every main(): the command line as the program expects it, then
// WinMain.
#include "platform/core.h"
#include "platform/presentation.h"
#include "platform/win.h"

#include <cstring>
#include <string>

namespace {

// The program never looks inside its instance handle; it only has to be there.
char moduleInstance;

}  // namespace

namespace platform {

int RunWinMain(int argc, char** argv) {
    std::string joined;
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    if (joined.size() >= static_cast<std::size_t>(LOG_NAME_SIZE)) {
        MessageBox(nullptr, LOG_NAME_TOO_LONG_TEXT, nullptr, MB_ICONEXCLAMATION);
        return 1;
    }
    char commandLine[LOG_NAME_SIZE] = {};
    std::memcpy(commandLine, joined.data(), joined.size());
    const int code = WinMain(reinterpret_cast<HINSTANCE>(&moduleInstance), nullptr, commandLine, SW_SHOWNORMAL);
    // The program ends here: its locks go, with their files, whatever way the process leaves.
    core::ReleaseSessionLocks();
    return code;
}

}  // namespace platform
