// control.cpp — hourvex --start, --stop, --toggle and --status: a request to the clock running
// on the log, over the channel it listens on, and what its answer means to the shell.
#include "app/app.h"

#include <cstdio>

#include "platform/channel.h"
#include "settings/settings.h"

namespace {

const char* RequestOf(CommandLine::Job job) {
    switch (job) {
    case CommandLine::Start: return "start";
    case CommandLine::Stop: return "stop";
    case CommandLine::Toggle: return "toggle";
    default: return "status";
    }
}

}  // namespace

int RunClockControl(const CommandLine& line) {
    std::string log = line.text;
    // As the clock chooses its log when started without one.
    if (log.empty() && ReadDefaultLogSetting()) log = Configured.defaultLogName;
    std::string answer;
    const int asked = platform::AskRunningClock(log, RequestOf(line.job), &answer);
    if (asked == 0) {
        if (log.empty())
            std::fputs("hourvex: no clock is running\n", stderr);
        else
            std::fprintf(stderr, "hourvex: no clock is running on %s\n", log.c_str());
        return 3;
    }
    if (asked < 0) {
        std::fprintf(stderr, "hourvex: the clock on %s did not answer\n", log.empty() ? "no log" : log.c_str());
        return 1;
    }
    if (answer == "busy") {
        std::fputs("hourvex: the clock is waiting for an answer\n", stderr);
        return 4;
    }
    if (line.job == CommandLine::Status) {
        CLOCKSTATUS status{};
        std::string clockLog;
        if (platform::ReadStatusAnswer(answer, &status, &clockLog)) {
            const std::string shown = line.json ? StatusJson(status, clockLog) : StatusText(status, clockLog);
            std::printf("%s\n", shown.c_str());
            return 0;
        }
    } else if (answer == "ok") {
        return 0;
    }
    std::fprintf(stderr, "hourvex: the clock answered \"%s\"\n", answer.c_str());
    return 1;
}
