// commandline_test.cpp — the arguments read into one job and one command line: the words of
// the log file's name joined by single blanks, options refused rather than taken for names.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"

namespace {

CommandLine Read(std::vector<std::string>& arguments) {
    static std::vector<char*> argv;
    argv.clear();
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return ReadCommandLine(static_cast<int>(arguments.size()), argv.data());
}

TEST(CommandLine, JobAndTextOfTheArguments) {
    struct Row {
        std::vector<std::string> arguments;
        CommandLine::Job job;
        std::string text;
        std::string refused;
    } rows[] = {
        {{"hourvex"}, CommandLine::Clock, "", ""},
        {{"hourvex", "WORK.LOG"}, CommandLine::Clock, "WORK.LOG", ""},
        {{"hourvex", "my", "work  log"}, CommandLine::Clock, "my work  log", ""},
        {{"hourvex", std::string(143, 'a')}, CommandLine::Clock, std::string(143, 'a'), ""},
        {{"hourvex", "--", "-odd.log", "--help"}, CommandLine::Clock, "-odd.log --help", ""},
        {{"hourvex", "--help"}, CommandLine::Help, "", ""},
        {{"hourvex", "--version", "work.log"}, CommandLine::Version, "work.log", ""},
        {{"hourvex", "--version", "--help"}, CommandLine::Help, "", ""},
        {{"hourvex", "-h"}, CommandLine::Help, "", ""},
        {{"hourvex", "-V", "work.log"}, CommandLine::Version, "work.log", ""},
        // An option anywhere is refused, even after a word of the name: it would become part
        // of it. The first unknown one is named, and refusing wins over help.
        {{"hourvex", "work.log", "-v", "--bogus"}, CommandLine::Refused, "work.log", "-v"},
        {{"hourvex", "--help", "--help=x"}, CommandLine::Refused, "", "--help=x"},
        {{"hourvex", "--report"}, CommandLine::Report, "", ""},
        {{"hourvex", "--toggle"}, CommandLine::Toggle, "", ""},
        {{"hourvex", "--start", "my", "work.log"}, CommandLine::Start, "my work.log", ""},
        {{"hourvex", "work.log", "--stop"}, CommandLine::Stop, "work.log", ""},
        {{"hourvex", "--status", "--json"}, CommandLine::Status, "", ""},
        {{"hourvex", "--", "--status"}, CommandLine::Clock, "--status", ""},
        // One command to the clock at a time; --json only tells how the status is printed.
        {{"hourvex", "--start", "--stop"}, CommandLine::Refused, "", "--stop"},
        {{"hourvex", "--json", "--start"}, CommandLine::Refused, "", "--json"},
        {{"hourvex", "--json"}, CommandLine::Refused, "", "--json"},
        {{"hourvex", "--status", "--help"}, CommandLine::Help, "", ""},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.arguments.size() > 1 ? row.arguments[1] : "(none)");
        const CommandLine line = Read(row.arguments);
        EXPECT_EQ(line.job, row.job);
        EXPECT_EQ(line.text, row.text);
        EXPECT_EQ(line.refused ? std::string(line.refused) : std::string(), row.refused);
    }
}

TEST(CommandLine, TheReportTakesEveryArgumentAfterIt) {
    std::vector<std::string> arguments = {"hourvex", "--report", "--by", "week", "--help", "work.log"};
    const CommandLine line = Read(arguments);
    ASSERT_EQ(line.job, CommandLine::Report);
    ASSERT_EQ(line.reportCount, 4);
    EXPECT_STREQ(line.reportArguments[0], "--by");
    EXPECT_STREQ(line.reportArguments[3], "work.log");
    // Only as the first argument: elsewhere it is an option of the clock, which has none such.
    arguments = {"hourvex", "work.log", "--report"};
    EXPECT_EQ(Read(arguments).job, CommandLine::Refused);
}

}  // namespace
