// names.cpp — the log's names: the log in use and its incremental log file.
#include "logfiles/logfiles.h"

#include <cstring>

LogNames Names;

void ResetLogNames() { Names = {}; }

void TakeCommandLine(const char* commandLine) {
    // The entry point refuses a command line longer than the name's capacity, so nothing is
    // cut here into another file's name.
    Names.commandLineCount =
        static_cast<int>(platform::CopyUtf8(Names.logName, LOG_NAME_SIZE, commandLine, std::strlen(commandLine)));
}
