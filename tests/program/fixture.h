// fixture.h — runs the whole program under the scripted presentation.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/presentation.h"
#include "resources/resources.h"
#include "tests/scripted/scripted.h"
#include "timing/timing.h"
#include "window/window.h"

// Starts Hourvex with the command line (the text after the program name, as the desktop
// would join it) on the script, from a fresh program state; returns the exit code.
inline int RunHourvex(scripted::Desk& desk, const std::string& commandLine,
                      const scripted::Script& script) {
    return desk.Run(
        [&] {
            ResetProgramState();
            platform::UseResources(ProgramResources);
            return platform::RunWinMain(commandLine.c_str());
        },
        script);
}

// The clock window while the program runs.
inline HWND ClockWindow() { return scripted::WindowOfClass(CLOCK_CLASS)(); }

// Runs calls of the program's parts (no window of its own needed) in the desk's folder,
// where the files are.
inline void InFolder(scripted::Desk& desk, const std::function<void()>& calls) {
    desk.Run(
        [&] {
            calls();
            return 0;
        },
        scripted::Script{});
    EXPECT_FALSE(desk.RunFailed());
}

// The international settings an empty settings file gives.
inline void UseDefaultIntl() {
    Intl = {};
    std::strcpy(Intl.sDate, "/");
    std::strcpy(Intl.sTime, ":");
    std::strcpy(Intl.s1159, "AM");
    std::strcpy(Intl.s2359, "PM");
    std::strcpy(Intl.sDecimal, ".");
}

// A text of `characters` Cyrillic letters, two bytes each: as long as an English one to a
// person, twice as long in bytes.
inline std::string Cyrillic(int characters) {
    static const char* const letters[] = {"\xD0\xB4", "\xD0\xB5", "\xD0\xBD", "\xD1\x8C"};   // день
    std::string text;
    for (int i = 0; i < characters; ++i) text += letters[i % 4];
    return text;
}

// A log of `holeBytes` that cost no disk (a sparse file: they read as NULs), then the lines:
// as long as a log of years, as cheap as an empty one.
inline void WriteSparseLog(scripted::Desk& desk, const std::string& name, std::int64_t holeBytes,
                           const std::string& lines) {
    desk.WriteFile(name, "");
    ASSERT_EQ(::truncate(desk.PathOf(name).c_str(), static_cast<off_t>(holeBytes)), 0);
    std::ofstream(desk.PathOf(name), std::ios::binary | std::ios::app) << lines;
}

// The last `count` bytes of a file.
inline std::string TailOf(const std::string& path, std::int64_t count) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::int64_t size = in ? static_cast<std::int64_t>(in.tellg()) : 0;
    if (count > size) count = size;
    in.seekg(size - count);
    std::string tail(static_cast<std::size_t>(count), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(count));
    return tail;
}
