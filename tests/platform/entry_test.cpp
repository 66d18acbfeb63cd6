// entry_test.cpp — the entry point hands WinMain its command line, and refuses one too long
// for the log name rather than cut it to another file's name.
#include <cstring>
#include <string>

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

int RunWith(const std::string& commandLine) {
    lastCall = WinMainCall{};
    return platform::RunWinMain(commandLine.c_str());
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

TEST(Entry, HandsWinMainTheCommandLineWhole) {
    for (const std::string& commandLine : {std::string(), std::string("my work  log"), std::string(143, 'a')}) {
        EXPECT_EQ(RunWith(commandLine), 42);
        EXPECT_TRUE(lastCall.called);
        EXPECT_EQ(lastCall.commandLine, commandLine);
        EXPECT_TRUE(lastCall.instance);
        EXPECT_FALSE(lastCall.previous);
        EXPECT_EQ(lastCall.show, SW_SHOWNORMAL);
    }
}

TEST(Entry, RefusesACommandLineLongerThanTheLogName) {
    kernel_test::KernelPresentation desk;
    platform::ResetPlatformState();
    EXPECT_EQ(RunWith(std::string(144, 'a')), 1);
    EXPECT_FALSE(lastCall.called);
    ASSERT_EQ(desk.boxes.size(), 1u);
    EXPECT_EQ(desk.boxes[0].text, "The log file name is too long.");
    EXPECT_EQ(desk.boxes[0].caption, "Error");
    EXPECT_EQ(desk.boxes[0].style, MB_ICONEXCLAMATION);
}

}  // namespace
