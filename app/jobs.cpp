// jobs.cpp — the answers of the command line that need no display: the usage, the version,
// a refused option, the report and the commands to the running clock. Nothing here loads the
// desktop, so they work over ssh and in scripts.
#include "app/app.h"

#include <cstdio>

#include <unistd.h>

#include "report/report.h"
#include "resources/resources.h"

namespace {

constexpr const char* USAGE =
    "Usage: hourvex [--] [LOGFILE]\n"
    "       hourvex --start | --stop | --toggle | --status [--json] [LOGFILE]\n"
    "       hourvex --report [OPTIONS] [LOGFILE...]\n"
    "A personal time logger: a small clock face that counts the time of the session.\n"
    "When the session ends it appends one line (date, time, elapsed time, comment) to LOGFILE.\n"
    "\n"
    "  --start, --stop, --toggle\n"
    "                 start or stop the clock running on LOGFILE (the Default Log File\n"
    "                 when none is named), as its menu does\n"
    "  --status       print the running clock's elapsed time, state and today's total;\n"
    "                 with --json as one JSON object\n"
    "  --report       print the hours logged per day, week, month or comment and exit\n"
    "                 (hourvex --report --help tells more)\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --             ends the options: a LOGFILE that begins with - follows it\n"
    "\n"
    "Exit status of the commands to the clock: 0 done, 2 bad options, 3 no clock runs on\n"
    "LOGFILE, 4 the clock is waiting for an answer to a question, 1 it did not answer.\n"
    "\n"
    "To report a problem, see \"Reporting problems and contributing\" in\n"
    HOURVEX_DOCDIR "/README.md\n";

}  // namespace

int RunCommandLineJob(const CommandLine& line) {
    switch (line.job) {
    case CommandLine::Report:
        return RunReport(line.reportCount, line.reportArguments,
                         ReportStreams{stdout, stderr, isatty(STDOUT_FILENO) == 1});
    case CommandLine::Refused:
        std::fprintf(stderr, "hourvex: unknown option %s\n%s", line.refused, USAGE);
        return 2;
    case CommandLine::Help:
        std::fputs(USAGE, stdout);
        return 0;
    case CommandLine::Version:
        std::printf("hourvex %s\n%s\nReleased under the MIT licence.\n", VERSION, COPYRIGHT_LINE);
        return 0;
    case CommandLine::Start:
    case CommandLine::Stop:
    case CommandLine::Toggle:
    case CommandLine::Status:
        return RunClockControl(line);
    case CommandLine::Clock:
        break;
    }
    // The clock is no job of the command line; main() starts it.
    return 2;
}
