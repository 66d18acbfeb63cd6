// control_test.cpp — the running clock commanded through its channel, as hourvex --start,
// --stop, --toggle and --status do it from a shell: the same commands as the menu's, a status
// told while a dialog is open where start and stop are refused, and today's total, which counts
// the log's sessions of the day and the running session from midnight on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/channel.h"
#include "platform/presentation.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "tests/program/fixture.h"

namespace {

using scripted::Desk;
using scripted::Script;

// The runtime folder of the test's own, so its sockets never meet a desktop's.
class ChannelDesk : public Desk {
public:
    ChannelDesk() { platform::UseRuntimeFolderRoots(Folder() + "/run", Folder()); }
    ~ChannelDesk() { platform::UseRuntimeFolderRoots("", ""); }

    // One request over the socket, served as the clock's event loop serves it; the answer
    // line without its LF, or "(none)" when no clock listens.
    std::string Ask(const std::string& request, const std::string& log = "WORK.LOG") const {
        const std::string path = Folder() + "/hourvex-" + std::to_string(::getuid()) + "/" +
                                 platform::ClockChannelNames(PathOf(log))[0];
        struct ::sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<struct ::sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return "(none)";
        }
        const std::string line = request + "\n";
        (void)!::write(fd, line.data(), line.size());
        platform::ServeClockChannel();
        std::string answer;
        char buffer[256];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
            answer.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        if (!answer.empty() && answer.back() == '\n') answer.pop_back();
        return answer;
    }
    // The status answer's fields after "status": running, elapsed seconds and text, today's
    // seconds and text.
    std::string Status() const {
        const std::string answer = Ask("status");
        CLOCKSTATUS status{};
        std::string log;
        if (!platform::ReadStatusAnswer(answer, &status, &log)) return "not a status: " + answer;
        return std::string(status.running ? "running " : "stopped ") + std::to_string(status.elapsed) + " " +
               status.elapsedText + " today " + std::to_string(status.today) + " " + status.todayText;
    }
};

bool Checked(UINT id) {
    for (const auto& item : platform::GetMenuItems(platform::SystemMenuOf(ClockWindow())))
        if (!item.separator && item.id == id) return item.checked;
    return false;
}

std::string Tip() { return platform::GetWindowInfo(ClockWindow()).iconTip; }

TEST(ClockChannel, StartStopAndToggleDoWhatTheMenuDoes) {
    ChannelDesk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(600)
        .Then([&] { EXPECT_EQ(desk.Ask("stop"), "ok"); })
        .Then([&] {
            EXPECT_TRUE(Checked(IDM_STOP));
            EXPECT_FALSE(Checked(IDM_START));
            // Stop Clock! saves the session at once, whatever the autosave.
            EXPECT_EQ(desk.ReadFile("WORK.ILF"), "03/05/26\t02:07PM\t00:10\r\n");
            EXPECT_EQ(desk.Status(), "stopped 600 00:10 today 600 00:10");
        })
        .Advance(300)
        .Then([&] { EXPECT_EQ(desk.Ask("stop"), "ok") << "a stop while stopped changes nothing"; })
        .Then([&] { EXPECT_EQ(desk.Ask("toggle"), "ok"); })
        .Advance(120)
        .Then([&] {
            EXPECT_TRUE(Checked(IDM_START));
            EXPECT_EQ(desk.Status(), "running 720 00:12 today 720 00:12");
            EXPECT_EQ(desk.Ask("toggle"), "ok");
        })
        .Then([&] {
            EXPECT_TRUE(Checked(IDM_STOP));
            EXPECT_EQ(desk.Ask("start"), "ok");
        })
        .Advance(60)
        .Then([&] {
            EXPECT_TRUE(Checked(IDM_START));
            EXPECT_EQ(desk.Ask("hurry"), "error\tunknown request");
        })
        .Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "03/05/26\t02:07PM\t00:13\t\r\n");
    EXPECT_EQ(desk.Ask("status"), "(none)") << "the socket goes with the program";
}

TEST(ClockChannel, AnOpenDialogStillTellsTheStatusButTakesNoCommand) {
    ChannelDesk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(300)
        .Choose(IDM_ABOUT)
        .Advance(60)
        .Then([&] {
            ASSERT_NE(platform::ActiveDialog(), nullptr);
            EXPECT_EQ(desk.Status(), "running 360 00:06 today 360 00:06");
            EXPECT_EQ(desk.Ask("stop"), "busy");
            EXPECT_EQ(desk.Ask("toggle"), "busy");
        })
        .Enter()
        .Then([&] { EXPECT_EQ(desk.Ask("stop"), "ok"); })
        .Then([&] { EXPECT_TRUE(Checked(IDM_STOP)); })
        .Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_FALSE(desk.RunFailed());
}

// The day's sessions in the log count, and so does yesterday's from midnight on; at midnight
// the day starts again from nothing, the running session counting from then, and a stopped
// clock's tooltip says so too.
TEST(TodaysTotal, TheLogsDayAndTheSessionFromMidnight) {
    ChannelDesk desk;
    desk.SetLocalTime(2026, 3, 5, 23, 30);
    desk.WriteFile("WORK.LOG",
                   "03/03/26\t09:00AM\t08:00\tolder\r\n"
                   "03/04/26\t11:00PM\t02:00\tpast midnight\r\n"
                   "03/05/26\t09:00AM\t01:00\tmorning\r\n");
    Script script;
    script.Advance(20 * 60)
        .Then([&] {
            EXPECT_EQ(desk.Status(), "running 1200 00:20 today 8400 02:20");
            EXPECT_EQ(Tip(), "Hourvex -- 00:20 running -- today 02:20 -- WORK.LOG");
        })
        .Advance(25 * 60)
        .Then([&] {
            EXPECT_EQ(desk.Status(), "running 2700 00:45 today 900 00:15");
            EXPECT_EQ(Tip(), "Hourvex -- 00:45 running -- today 00:15 -- WORK.LOG");
        })
        .Choose(IDM_STOP)
        .Advance(23 * 3600 + 40 * 60)
        .Then([&] { EXPECT_EQ(Tip(), "Hourvex -- 00:45 stopped -- today 00:15 -- WORK.LOG"); })
        .Advance(10 * 60 + 5)
        .Then([&] {
            // The next midnight, the clock stopped: the day starts again, in sight too.
            EXPECT_EQ(Tip(), "Hourvex -- 00:45 stopped -- today 00:00 -- WORK.LOG");
            EXPECT_EQ(desk.Status(), "stopped 2700 00:45 today 0 00:00");
        })
        .Advance(3600 - 5)
        .Choose(IDM_START)
        .Advance(600)
        .Then([&] { EXPECT_EQ(desk.Status(), "running 3300 00:55 today 600 00:10"); })
        // Logged: the session's part of the day stays in the total; the next one adds to it.
        .Choose(IDM_RESTART)
        .Advance(300)
        .Then([&] { EXPECT_EQ(desk.Status(), "running 300 00:05 today 900 00:15"); })
        .Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_FALSE(desk.RunFailed());
}

// Only the log's end is read: a session of today's behind a megabyte of older lines is not
// looked for, and the lines of a day before yesterday end the reading.
TEST(TodaysTotal, OnlyTheLogsEndIsRead) {
    ChannelDesk desk;
    std::string log = "03/05/26\t08:00AM\t03:00\tfar back\r\n";
    const std::string old = "03/01/26\t08:00AM\t01:00\tolder\r\n";
    while (log.size() < 2 * 1024 * 1024) log += old;
    log += "03/05/26\t09:00AM\t01:00\tmorning\r\n";
    desk.WriteFile("WORK.LOG", log);
    Script script;
    script.Then([&] { EXPECT_EQ(desk.Status(), "running 0 00:00 today 3600 01:00"); }).Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
}

}  // namespace
