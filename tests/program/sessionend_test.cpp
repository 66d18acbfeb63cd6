// sessionend_test.cpp — whole runs that meet the end of the desktop session: every request is
// acted on, whatever is open, and the program ends with the session logged or kept, never lost.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>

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
               [](Script& s) { s.Advance(600).Choose(IDM_EDITLOG).EndSession(); }, LOGGED_TEN, nullptr}),
    [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.name); });

TEST(EndOfSessionBox, ALineThatCannotBeSavedStaysInTheIncrementalLog) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Advance(600)
        .Then([] { platform::InjectFileFault("WORK.LOG", platform::FileOperation::Open, EACCES); })
        .EndSession()   // the closing entry cannot open the log and says so
        .EndSession();  // the message closes; the session waits for the next start
    EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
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

}  // namespace
