// unseentime_test.cpp — whole runs of Hourvex across time the running clock did not see: the
// computer asleep, or its calendar clock stepped, while the monotonic clock stands still.
#include <gtest/gtest.h>

#include <string>

#include "resources/ids.h"
#include "tests/program/fixture.h"
#include "timing/timing.h"

namespace {

using scripted::Desk;
using scripted::Script;

// Plays scripted sessions in which the calendar leaps while the monotonic clock stands still, and
// checks what reaches the log. A test prepares a Desk, queues steps on a Script and hands both to
// RunHourvex; the log and the recorded boxes are read after it returns, while Then steps look at
// Clock or the incremental file midway. Advance moves both clocks and JumpCalendar the calendar
// alone, so each expected elapsed time can be summed from the steps, in seconds.
constexpr std::int64_t HOUR = 3600;
constexpr std::int64_t NIGHT = 15 * HOUR;

// Each run starts at 17:00 and runs an hour before the computer sleeps, so the question reads:
constexpr const char* NIGHT_QUESTION =
    "The computer was asleep (or its clock jumped) from 06:00PM to 09:00AM, 15:00 hours. Count that time in "
    "this session?";
// and the session's log line and incremental log file begin:
constexpr const char* START = "03/05/26\t05:00PM\t";

// The date and hour set here are the ones spelled out in START and NIGHT_QUESTION, so a change to
// one must be made in all three.
void SetUpDesk(Desk& desk, const std::string& settings) {
    desk.SetLocalTime(2026, 3, 5, 17, 0);
    desk.WriteFile("WORK.LOG", "");
    desk.WriteSettings(settings);
}

// The tab after the elapsed time ends an empty comment field. The incremental file's line has no
// such tab, so checks of WORK.ILF build their text from START instead.
std::string LoggedLine(const std::string& elapsed) { return std::string(START) + elapsed + "\t\r\n"; }

TEST(UnseenTime, ANightIsAskedAboutOrCountedOrDroppedAsSleepTimeSays) {
    struct Row {
        const char* name;
        const char* sleepTime;   // nullptr: no such key
        int answer;              // 0: no question is expected
        // Null where no question is expected; it is read only in the branch that answers one,
        // because joining a null pointer to a std::string is undefined.
        const char* afterAnswer; // the incremental log file's elapsed right after the answer
        const char* logged;
    } rows[] = {
        {"asked, Yes counts the night", nullptr, IDYES, "16:05", "16:30"},
        {"asked, No takes it out", nullptr, IDNO, "01:05", "01:30"},
        {"an unknown word asks", "Sometimes", IDNO, "01:05", "01:30"},
        {"Count counts it unasked", "count", 0, nullptr, "16:30"},
        {"Drop takes it out unasked", "Drop", 0, nullptr, "01:30"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh Desk for each row keeps the files and boxes of one run out of the next.
        Desk desk;
        SetUpDesk(desk, row.sleepTime ? std::string("[Hourvex]\nSleepTime=") + row.sleepTime + "\n" : "");
        Script script;
        script.Advance(HOUR).JumpCalendar(NIGHT);
        if (row.answer) {
            // The night is already in the elapsed time while the box is open: 3600 + 54000 = 57600
            // seconds. Yes therefore leaves it alone and No subtracts it, which gives 16:05 or
            // 01:05 once the 300 seconds of waiting are added.
            script.Then([] { EXPECT_EQ(Clock.elapsed, HOUR + NIGHT) << "counted until the answer"; })
                .Advance(300)   // the question's own time counts
                .Answer(row.answer)
                .Then([&] { EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + row.afterAnswer + "\r\n"); })
                .Advance(1500);
        } else {
            // As long as the 300 and 1500 seconds of the other branch together, so asked and
            // unasked rows both end on the half hour.
            script.Advance(1800);
        }
        script.Choose(SC_CLOSE);
        EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine(row.logged));
        if (row.answer) {
            // A fatal check, since the lines below index the first box; it leaves the whole test,
            // so later rows do not run after it fails.
            ASSERT_EQ(desk.Boxes().size(), 1u);
            EXPECT_EQ(desk.Boxes()[0].text, NIGHT_QUESTION);
            EXPECT_EQ(desk.Boxes()[0].caption, "Hourvex");
            EXPECT_EQ(desk.Boxes()[0].style, MB_YESNO | MB_ICONEXCLAMATION);
        } else {
            EXPECT_TRUE(desk.Boxes().empty());
        }
    }
}

TEST(UnseenTime, TheQuestionFollowsTheIntlTimeAndTheElapsedFormat) {
    // The first row switches to the 24-hour clock and puts the separator into the duration too,
    // 15.00. The second changes the day-half suffixes and shows the same 15 hours as a decimal,
    // 15.0.
    struct Row {
        const char* settings;
        const char* named;
    } rows[] = {
        {"[intl]\niTime=1\nsTime=.\n", "from 18.00 to 09.00, 15.00 hours"},
        {"[intl]\ns1159=am\ns2359=pm\n[Hourvex]\nFormat=hh.h\n", "from 06:00pm to 09:00am, 15.0 hours"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings);
        Desk desk;
        SetUpDesk(desk, row.settings);
        Script script;
        script.Advance(HOUR).JumpCalendar(NIGHT).Answer(IDYES).Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", script);
        ASSERT_EQ(desk.Boxes().size(), 1u);
        EXPECT_NE(desk.Boxes()[0].text.find(row.named), std::string::npos) << desk.Boxes()[0].text;
    }
}

TEST(UnseenTime, OnlyAStretchLongerThanFiveMinutesIsUnseen) {
    struct Row {
        std::int64_t jump;
        bool asked;
        // The limit itself still counts as seen: a jump of 300 gives 60 + 5 + 30 minutes, 01:35,
        // with no question. One second more is asked about, and No removes all 301 seconds rather
        // than just the excess, leaving 01:30.
        const char* logged;
    } rows[] = {{240, false, "01:34"}, {300, false, "01:35"}, {301, true, "01:30"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.jump);
        Desk desk;
        SetUpDesk(desk, "");
        Script script;
        script.Advance(HOUR).JumpCalendar(row.jump);
        if (row.asked) script.Answer(IDNO);
        script.Advance(1800).Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", script);
        EXPECT_EQ(desk.Boxes().size(), row.asked ? 1u : 0u);
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine(row.logged));
    }
}

TEST(UnseenTime, TwoSleepsWhileTheQuestionIsOpenAskOnceAndTheAnswerJudgesBoth) {
    struct Row {
        int answer;
        // Yes keeps everything: 1 h + 15 h + 10 min + 2 h + 1 min + 29 min = 18:40. No removes
        // both jumps, 17 hours, but keeps the eleven minutes the question stood open, giving
        // 01:40.
        const char* logged;
    } rows[] = {{IDNO, "01:40"}, {IDYES, "18:40"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        Desk desk;
        SetUpDesk(desk, "");
        Script script;
        script.Advance(HOUR).JumpCalendar(NIGHT).Advance(600).JumpCalendar(2 * HOUR).Advance(60)
            .Answer(row.answer)
            .Advance(1740)
            .Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", script);
        ASSERT_EQ(desk.Boxes().size(), 1u);
        EXPECT_EQ(desk.Boxes()[0].text, NIGHT_QUESTION) << "the question names the first stretch";
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine(row.logged));
    }
}

TEST(UnseenTime, SleepWhileStoppedChangesNothingAndAsksNothing) {
    Desk desk;
    SetUpDesk(desk, "");
    Script script;
    // Neither the night nor the minute before Start is counted, because the clock is stopped for
    // both: one hour before Stop and half an hour after Start make 01:30.
    script.Advance(HOUR).Choose(IDM_STOP).JumpCalendar(NIGHT).Advance(60).Choose(IDM_START).Advance(1800)
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_TRUE(desk.Boxes().empty());
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine("01:30"));
}

TEST(UnseenTime, EndOfSessionWithTheQuestionOpenCountsTheNightAndTakesTheQuestionAway) {
    for (bool comment : {false, true}) {
        SCOPED_TRACE(comment ? "asking for a comment" : "no comment");
        Desk desk;
        SetUpDesk(desk, comment ? "[Hourvex]\nLogComment=Yes\n" : "");
        Script script;
        // The session ends with the box unanswered, so the night stays in: 1 h + 15 h + the two
        // minutes of waiting = 16:02. The row with LogComment has the comment dialog to fill in as
        // well.
        script.Advance(HOUR).JumpCalendar(NIGHT).Advance(120).EndSession();
        if (comment) script.Type(IDC_COMMENT, "late").Enter();
        EXPECT_EQ(RunHourvex(desk, "WORK.LOG", script), 0);
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "16:02\t" + (comment ? "late" : "") + "\r\n");
        EXPECT_FALSE(desk.FileExists("WORK.ILF")) << "the question's end must not bring the session back";
        EXPECT_EQ(desk.Boxes().size(), 1u);
    }
}

TEST(UnseenTime, ALongCommentBeforeARestartIsNoSleep) {
    Desk desk;
    SetUpDesk(desk, "");
    Script script;
    // The new session counts from the moment the restart was chosen, on both clocks.
    script.Advance(HOUR).Choose(IDM_LOGRESTART).Advance(600).Type(IDC_COMMENT, "slow").Enter().Advance(60)
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_TRUE(desk.Boxes().empty());
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), std::string(START) + "01:00\tslow\r\n" + "03/05/26\t06:00PM\t00:11\t\r\n");
}

TEST(UnseenTime, AClockSetBackIsNoSleep) {
    Desk desk;
    SetUpDesk(desk, "");
    Script script;
    // The calendar loses half an hour; the ticks wait for it to come round to them again.
    script.Advance(HOUR).JumpCalendar(-1800).Advance(HOUR).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_TRUE(desk.Boxes().empty());
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine("01:30"));
}

TEST(UnseenTime, ASleepLongerThanTheSessionTakesElapsedToZeroNotBelow) {
    Desk desk;
    SetUpDesk(desk, "");
    Script script;
    // Stopping right after the calendar was set back an hour leaves the session at -50 minutes.
    script.Advance(600).JumpCalendar(-HOUR).Choose(IDM_STOP).Choose(IDM_START).Advance(60)
        .Then([] { EXPECT_EQ(Clock.elapsed, -2940); })
        .JumpCalendar(NIGHT)
        .Answer(IDNO)
        .Then([] { EXPECT_EQ(Clock.elapsed, 0); })
        .Advance(1800)
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine("00:30"));
}

TEST(UnseenTime, TheRolloverSeesTheElapsedTimeTheAnswerLeaves) {
    struct Row {
        int answer;
        // 99 hours and No stay one session, 99:30. With Yes the elapsed time is 101 hours, and the
        // session is closed a minute later at 101:01; 101 hours after the start is 10:00PM on
        // 03/09, so the next one begins at 10:01PM and gets the remaining 29 minutes.
        std::string logged;
    } rows[] = {
        {IDNO, LoggedLine("99:30")},
        {IDYES, LoggedLine("101:01") + "03/09/26\t10:01PM\t00:29\t\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        Desk desk;
        SetUpDesk(desk, "");
        Script script;
        script.Advance(99 * HOUR).JumpCalendar(2 * HOUR).Answer(row.answer).Advance(1800).Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", script);
        EXPECT_EQ(desk.ReadFile("WORK.LOG"), row.logged);
    }
}

TEST(UnseenTime, StopMeetingUnseenTimeBeforeATickAsksToo) {
    Desk desk;
    SetUpDesk(desk, "");
    Script script;
    // As when the computer wakes and the user stops the clock before the timer comes: the last
    // tick lies a night back on the calendar but only moments back on the monotonic clock.
    script.Advance(HOUR)
        .Then([] { Clock.lastTick -= NIGHT; })
        .Choose(IDM_STOP)
        .Answer(IDNO)
        .Then([&] { EXPECT_EQ(desk.ReadFile("WORK.ILF"), std::string(START) + "01:00\r\n"); })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine("01:00"));
}

TEST(UnseenTime, ARestartMeetingUnseenTimeBeforeATickCountsItAndAsksNothing) {
    Desk desk;
    SetUpDesk(desk, "");
    Script script;
    // Only the last tick is moved, not the calendar, so the new session starts at 06:00PM and not
    // at nine the next morning. The old one takes the whole stretch, 1 + 15 hours.
    script.Advance(HOUR).Then([] { Clock.lastTick -= NIGHT; }).Choose(IDM_RESTART).Advance(120).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_TRUE(desk.Boxes().empty()) << "the next session has no unseen time to be asked about";
    EXPECT_EQ(desk.ReadFile("WORK.LOG"), LoggedLine("16:00") + "03/05/26\t06:00PM\t00:02\t\r\n");
}

}  // namespace
