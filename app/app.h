// app.h — the program's root: what its command line asks for, the jobs answered on standard
// output without a display, and the hand-over to the clock that everything else is. Nothing
// here links Qt: the front program (main.cpp) is this library alone.
#pragma once

#include <string>

#include "platform/win.h"

// ---- commandline.cpp: the arguments read ----------------------------------------------------

// What the arguments ask for. Every argument that is no option is a word of the log file's
// name, so an option misspelt is refused rather than taken for a file to create.
struct CommandLine {
    enum Job { Clock, Report, Help, Version, Refused, Start, Stop, Toggle, Status } job = Clock;
    bool json = false;               // --status --json
    const char* refused = nullptr;   // the first unknown option
    // The text WinMain takes whole as the log file's name: the words after the program's name
    // that are no options, joined by single blanks.
    std::string text;
    // The report's own arguments, after --report.
    int reportCount = 0;
    char** reportArguments = nullptr;
};

// --report as the first argument hands all the others to the report, which reads its own
// options; otherwise -h or --help, -V or --version, --start, --stop, --toggle, --status (with
// --json), and -- are the options, and -- ends them. Two of the commands to the running clock
// together, or --json without --status, are refused as an unknown option is.
CommandLine ReadCommandLine(int argc, char** argv);

// ---- jobs.cpp: what is answered without a display -------------------------------------------

// Every job but the clock: needs no display and loads nothing of the desktop. Returns the
// exit code.
int RunCommandLineJob(const CommandLine& line);

// ---- clockprogram.cpp: the clock started from the front -------------------------------------

// The clock program's file for the front's own file: place, a path relative to the front's
// folder, joined to that folder ("/usr/bin/hourvex" and "../libexec/hourvex/hourvex-clock"
// give "/usr/bin/../libexec/hourvex/hourvex-clock").
std::string ClockProgramPath(const std::string& front, const char* place);
// Replaces this process with the clock program found at place beside the file this process
// runs (/proc/self/exe), with the same arguments. Returns only when that fails: 1, having
// said why on standard error.
int StartClockProgram(const char* place, char** argv);

// ---- control.cpp: the commands to the running clock -----------------------------------------

// --start, --stop, --toggle and --status on the clock running on line.text, else on the
// Default Log File: 0 done (the status printed), 3 no clock runs on that log, 4 start or stop
// refused while the clock waits for an answer, 1 a clock that did not answer.
int RunClockControl(const CommandLine& line);

// ---- status.cpp: the status printed --------------------------------------------------------

// "01:15 running -- today 06:40 -- work.log": the log's name without its folder; without a
// log, the line ends after today's total.
std::string StatusText(const CLOCKSTATUS& status, const std::string& log);
// One JSON object: text (the line above), class ("running" or "stopped", as waybar styles
// by), running, elapsed and today (seconds), started (local time, ISO 8601 with the offset),
// log (the whole name).
std::string StatusJson(const CLOCKSTATUS& status, const std::string& log);
