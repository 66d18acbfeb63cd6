// awaytime_test.cpp — whole runs of Hourvex while nobody is at the computer: no input for
// IdleMinutes, or the session locked, and what becomes of that time.
#include <gtest/gtest.h>

#include <string>

#include "resources/ids.h"
#include "tests/program/fixture.h"
#include "timing/timing.h"

namespace {

using scripted::Desk;
using scripted::Script;

// Plays hours of presence and absence on a virtual clock and compares the log text that is left
// with the minutes worked out by hand. SetUpDesk must come before RunHourvex, as it sets the noon
// start, an empty WORK.LOG, the settings and a desktop that reports the person. The script then
// moves time in seconds, the unit of these constants, and gives input, locks and answers.
// LoggedLine and AwayQuestion build the expected texts, and desk.Boxes() tells afterwards which
// questions were asked.
constexpr std::int64_t MINUTE = 60;
constexpr std::int64_t HOUR = 3600;

// Each run starts at noon; its log line and incremental log file begin:
constexpr const char* START = "03/05/26\t12:00PM\t";

void SetUpDesk(Desk& desk, const std::string& settings) {
    desk.SetLocalTime(2026, 3, 5, 12, 0);
    desk.WriteFile("WORK.LOG", "");
    desk.WriteSettings(settings);
    // The usual case is a desktop that tells both things; a test for one that cannot calls this
    // again after SetUpDesk.
    desk.ReportPerson(true, true);
}

// The line ends in a tab and nothing more because the comment after it is empty.
std::string LoggedLine(const std::string& elapsed) { return std::string(START) + elapsed + "\t\r\n"; }

std::string AwayQuestion(const char* from, const char* to) {
    return std::string("You were away from ") + from + " to " + to + ". Count that time in this session?";
}

bool QuestionOpen() {
    platform::MessageBoxInfo box;
    return platform::GetOpenMessageBox(&box);
}

TEST(AwayTime, AwayIsAskedAboutOrCountedOrDroppedAsIdleTimeSays) {
    // The run lasts 10 + 50.5 + 1.5 + 8 = 70 minutes, logged as 01:10. Without the 50.5 away, 19.5
    // are left, logged as 00:19. Right after the answer it is 62 minutes, or 11.5 without the time
    // away: 01:02 and 00:11. An IdleMinutes of 51 is just more than the stretch, so nothing counts
    // as away.
    struct Row {
        const char* name;
        const char* settings;
        bool reported;            // the desktop tells input and lock
        int answer;               // 0: no question is expected
        const char* afterAnswer;  // the incremental log file's elapsed right after the answer
        const char* logged;
    } rows[] = {
        {"asked, Yes keeps it", "", true, IDYES, "01:02", "01:10"},
        {"asked, No takes it out", "", true, IDNO, "00:11", "00:19"},
        {"an unknown word asks", "[Hourvex]\nIdleTime=Later\n", true, IDNO, "00:11", "00:19"},
        {"Count counts it unasked", "[Hourvex]\nIdleTime=count\n", true, 0, nullptr, "01:10"},
        {"Drop takes it out unasked", "[Hourvex]\nIdleTime=DROP\n", true, 0, nullptr, "00:19"},
        {"no idle time at 0 minutes", "[Hourvex]\nIdleMinutes=0\n", true, 0, nullptr, "01:10"},
        {"more minutes than the stretch", "[Hourvex]\nIdleMinutes=51\n", true, 0, nullptr, "01:10"},
        {"a desktop that cannot tell", "", false, 0, nullptr, "01:10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Desk desk;
        SetUpDesk(desk, row.settings);
        // Replaces what SetUpDesk reported, for the row whose desktop tells nothing.
        desk.ReportPerson(row.reported, row.reported);
        Script script;
        // Work until 12:10, away until 13:00:30 (between two ticks): 50.5 minutes.
        script.Input().Advance(10 * MINUTE).Input().Advance(50 * MINUTE + 30).Input();
        if (row.answer) {
            script.Then([] { EXPECT_TRUE(QuestionOpen()) << "asked on the return, not at the next tick"; })
                .Advance(90)   // the question's own time counts
                .Answer(row.answer)
                .Then([&] { EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + row.afterAnswer + "\r\n"); });
        } else {
            // The same 90 seconds as in the branch with a question, so the totals of all rows can
            // be compared.
            script.Advance(90);
        }
        script.Advance(8 * MINUTE).Input().Choose(SC_CLOSE);
        EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine(row.logged));
        if (row.answer) {
            ASSERT_EQ(desk.Boxes().size(), 1u);
            // Input came back at 13:00:30, but the question names times in whole minutes.
            EXPECT_EQ(desk.Boxes()[0].text, AwayQuestion("12:10PM", "01:00PM"));
            EXPECT_EQ(desk.Boxes()[0].caption, "Hourvex");
            EXPECT_EQ(desk.Boxes()[0].style, MB_YESNO | MB_ICONEXCLAMATION);
        } else {
            EXPECT_TRUE(desk.Boxes().empty());
        }
    }
}

TEST(AwayTime, ALockedSessionIsAwayForAnyTimeFromTheLockToTheUnlock) {
    struct Row {
        const char* settings;
        const char* logged;
    } rows[] = {{"", "00:14"}, {"[Hourvex]\nIdleMinutes=0\n", "00:14"}};
    // The lock lasts from 12:05 to 12:11 and the run ends at 12:20, so No leaves 20 - 6 = 14
    // minutes. Setting IdleMinutes to 0 turns off only the idle check, not the lock.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings);
        Desk desk;
        SetUpDesk(desk, row.settings);
        Script script;
        // Typing the password is input, but the session stays locked until the unlock.
        script.Input().Advance(5 * MINUTE).Lock().Advance(5 * MINUTE).Input().Advance(MINUTE).Unlock().Answer(IDNO)
            .Advance(9 * MINUTE).Input().Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", script);
        ASSERT_EQ(desk.Boxes().size(), 1u);
        EXPECT_EQ(desk.Boxes()[0].text, AwayQuestion("12:05PM", "12:11PM"));
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine(row.logged));
    }
}

TEST(AwayTime, AwayWhileTheClockIsStoppedAsksNothing) {
    Desk desk;
    SetUpDesk(desk, "");
    Script script;
    // 5 minutes before the stop and 10 after the start make 00:15. The 61 minutes between them
    // were not being counted, so there is nothing to ask about, even with a lock among them.
    script.Input().Advance(5 * MINUTE).Input().Choose(IDM_STOP).Advance(HOUR).Lock().Advance(MINUTE).Unlock().Input()
        .Choose(IDM_START).Advance(10 * MINUTE).Input().Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_TRUE(desk.Boxes().empty());
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine("00:15"));
}

TEST(AwayTime, StoppingWhileAwayEndsTheStretchAndAsks) {
    Desk desk;
    SetUpDesk(desk, "");
    Script script;
    // The desk told no input before the stop: the stop itself is the return.
    script.Input().Advance(HOUR).Choose(IDM_STOP).Answer(IDNO).Input().Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    // The input after the stop must not raise a second question about the same hour.
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].text, AwayQuestion("12:00PM", "01:00PM"));
    // The whole hour was away, and No takes all of it out.
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine("00:00"));
}

TEST(AwayTime, ASleepInsideTimeAwayIsOneQuestionCoveringTheWhole) {
    struct Row {
        const char* sleepTime;
        const char* idleTime;
        bool asked;
        const char* logged;   // with No to the question
    } rows[] = {
        {"Ask", "Ask", true, "00:00"},   {"Ask", "Count", true, "00:00"},   {"Count", "Ask", true, "00:00"},
        {"Drop", "Count", false, "00:00"}, {"Count", "Drop", false, "00:00"}, {"Count", "Count", false, "09:05"},
    };
    // In these rows an Ask in either setting asks, one Drop beside a Count drops unasked, and only
    // Count with Count keeps the time: 1 hour, 8 hours asleep and 5 minutes make 09:05. Sleep and
    // idle time are never asked about apart.
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "SleepTime=" << row.sleepTime << " IdleTime=" << row.idleTime);
        Desk desk;
        SetUpDesk(desk, std::string("[Hourvex]\nSleepTime=") + row.sleepTime + "\nIdleTime=" + row.idleTime + "\n");
        Script script;
        // Away from noon; the computer sleeps from 13:00 to 21:00; back at 21:05.
        script.Input().Advance(HOUR).JumpCalendar(8 * HOUR).Advance(5 * MINUTE).Input();
        if (row.asked) script.Answer(IDNO);
        script.Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", script);
        if (row.asked) {
            ASSERT_EQ(desk.Boxes().size(), 1u);
            // The question runs from the last input to the return, with the sleep inside it, not
            // from 13:00 to 21:00.
            EXPECT_EQ(desk.Boxes()[0].text, AwayQuestion("12:00PM", "09:05PM"));
        } else {
            EXPECT_TRUE(desk.Boxes().empty());
        }
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine(row.logged));
    }
}

TEST(AwayTime, MoreTimeAwayWhileTheQuestionIsOpenIsJudgedByTheSameAnswer) {
    struct Row {
        int answer;
        const char* logged;
    } rows[] = {{IDNO, "00:05"}, {IDYES, "02:05"}};
    // The run lasts 125 minutes. No takes out both hours, though the question named only the
    // first, and leaves 00:05; Yes keeps all of it as 02:05.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        Desk desk;
        SetUpDesk(desk, "");
        Script script;
        // Back at 13:00 for a moment, gone again with the question open until 14:00.
        script.Input().Advance(HOUR).Input().Advance(HOUR).Input().Answer(row.answer).Advance(5 * MINUTE).Input()
            .Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", script);
        // The second hour away, spent with the question open, must not bring up another box.
        ASSERT_EQ(desk.Boxes().size(), 1u);
        EXPECT_EQ(desk.Boxes()[0].text, AwayQuestion("12:00PM", "01:00PM")) << "the question names the first stretch";
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine(row.logged));
    }
}

TEST(AwayTime, TheEndOfTheSessionOrAClosingCommandCountsTimeAwayAndTakesTheQuestionAway) {
    struct Row {
        const char* name;
        const char* settings;
        // Each ending starts after an hour without input. The first two come back, leave the
        // question open for 2 minutes and then end the session, giving 01:02. The third closes the
        // log with no return seen, so it logs 01:00 and no box was ever shown.
        std::function<void(Script&)> ending;
        const char* line;
        std::size_t boxes;
    } rows[] = {
        {"the end of the session with the question open", "",
         [](Script& s) { s.Input().Advance(2 * MINUTE).EndSession(); }, "01:02\t", 1},
        {"the end of the session with a comment asked", "[Hourvex]\nLogComment=Yes\n",
         [](Script& s) { s.Input().Advance(2 * MINUTE).EndSession().Type(IDC_COMMENT, "late").Enter(); },
         "01:02\tlate", 1},
        {"a closing command before the return is seen", "",
         [](Script& s) { s.Choose(IDM_LOGCLOSE).Type(IDC_COMMENT, "gone").Enter(); }, "01:00\tgone", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Desk desk;
        SetUpDesk(desk, row.settings);
        Script script;
        script.Input().Advance(HOUR);
        row.ending(script);
        EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
        // The time away is in the logged elapsed although nobody answered: with no answer it is
        // kept, not lost.
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + row.line + "\r\n");
        EXPECT_FALSE(desk.FileExists("WORK.ILF")) << "the question's end must not bring the session back";
        EXPECT_EQ(desk.Boxes().size(), row.boxes);
    }
}

TEST(AwayTime, TheRolloverWaitsForTheAnswerAndSeesTheElapsedTimeItLeaves) {
    // 101 hours after noon on March 5 is 5 PM on March 9. With No the session is back at zero and
    // logs only the last 10 minutes. With Yes the next tick, at 05:01PM, logs 101:01 and begins a
    // new session, which gets the remaining 9 minutes. A rollover during the wait would have
    // logged the long line even for No.
    struct Row {
        int answer;
        std::string logged;
    } rows[] = {
        {IDNO, LoggedLine("00:10")},
        {IDYES, LoggedLine("101:01") + "03/09/26\t05:01PM\t00:09\t\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        Desk desk;
        SetUpDesk(desk, "");
        Script script;
        script.Input().Advance(101 * HOUR).Input().Answer(row.answer).Advance(10 * MINUTE).Input().Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", script);
        EXPECT_EQ(desk.Boxes().size(), 1u);
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), row.logged);
    }
}

TEST(AwayTime, TimeAwayLongerThanTheSessionTakesElapsedToZeroNotBelow) {
    // Elapsed goes from 10 minutes to -50 with the calendar, then to 10 after the hour away.
    // Taking off the full 60 would give -50 again, so it stops at 0, and the last 5 minutes are
    // what is logged.
    Desk desk;
    SetUpDesk(desk, "");
    Script script;
    // The calendar set back an hour leaves the session at -50 minutes; then an hour away.
    script.Input().Advance(10 * MINUTE).JumpCalendar(-HOUR).Input().Choose(IDM_STOP).Choose(IDM_START)
        .Then([] { EXPECT_EQ(Clock.elapsed, -50 * MINUTE); })
        .Advance(HOUR)
        .Input()
        .Answer(IDNO)
        .Then([] { EXPECT_EQ(Clock.elapsed, 0); })
        .Advance(5 * MINUTE)
        .Input()
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine("00:05"));
}

}  // namespace
