// clockprogram.cpp — the front's hand-over to the clock program. The clock is found beside
// the front's own file, never through PATH or the environment: what runs when a person asks
// for the clock is decided by where hourvex is installed, not by anything a caller can set.
#include "app/app.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

std::string ClockProgramPath(const std::string& front, const char* place) {
    const std::string::size_type slash = front.rfind('/');
    if (slash == std::string::npos) return place;
    return front.substr(0, slash + 1) + place;
}

int StartClockProgram(const char* place, char** argv) {
    // The file this process runs, links resolved: a link to hourvex elsewhere (in
    // /usr/local/bin, in a person's ~/bin) still finds the clock installed with it.
    char front[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", front, sizeof front - 1);
    if (length <= 0) {
        std::fprintf(stderr, "hourvex: cannot start the clock: /proc/self/exe: %s\n", std::strerror(errno));
        return 1;
    }
    front[length] = '\0';
    const std::string clock = ClockProgramPath(front, place);
    // Standard output and error may hold what nothing has flushed yet; exec would drop it.
    std::fflush(nullptr);
    // The same arguments, argv[0] included, and the same process: whoever started hourvex
    // (a desktop session, a test) follows the clock by this process's id.
    execv(clock.c_str(), argv);
    std::fprintf(stderr, "hourvex: cannot start the clock: %s: %s\n", clock.c_str(), std::strerror(errno));
    return 1;
}
