// disk_test.cpp — whole runs of Hourvex with the log and its folder on a small real file system
// that fills up, turns read-only, or whose folder can no longer change, during the run. Every
// time the program cannot save, a message says so, and what was saved before waits for the next
// start.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "resources/ids.h"
#include "tests/disk/smalldisk.h"
#include "tests/program/fixture.h"

namespace {

using scripted::Desk;
using scripted::Script;

constexpr std::size_t DISK_BYTES = 64 * 1024;
// Relative to the desk's folder, as the command line gives it and the messages show it.
constexpr const char* LOG = "disk/WORK.LOG";
constexpr const char* INCREMENTAL = "disk/WORK.ILF";
// The desk's clock starts at 2026-03-05 14:07:00.
constexpr const char* START = "03/05/26\t02:07PM\t";
constexpr const char* LOG_NOT_SAVED = "Can't open log file \"disk/WORK.LOG\" to save date and interval!";
constexpr const char* INCREMENTAL_NOT_SAVED = "Can't create Intermediate Lock File \"disk/WORK.ILF\"";
constexpr const char* INCREMENTAL_NOT_DELETED =
    "The session is logged, but Intermediate Lock File \"disk/WORK.ILF\" can't be deleted. "
    "Don't merge it at the next start.";

std::string MergeQuestion(const std::string& elapsed) {
    return "An incremental log entry from a session starting on 03/05/26 at 02:07PM was found. The "
           "session apparently ended abruptly before the log entry could be saved. It shows " +
           elapsed + " hours. Merge with current log file ?";
}

constexpr const char* SESSION_NOT_SAVED =
    "Can't save the session: the disk holding disk/WORK.LOG is full. Free some space and close again.";

struct CloseOnFullDisk {
    const char* name;
    const char* command;
    std::function<void(Script&)> before;   // at 00:05, before the disk fills
    const char* kept;                       // the elapsed text of the entry saved before
    std::function<void(Script&)> close;    // the close, with the answers to what it shows
    std::vector<std::string> boxes;
    std::function<void(Script&)> closeAgain;   // once space is freed
    std::string logged;                     // the line the second close saves
};

void PrintTo(const CloseOnFullDisk& c, std::ostream* out) { *out << c.name; }

class FullDisk : public testing::TestWithParam<CloseOnFullDisk> {};

// The autosaves at 00:01 and 00:04 fit; the disk fills before the close at 00:05, so neither
// the log line nor a newer incremental log file can be written: the close is refused and the
// clock goes on as it was, every second kept. Once space is freed, closing again saves the
// session, and the next start has nothing to offer.
TEST_P(FullDisk, RefusesTheCloseAndKeepsTheClockUntilSpaceIsFreed) {
    const CloseOnFullDisk& c = GetParam();
    Desk desk;
    disk::SmallDisk disk(desk.PathOf("disk"), DISK_BYTES);
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    std::printf("tried: an empty log on a %zu KiB tmpfs that fills after the autosave at 00:04; %s at 00:05, "
                "space freed at 00:06, the close again at 00:07\n",
                DISK_BYTES / 1024, c.command);
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\n");
    desk.WriteFile(LOG, "");

    Script first;
    first.Advance(300);
    c.before(first);
    first.Then([&] { disk.Fill(); }).Advance(30);
    c.close(first);
    first.Then([&] {
        EXPECT_EQ(desk.ReadFile(LOG), "");
        EXPECT_EQ(desk.ReadFile(INCREMENTAL), std::string(START) + c.kept + "\r\n");
        EXPECT_NE(ClockWindow(), nullptr);
    });
    // Freed before the autosave at 00:07 of a clock that runs.
    first.Advance(60).Then([&] { disk.Free(); }).Advance(60);
    c.closeAgain(first);
    EXPECT_EQ(RunHourvex(desk, LOG, first), 0);
    EXPECT_EQ(desk.BoxTexts(), c.boxes);
    EXPECT_EQ(desk.ReadFile(LOG), std::string(START) + c.logged);
    EXPECT_FALSE(desk.FileExists(INCREMENTAL));

    Script second;
    second.Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, LOG, second), 0);
    EXPECT_EQ(desk.BoxTexts(), c.boxes);
    EXPECT_EQ(desk.ReadFile(LOG), std::string(START) + c.logged + "03/05/26\t02:14PM\t00:00\t\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Closes, FullDisk,
    testing::Values(
        CloseOnFullDisk{"Close", "Close without logging comment", [](Script&) {}, "00:04",
                        [](Script& s) { s.Choose(SC_CLOSE).Answer(IDOK).Answer(IDOK); },
                        {LOG_NOT_SAVED, SESSION_NOT_SAVED}, [](Script& s) { s.Choose(SC_CLOSE); }, "00:07\t\r\n"},
        // Stopped at 00:05 (the save on Stop fits), it stays stopped.
        CloseOnFullDisk{"CloseWhileStopped", "Stop, then Close without logging comment",
                        [](Script& s) { s.Choose(IDM_STOP); }, "00:05",
                        [](Script& s) { s.Choose(SC_CLOSE).Answer(IDOK).Answer(IDOK); },
                        {LOG_NOT_SAVED, SESSION_NOT_SAVED}, [](Script& s) { s.Choose(SC_CLOSE); }, "00:05\t\r\n"},
        // The save before the comment dialog fails too.
        CloseOnFullDisk{"LogCommentAndClose", "Log comment and Close", [](Script&) {}, "00:04",
                        [](Script& s) {
                            s.Choose(IDM_LOGCLOSE).Answer(IDOK).Type(IDC_COMMENT, "report").Enter().Answer(IDOK).Answer(IDOK);
                        },
                        {INCREMENTAL_NOT_SAVED, LOG_NOT_SAVED, SESSION_NOT_SAVED},
                        [](Script& s) { s.Choose(IDM_LOGCLOSE).Type(IDC_COMMENT, "report").Enter(); },
                        "00:07\treport\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The end of the desktop session cannot wait for space to be freed, and no message box may
// hold it up: with the log, its incremental log file and the state folder all on the full
// disk, the entry goes to the room taken in the state folder at start. The next start offers
// it, and once merged it is gone: the session reaches the log exactly once.
TEST(FullDiskAtTheEndOfTheSession, KeepsTheEntryInTheReservedRoomForTheNextStart) {
    Desk desk;
    disk::SmallDisk disk(desk.PathOf("disk"), DISK_BYTES);
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    std::printf("tried: the log and the state folder on a %zu KiB tmpfs that fills after the autosave at "
                "00:04; the end of the desktop session at 00:05\n",
                DISK_BYTES / 1024);
    const std::string savedState = std::getenv("XDG_STATE_HOME");
    setenv("XDG_STATE_HOME", desk.PathOf("disk/state").c_str(), 1);
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\n");
    desk.WriteFile(LOG, "");

    Script first;
    first.Advance(300).Then([&] { disk.Fill(); }).Advance(30).EndSession();
    EXPECT_EQ(RunHourvex(desk, LOG, first), 0);
    EXPECT_TRUE(desk.Boxes().empty());
    EXPECT_EQ(desk.ReadFile(LOG), "");
    EXPECT_FALSE(desk.FileExists(INCREMENTAL));

    disk.Free();
    desk.QueueAnswer(IDYES);
    Script second;
    second.Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, LOG, second), 0);
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{MergeQuestion("00:05")});
    const std::string logged = std::string(START) + "00:05\t\r\n" + "03/05/26\t02:12PM\t00:00\t\r\n";
    EXPECT_EQ(desk.ReadFile(LOG), logged);

    Script third;
    third.Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, LOG, third), 0);
    EXPECT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.ReadFile(LOG), logged + "03/05/26\t02:12PM\t00:00\t\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(desk.PathOf("disk/state/hourvex")));
    setenv("XDG_STATE_HOME", savedState.c_str(), 1);
}

// A full disk refuses new blocks only: a line that fits in the room left in the log's last
// block is saved, and deleting the incremental log file needs no room at all.
TEST(FullDiskRoomInTheLastBlock, TakesTheLineWithoutAMessage) {
    Desk desk;
    disk::SmallDisk disk(desk.PathOf("disk"), DISK_BYTES);
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    std::printf("tried: a log with room in its last block on a full %zu KiB tmpfs; close at 00:05\n",
                DISK_BYTES / 1024);
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\n");
    desk.WriteFile(LOG, "earlier\r\n");
    Script script;
    script.Advance(300).Then([&] { disk.Fill(); }).Advance(30).Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, LOG, script), 0);
    EXPECT_TRUE(desk.Boxes().empty());
    EXPECT_EQ(desk.ReadFile(LOG), std::string("earlier\r\n") + START + "00:05\t\r\n");
    EXPECT_FALSE(desk.FileExists(INCREMENTAL));
}

// Nothing on the file system can be written any more: the autosave fails (told once, though
// more fall due while its message is open), and the close can save neither the line nor a
// newer entry, which it tells, and the clock goes on. The end of the desktop session then puts
// the entry in the reserved room of the state folder (elsewhere, still writable); the entry of
// before, which cannot be deleted, is an older save of the same session, and only the newer
// one is offered at the next start.
TEST(ReadOnlyRemount, RefusesTheCloseAndTheEndOfTheSessionKeepsTheNewestEntry) {
    Desk desk;
    disk::SmallDisk disk(desk.PathOf("disk"), DISK_BYTES);
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    std::printf("tried: the log's tmpfs remounted read-only after the autosave at 00:01; the autosave "
                "message left open for 10 minutes; close at 00:16, the end of the desktop session at "
                "00:20\n");
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\n");
    desk.WriteFile(LOG, "");

    Script first;
    first.Advance(60)
        .Then([&] { disk.RemountReadOnly(); })
        .Advance(600)
        .Answer(IDOK)
        .Advance(300)
        .Choose(SC_CLOSE)
        .Answer(IDOK)
        .Answer(IDOK)
        .Advance(240)
        .EndSession();
    EXPECT_EQ(RunHourvex(desk, LOG, first), 0);
    EXPECT_EQ(desk.BoxTexts(), (std::vector<std::string>{INCREMENTAL_NOT_SAVED, LOG_NOT_SAVED, SESSION_NOT_SAVED}));
    EXPECT_EQ(desk.ReadFile(LOG), "");
    EXPECT_EQ(desk.ReadFile(INCREMENTAL), std::string(START) + "00:01\r\n");

    disk.RemountWritable();
    desk.QueueAnswer(IDYES);
    Script second;
    second.Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, LOG, second), 0);
    ASSERT_EQ(desk.Boxes().size(), 4u);
    EXPECT_EQ(desk.Boxes().back().text, MergeQuestion("00:20"));
    const std::string log = desk.ReadFile(LOG);
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), std::string(START) + "00:20\t\r\n");
    EXPECT_FALSE(desk.FileExists(INCREMENTAL));
}

// The folder can no longer change while the log file in it can still be written: the
// autosave fails (told once), the closing line is appended all the same, and the incremental
// log file of before, which cannot be deleted, is named so that the next start's offer to
// merge it is not taken for a lost session.
TEST(UnchangeableFolder, AppendsTheClosingLineAndTellsOfTheEntryLeftBehind) {
    Desk desk;
    disk::SmallDisk disk(desk.PathOf("disk"), DISK_BYTES);
    if (!disk.Unavailable().empty()) GTEST_SKIP() << disk.Unavailable();
    if (std::string why = disk.MakeFolderUnchangeable(true); !why.empty())
        GTEST_SKIP() << "the folder cannot be made unchangeable here (" << why << ")";
    ASSERT_EQ(disk.MakeFolderUnchangeable(false), "");
    std::printf("tried: the log's folder made immutable after the autosave at 00:01, the log file "
                "still writable; close at 00:16\n");
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\n");
    desk.WriteFile(LOG, "");

    Script first;
    first.Advance(60)
        .Then([&] { ASSERT_EQ(disk.MakeFolderUnchangeable(true), ""); })
        .Advance(600)
        .Answer(IDOK)
        .Advance(300)
        .Choose(SC_CLOSE)
        .Answer(IDOK);
    EXPECT_EQ(RunHourvex(desk, LOG, first), 0);
    EXPECT_EQ(desk.BoxTexts(), (std::vector<std::string>{INCREMENTAL_NOT_SAVED, INCREMENTAL_NOT_DELETED}));
    EXPECT_EQ(desk.ReadFile(LOG), std::string(START) + "00:16\t\r\n");
    EXPECT_EQ(desk.ReadFile(INCREMENTAL), std::string(START) + "00:01\r\n");

    ASSERT_EQ(disk.MakeFolderUnchangeable(false), "");
    desk.QueueAnswer(IDNO);
    Script second;
    second.Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, LOG, second), 0);
    EXPECT_EQ(desk.Boxes().back().text, MergeQuestion("00:01"));
    EXPECT_EQ(desk.ReadFile(LOG), std::string(START) + "00:16\t\r\n" + "03/05/26\t02:23PM\t00:00\t\r\n");
    EXPECT_FALSE(desk.FileExists(INCREMENTAL));
}

// The same folder as the file calls see it, where no file system can be mounted: the
// autosave's message told once while more autosaves fall due, and the entry left behind named.
TEST(ReadOnlyFolderThroughTheFileCalls, TellsTheAutosaveOnceAndTheEntryLeftBehind) {
    Desk desk;
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\n");
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(60)
        .Then([] {
            platform::InjectFileFault("WORK.ILF~", platform::FileOperation::Create, EROFS);
            platform::InjectFileFault("WORK.ILF", platform::FileOperation::Delete, EROFS);
        })
        .Advance(600)
        .Answer(IDOK)
        .Choose(SC_CLOSE)
        .Answer(IDOK);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_EQ(desk.BoxTexts(), (std::vector<std::string>{
                                   "Can't create Intermediate Lock File \"WORK.ILF\"",
                                   "The session is logged, but Intermediate Lock File \"WORK.ILF\" can't be "
                                   "deleted. Don't merge it at the next start."}));
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:11\t\r\n");
    EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + "00:01\r\n");
}

}  // namespace
