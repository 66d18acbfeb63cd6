// commandline.cpp — the arguments, read once: the job they ask for and the one command line
// the program takes as its log file's name.
#include "app/app.h"

#include <cstring>

namespace {

// Clock doubles as "no control option" here: none of the four options maps to it, and the caller
// tests for it.
CommandLine::Job ControlJobOf(const char* argument) {
    if (std::strcmp(argument, "--start") == 0) return CommandLine::Start;
    if (std::strcmp(argument, "--stop") == 0) return CommandLine::Stop;
    if (std::strcmp(argument, "--toggle") == 0) return CommandLine::Toggle;
    if (std::strcmp(argument, "--status") == 0) return CommandLine::Status;
    return CommandLine::Clock;
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv) {
    CommandLine line;
    // Only the first argument is tested, so a later --report falls through to the unknown options
    // and is refused. For "hourvex --report a b", argc is 4 and the report gets 2 arguments.
    if (argc >= 2 && std::strcmp(argv[1], "--report") == 0) {
        line.job = CommandLine::Report;
        line.reportCount = argc - 2;
        line.reportArguments = argv + 2;
        return line;
    }
    bool options = true;
    bool help = false, version = false, firstWord = true, json = false;
    CommandLine::Job command = CommandLine::Clock;
    const char* extraCommand = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (options && std::strcmp(argument, "--") == 0) {
            // A second -- is then an ordinary word of the name.
            options = false;
        } else if (options && argument[0] == '-') {
            if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
                help = true;
            } else if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-V") == 0) {
                version = true;
            } else if (const CommandLine::Job job = ControlJobOf(argument); job != CommandLine::Clock) {
                // A repeated command counts as extra too: --start --start is refused.
                if (command != CommandLine::Clock && extraCommand == nullptr) extraCommand = argument;
                command = job;
            } else if (std::strcmp(argument, "--json") == 0) {
                json = true;
            } else if (line.refused == nullptr) {
                line.refused = argument;
            }
        } else {
            // A flag and not text.empty(), so an empty first argument still gets its blank: "" and
            // "a" give " a".
            if (!firstWord) line.text += ' ';
            line.text += argument;
            firstWord = false;
        }
    }
    // An unknown option is named first, wherever it stands: --start --stop --bogus reports
    // --bogus.
    if (line.refused == nullptr && extraCommand != nullptr) line.refused = extraCommand;
    if (line.refused == nullptr && json && command != CommandLine::Status) line.refused = "--json";
    line.json = json;
    // Refusal outranks help, help outranks version, and version outranks a command, whatever their
    // order: --start --help shows the help.
    if (line.refused != nullptr)
        line.job = CommandLine::Refused;
    else if (help)
        line.job = CommandLine::Help;
    else if (version)
        line.job = CommandLine::Version;
    else
        line.job = command;
    return line;
}
