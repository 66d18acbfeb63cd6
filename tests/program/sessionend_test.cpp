// sessionend_test.cpp — whole runs that meet the end of the desktop session: every request is
// acted on, whatever is open, and the program ends with the session logged or kept, never lost.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "logfiles/logfiles.h"
#include "platform/presentation.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "tests/program/fixture.h"

namespace {

using scripted::Desk;
using scripted::Script;

// The desk's clock starts at 2026-03-05 14:07:00.
constexpr const char* START = "03/05/26\t02:07PM\t";
constexpr const char* LEFTOVER = "01/02/91\t09:30AM\t01:15\r\n";
constexpr const char* MERGED = "01/02/91\t09:30AM\t01:15\t";

// SIGHUP, SIGTERM and SIGINT read at once: three requests before the program handles one.
void ThreeRequestsAtOnce() {
    for (int i = 0; i < 3; ++i) platform::EndSession();
}

struct EndRow {
    const char* name;
    const char* settings;
    const char* leftover;   // the incremental log file at start, or NULL
    bool logExists;
    std::function<void(Script&)> steps;
    std::string log;        // "<none>" when the log must not exist
    const char* incremental;   // what WORK.ILF holds at the end, or NULL for no file
};

void PrintTo(const EndRow& row, std::ostream* out) { *out << row.name; }

class EndOfSession : public ::testing::TestWithParam<EndRow> {};

TEST_P(EndOfSession, LogsOrKeepsTheSessionAndEndsAtOnce) {
    const EndRow& row = GetParam();
    Desk desk;
    desk.WriteSettings(row.settings);
    if (row.logExists) desk.WriteFile("WORK.LOG", "");
    if (row.leftover) desk.WriteFile("WORK.ILF", row.leftover);
    Script script;
    row.steps(script);
    // A run that went on waiting after the last request would fail the script.
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_FALSE(desk.RunFailed());
    if (row.log == "<none>") {
        EXPECT_FALSE(desk.FileExists("WORK.LOG"));
    } else {
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), row.log);
    }
    if (row.incremental) {
        EXPECT_EQ(desk.ReadFile("WORK.ILF"), row.incremental);
    } else {
        EXPECT_FALSE(desk.FileExists("WORK.ILF"));
    }
}

const std::string LOGGED_TEN = std::string(START) + "00:10\t\r\n";

INSTANTIATE_TEST_SUITE_P(
    Requests, EndOfSession,
    ::testing::Values(
        EndRow{"WhileRunning", "", nullptr, true, [](Script& s) { s.Advance(600).EndSession(); }, LOGGED_TEN, nullptr},
        EndRow{"WhileStopped", "", nullptr, true,
               [](Script& s) { s.Advance(600).Choose(IDM_STOP).Advance(900).EndSession(); }, LOGGED_TEN, nullptr},
        EndRow{"ThreeAtOnceWhileRunning", "", nullptr, true,
               [](Script& s) { s.Advance(600).Then(ThreeRequestsAtOnce); }, LOGGED_TEN, nullptr},
        EndRow{"ThreeAtOnceWithThePromptOn", "[Hourvex]\nLogComment=Yes\n", nullptr, true,
               [](Script& s) { s.Advance(600).Then(ThreeRequestsAtOnce); }, LOGGED_TEN, nullptr},
        EndRow{"TwiceWithThePromptOnKeepsWhatWasTyped", "[Hourvex]\nLogComment=Yes\n", nullptr, true,
               [](Script& s) { s.Advance(600).EndSession().Type(IDC_COMMENT, "half a comm").EndSession(); },
               std::string(START) + "00:10\thalf a comm\r\n", nullptr},
        EndRow{"DuringLogCommentAndClose", "", nullptr, true,
               [](Script& s) { s.Advance(600).Choose(IDM_LOGCLOSE).Type(IDC_COMMENT, "report").EndSession(); },
               std::string(START) + "00:10\treport\r\n", nullptr},
        EndRow{"DuringLogCommentAndRestartLogsAndStartsNoNewSession", "", nullptr, true,
               [](Script& s) { s.Advance(600).Choose(IDM_LOGRESTART).EndSession(); }, LOGGED_TEN, nullptr},
        EndRow{"TwiceDuringLogCommentAndRestart", "", nullptr, true,
               [](Script& s) {
                   s.Advance(600).Choose(IDM_LOGRESTART).Then([] {
                       platform::EndSession();
                       platform::EndSession();
                   });
               },
               LOGGED_TEN, nullptr},
        EndRow{"DuringTheMergeQuestionKeepsTheEntry", "", LEFTOVER, true, [](Script& s) { s.EndSession(); }, "",
               LEFTOVER},
        EndRow{"ThreeAtOnceDuringTheMergeQuestion", "", LEFTOVER, true, [](Script& s) { s.Then(ThreeRequestsAtOnce); },
               "", LEFTOVER},
        EndRow{"DuringTheMergeCommentLogsTheEntryAndStartsNoNewSession", "[Hourvex]\nLogComment=Yes\n", LEFTOVER,
               true, [](Script& s) { s.Answer(IDYES).Type(IDC_COMMENT, "the crash").EndSession(); },
               std::string(MERGED) + "the crash\r\n", nullptr},
        EndRow{"DuringTheQuestionWhetherToCreateTheLog", "", nullptr, false, [](Script& s) { s.EndSession(); },
               "<none>", nullptr},
        EndRow{"DuringTheCorruptedEntryMessage", "", "junk\r\n", true, [](Script& s) { s.EndSession(); }, "", nullptr},
        EndRow{"DuringAMessageBoxWhileRunning", "[Hourvex]\nEditor=no-such-editor-anywhere\n", nullptr, true,
               [](Script& s) { s.Advance(600).Choose(IDM_EDITLOG).EndSession(); }, LOGGED_TEN, nullptr},
        // The display gone: the session is logged at once, and nothing is asked or shown.
        EndRow{"DisplayLostWhileRunning", "", nullptr, true, [](Script& s) { s.Advance(630).LoseDisplay(); },
               LOGGED_TEN, nullptr},
        EndRow{"DisplayLostWhileStopped", "", nullptr, true,
               [](Script& s) { s.Advance(600).Choose(IDM_STOP).Advance(900).LoseDisplay(); }, LOGGED_TEN, nullptr},
        EndRow{"DisplayLostWithThePromptOnAsksForNoComment", "[Hourvex]\nLogComment=Yes\n", nullptr, true,
               [](Script& s) { s.Advance(600).LoseDisplay(); }, LOGGED_TEN, nullptr},
        EndRow{"DisplayLostDuringLogCommentAndCloseKeepsWhatWasTyped", "", nullptr, true,
               [](Script& s) { s.Advance(600).Choose(IDM_LOGCLOSE).Type(IDC_COMMENT, "rep").Advance(60).LoseDisplay(); },
               std::string(START) + "00:10\trep\r\n", nullptr},
        EndRow{"DisplayLostDuringLogCommentAndRestartStartsNoNewSession", "", nullptr, true,
               [](Script& s) { s.Advance(600).Choose(IDM_LOGRESTART).LoseDisplay(); }, LOGGED_TEN, nullptr},
        EndRow{"DisplayLostAfterASignalOpenedTheComment", "[Hourvex]\nLogComment=Yes\n", nullptr, true,
               [](Script& s) { s.Advance(600).EndSession().Type(IDC_COMMENT, "half").LoseDisplay(); },
               std::string(START) + "00:10\thalf\r\n", nullptr},
        EndRow{"DisplayLostDuringAMessageBoxWhileRunning", "[Hourvex]\nEditor=no-such-editor-anywhere\n", nullptr, true,
               [](Script& s) { s.Advance(600).Choose(IDM_EDITLOG).LoseDisplay(); }, LOGGED_TEN, nullptr},
        EndRow{"DisplayLostDuringTheMergeQuestionKeepsTheEntry", "", LEFTOVER, true,
               [](Script& s) { s.LoseDisplay(); }, "", LEFTOVER},
        EndRow{"DisplayLostDuringTheMergeCommentKeepsTheEntry", "[Hourvex]\nLogComment=Yes\n", LEFTOVER, true,
               [](Script& s) { s.Answer(IDYES).Type(IDC_COMMENT, "the crash").LoseDisplay(); }, "", LEFTOVER}),
    [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.name); });

// The end of the session waits on no message box: a session manager would kill the program
// for the delay. What could not be saved is told at the next start, by its offer.
TEST(EndOfSessionBox, ALineThatCannotBeSavedStaysInTheIncrementalLogUntold) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(600)
        .Then([] { platform::InjectFileFault("WORK.LOG", platform::FileOperation::Open, EACCES); })
        .EndSession();
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_TRUE(desk.Boxes().empty());
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), "");
    EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + "00:10\r\n");
}

TEST(EndOfSessionBox, WithThePromptOnTheSessionIsOnDiskWhileTheCommentIsAsked) {
    Desk desk;
    desk.WriteSettings("[Hourvex]\nLogComment=Yes\n");
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(630)
        .EndSession()
        .Then([&] {
            EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + "00:10\r\n");
            EXPECT_NE(platform::ActiveDialog(), nullptr);
        })
        .Advance(600)   // ticks meanwhile change nothing of the line
        .Type(IDC_COMMENT, "logging out")
        .Enter();
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:10\tlogging out\r\n");
    EXPECT_FALSE(desk.FileExists("WORK.ILF"));
}

// The reserved entry's file in the desk's state folder, and what it holds ("" for none).
std::vector<std::string> ReservedFiles(const Desk& desk) {
    std::vector<std::string> contents;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(desk.StateFolder(), ignored))
        contents.push_back(desk.ReadFile(entry.path().string()));
    return contents;
}

TEST(ReservedEntry, TakesItsRoomForTheRunAndLeavesNothingAfterAnEndWithNothingInIt) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(60)
        .Then([&] { EXPECT_EQ(ReservedFiles(desk), std::vector<std::string>{std::string(4096, '\0')}); })
        .Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
    EXPECT_TRUE(ReservedFiles(desk).empty());
}

// Neither the log nor the incremental log file can be written when the display goes: the
// entry goes to the reserved room, the only place left, and the next start offers it until
// it is merged, exactly once.
TEST(ReservedEntry, TakesTheSessionThatNothingElseCanAndIsOfferedUntilMerged) {
    Desk desk;
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\n");
    desk.WriteFile("WORK.LOG", "");
    Script first;
    first.Advance(300)
        .Then([] {
            platform::InjectFileFault("WORK.LOG", platform::FileOperation::Open, ENOSPC);
            platform::InjectFileFault("WORK.ILF~", platform::FileOperation::Create, ENOSPC);
        })
        .Advance(300)
        .Answer(IDOK)   // the autosave at 00:07
        .LoseDisplay();
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", first), 0);
    platform::ClearFileFaults();
    const std::string entry = std::string(START) + "00:10\r\n";
    EXPECT_EQ(ReservedFiles(desk), std::vector<std::string>{entry + std::string(4096 - entry.size(), '\0')});
    EXPECT_FALSE(desk.FileExists("WORK.ILF"));   // its entry of 00:04 is older

    desk.QueueAnswer(IDCANCEL);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", Script{}), 0);
    desk.QueueAnswer(IDYES);
    Script third;
    third.Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", third), 0);
    Script fourth;
    fourth.Choose(SC_CLOSE);
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", fourth), 0);

    const std::string question =
        "An incremental log entry from a session starting on 03/05/26 at 02:07PM was found. The session "
        "apparently ended abruptly before the log entry could be saved. It shows 00:10 hours. Merge with "
        "current log file ?";
    EXPECT_EQ(desk.BoxTexts(), (std::vector<std::string>{"Can't create Intermediate Lock File \"WORK.ILF\"",
                                                         question, question}));
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "00:10\t\r\n" + "03/05/26\t02:17PM\t00:00\t\r\n" +
                                             "03/05/26\t02:17PM\t00:00\t\r\n");
    EXPECT_TRUE(ReservedFiles(desk).empty());
}

}  // namespace
