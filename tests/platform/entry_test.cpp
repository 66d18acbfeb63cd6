// entry_test.cpp — the entry point hands WinMain the arguments joined by single blanks, and
// refuses a command line too long for the log name rather than cut it to another file's name.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/presentation.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/platform/kernel_presentation.h"

namespace {

struct WinMainCall {
    bool called = false;
    bool instance = false;
    bool previous = false;
    std::string commandLine;
    int show = -1;
};

WinMainCall lastCall;

int RunWith(std::vector<std::string> arguments) {
    lastCall = WinMainCall{};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return platform::RunWinMain(static_cast<int>(arguments.size()), argv.data());
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    lastCall.called = true;
    lastCall.instance = instance != nullptr;
    lastCall.previous = previous != nullptr;
    lastCall.commandLine = commandLine;
    lastCall.show = show;
    // The program may write up to the log name's capacity into its command line.
    std::memset(commandLine, 'x', 143);
    commandLine[143] = '\0';
    return 42;
}

namespace {

TEST(Entry, JoinsTheArgumentsBySingleBlanks) {
    struct Row {
        std::vector<std::string> arguments;
        std::string commandLine;
    } rows[] = {
        {{"hourvex"}, ""},
        {{"hourvex", "WORK.LOG"}, "WORK.LOG"},
        {{"hourvex", "my", "work  log"}, "my work  log"},
        {{"hourvex", std::string(143, 'a')}, std::string(143, 'a')},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RunWith(row.arguments), 42);
        EXPECT_TRUE(lastCall.called);
        EXPECT_EQ(lastCall.commandLine, row.commandLine);
        EXPECT_TRUE(lastCall.instance);
        EXPECT_FALSE(lastCall.previous);
        EXPECT_EQ(lastCall.show, SW_SHOWNORMAL);
    }
}

TEST(Entry, RefusesACommandLineLongerThanTheLogName) {
    kernel_test::KernelPresentation desk;
    platform::ResetPlatformState();
    EXPECT_EQ(RunWith({"hourvex", std::string(100, 'a'), std::string(43, 'b')}), 1);
    EXPECT_FALSE(lastCall.called);
    ASSERT_EQ(desk.boxes.size(), 1u);
    EXPECT_EQ(desk.boxes[0].text, "The log file name is too long.");
    EXPECT_EQ(desk.boxes[0].caption, "Error");
    EXPECT_EQ(desk.boxes[0].style, MB_ICONEXCLAMATION);
}

}  // namespace
