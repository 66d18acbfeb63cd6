// clock_test.cpp — the session clock on its own: the seconds counted, saturation, rollover, the
// autosave and repaint each tick makes due.
#include "platform/testing.h"
#include "tests/scripted/scripted.h"
#include "timing/timing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t INT32_MOST = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t INT32_LEAST = std::numeric_limits<std::int32_t>::min();
constexpr crt::time_t T = 1000000000;   // an arbitrary calendar time for the pure ticks

// A pure tick at `now` on a machine that never slept since T, where the monotonic clock read 0
// (the reading of a zeroed ClockState): it saw every second that the calendar went forward.
TickAnswers TickAt(crt::time_t now) { return ClockTick(now, std::max<crt::time_t>(now - T, 0) * 1000); }

// elapsed is copied right after the tick, because Clock moves on and a check at the end of the
// script would see only its last value.
struct TickRecord {
    crt::time_t now;
    TickAnswers answers;
    std::int32_t elapsed;
};

// What the test's own clock window saw; the window acts on a tick as the clock window does.
struct TickLog {
    HWND window;
    std::vector<TickRecord> ticks;
};
// Global because the window procedure gets no pointer to the test, and because the script's steps,
// lambdas without captures, reach the window and the ticks through it. SetUp empties it for each
// test.
TickLog Seen;

LRESULT TickWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        crt::time_t now = crt::time(nullptr);
        TickAnswers answers = ClockTick(now, crt::monotonic());
        // ClockTick only reports that a save is due. NoteAutosave records the moment from which
        // the next interval counts, so a test that expects later ticks to stay quiet depends on
        // this call.
        if (answers.autosaveDue) NoteAutosave(now);
        Seen.ticks.push_back({now, answers, Clock.elapsed});
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// The clock works on the globals Clock, Choices and Intl, which outlive a single test. Some tests
// set these fields and feed ticks in directly with TickAt; others call RunClockWindow, where the
// desk's time moves under a script and WM_TIMER messages drive the ticks.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock = {};
        Choices = {};
        Intl = {};
        Seen = {};
        // A zeroed Choices is not a valid set of choices, since 0 stands for settings that were
        // not read. The two the clock needs are therefore set by name.
        Choices.formatChoice = IDC_HHMM;
        Choices.autosaveChoice = IDC_NEVER;
    }

    // Creates the test's clock window, runs `atStart` on it and then the message loop while
    // the script plays; the script's end closes the loop.
    void RunClockWindow(const std::function<void(HWND)>& atStart, scripted::Script script) {
        // The script is taken by value, so this closing step goes on the copy and not on the
        // caller's script. PostQuitMessage makes GetMessage return 0, which ends the loop below;
        // without it the loop would go on waiting.
        script.Then([] { PostQuitMessage(0); });
        desk.Run(
            [&] {
                WNDCLASS windowClass{};
                windowClass.lpfnWndProc = TickWindowProcedure;
                windowClass.lpszClassName = "ClockTest";
                RegisterClass(&windowClass);
                // Stored before atStart runs, since the steps of the script stop and start the
                // clock through Seen.window.
                Seen.window = CreateWindow("ClockTest", "", 0, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
                atStart(Seen.window);
                MSG message;
                while (GetMessage(&message, nullptr, 0, 0)) DispatchMessage(&message);
                return 0;
            },
            script);
        EXPECT_FALSE(desk.RunFailed());
    }

    scripted::Desk desk;
};

// StartClock returns 0 when it gets no timer, and keeping that answer in running leaves the clock
// stopped in that case.
void Start(HWND window) { Clock.running = static_cast<std::int16_t>(StartClock(window)); }

TEST(SecondsBetween, NarrowsToSigned32BitsSaturating) {
    // A plain cast of 2^32 to 32 bits would give 0, so a huge gap would look like none. INT32_MOST
    // + 7 less 7 is exactly the largest value and must come through unclamped. In the last two
    // rows the difference does not even fit in 64 bits, so it cannot simply be subtracted first
    // and clamped afterwards.
    struct Row {
        crt::time_t later, earlier;
        std::int32_t expected;
    } rows[] = {
        {T + 60, T, 60},
        {T - 400, T, -400},
        {std::int64_t{1} << 32, 0, INT32_MOST},
        {0, std::int64_t{1} << 40, INT32_LEAST},
        {std::int64_t{INT32_MOST} + 7, 7, INT32_MOST},
        {std::numeric_limits<crt::time_t>::max(), std::numeric_limits<crt::time_t>::min(), INT32_MOST},
        {std::numeric_limits<crt::time_t>::min(), std::numeric_limits<crt::time_t>::max(), INT32_LEAST},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.later << " - " << row.earlier);
        EXPECT_EQ(SecondsBetween(row.later, row.earlier), row.expected);
    }
}

TEST_F(ClockTest, RolloverAtExactlyOneHundredHours) {
    struct Row {
        std::int32_t elapsedAfter;
        std::int16_t running;
        bool rollover;
    } rows[] = {{359999, 1, false}, {360000, 1, true}, {360059, 1, true}, {360000, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.elapsedAfter);
        Clock.running = row.running;
        // 100 hours are 360000 seconds. A running clock starts 60 short, since the tick adds 60:
        // 359940 becomes 360000 and rolls over. The stopped clock already stands at 360000; the
        // tick adds nothing to it and reports no rollover.
        Clock.elapsed = row.elapsedAfter - (row.running ? 60 : 0);
        Clock.lastTick = T;
        Clock.lastRedraw = T;
        TickAnswers answers = TickAt(T + 60);
        EXPECT_EQ(Clock.elapsed, row.elapsedAfter);
        EXPECT_EQ(answers.rolloverDue, row.rollover);
    }
}

TEST_F(ClockTest, FirstTickAutosavesThenTheIntervalCounts) {
    Clock.running = 1;
    Clock.logInUse = 1;
    Clock.lastTick = Clock.lastRedraw = T;
    Choices.autosaveChoice = IDC_3MIN;
    std::vector<int> saved;
    for (int tick = 1; tick <= 8; ++tick) {
        crt::time_t now = T + 60 * tick;
        if (TickAt(now).autosaveDue) {
            saved.push_back(tick);
            NoteAutosave(now);
        }
    }
    // With lastAutosave still zeroed, tick 1 saves at once. The next save is due 180 seconds after
    // the noted one, so T + 60 leads to T + 240 and T + 420, which are ticks 4 and 7.
    EXPECT_EQ(saved, (std::vector<int>{1, 4, 7}));
}

TEST_F(ClockTest, NoAutosaveWithoutLogRunningClockOrWorkingIncrementalFile) {
    // The first row meets every condition and each later row breaks exactly one, so a failure
    // names the condition that was ignored.
    struct Row {
        const char* name;
        std::int16_t running, logInUse, incrementalBroken, autosave;
    } rows[] = {
        {"all on", 1, 1, 0, IDC_3MIN},
        {"stopped", 0, 1, 0, IDC_3MIN},
        {"no log", 1, 0, 0, IDC_3MIN},
        {"incremental file broken", 1, 1, 1, IDC_3MIN},
        {"autosave never", 1, 1, 0, IDC_NEVER},
        {"settings not read", 1, 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Clock = {};
        Clock.running = row.running;
        Clock.logInUse = row.logInUse;
        Clock.incrementalBroken = row.incrementalBroken;
        Clock.lastTick = T;
        Choices.autosaveChoice = row.autosave;
        // One side is made a std::string, because == on two char pointers would compare addresses
        // and not the text.
        EXPECT_EQ(TickAt(T + 60).autosaveDue, row.name == std::string("all on"));
    }
}

TEST_F(ClockTest, RepaintFollowsTheDisplayedUnit) {
    // A repaint is due when the smallest displayed unit can have changed: a minute is 60 seconds,
    // a hundredth of an hour 36 and a tenth of an hour 360. With ticks of 60 seconds the tenth is
    // reached at ticks 6 and 12.
    struct Row {
        std::int16_t format;
        int tickSeconds;
        std::vector<int> repainted;
    } rows[] = {
        {IDC_HHMM, 60, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {IDC_HHHH, 36, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {IDC_HHH, 60, {6, 12}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        Clock = {};
        Clock.running = 1;
        Clock.lastTick = Clock.lastRedraw = T;
        Choices.formatChoice = row.format;
        std::vector<int> repainted;
        for (int tick = 1; tick <= 12; ++tick)
            if (TickAt(T + row.tickSeconds * tick).repaintDue) repainted.push_back(tick);
        EXPECT_EQ(repainted, row.repainted);
    }
}

TEST_F(ClockTest, ClockSetBackGivesNegativeElapsedAndMinusText) {
    // SetUp zeroed Intl, so the separator has to be put back for the text below to have its colon.
    std::strcpy(Intl.sTime, ":");
    Clock.running = 1;
    Clock.elapsed = 100;
    Clock.lastTick = T;
    TickAt(T - 400);
    // The 400 seconds backwards are counted as they are, 100 - 400 = -300, and shown as minus five
    // minutes.
    EXPECT_EQ(Clock.elapsed, -300);
    char text[SESSION_TEXT_SIZE];
    FormatElapsed(text);
    EXPECT_STREQ(text, "-00:05");
}

TEST_F(ClockTest, ElapsedSaturatesInsteadOfWrapping) {
    Clock.running = 1;
    // Here the sum overflows although the step of 100 seconds is small. The second half starts
    // near the other end and goes back by more than 32 bits can hold, so both the step and the sum
    // have to be clamped.
    Clock.elapsed = INT32_MOST - 10;
    Clock.lastTick = T;
    TickAt(T + 100);
    EXPECT_EQ(Clock.elapsed, INT32_MOST);
    Clock.elapsed = INT32_LEAST + 10;
    TickAt(T - (std::int64_t{1} << 40));
    EXPECT_EQ(Clock.elapsed, INT32_LEAST);
}

TEST_F(ClockTest, StoppingAStoppedClockChangesNothing) {
    Clock.elapsed = 77;
    Clock.lastTick = T;
    // The null window shows that a stopped clock needs none. lastTick must stay as well, as moving
    // it would be a sign that the call had counted time.
    StopClock(nullptr);
    EXPECT_EQ(Clock.running, 0);
    EXPECT_EQ(Clock.elapsed, 77);
    EXPECT_EQ(Clock.lastTick, T);
}

TEST_F(ClockTest, StoppedTimeIsNotCounted) {
    scripted::Script script;
    // The only tick before the stop comes at 60 seconds, and StopClock itself adds the remaining
    // 30. The 600 stopped seconds bring neither ticks nor time, and the restart adds 60, which
    // makes 150 with two ticks.
    script.Advance(90)
        .Then([] {
            StopClock(Seen.window);
            EXPECT_EQ(Clock.elapsed, 90);
        })
        .Advance(600)
        .Then([] { Start(Seen.window); })
        .Advance(60)
        .Then([] {
            EXPECT_EQ(Clock.elapsed, 150);
            EXPECT_EQ(Seen.ticks.size(), 2u);
        });
    RunClockWindow(Start, script);
}

TEST_F(ClockTest, FormatChangeWhileRunningKeepsEveryCountedSecond) {
    scripted::Script script;
    // Stopping and starting again is how a new format takes effect, since the timer's period
    // follows the format. One tick at 60 seconds and the 30 counted by the stop make 90; the new
    // period of 36 then gives two ticks in 72 seconds, three in all.
    script.Advance(90)
        .Then([] {
            StopClock(Seen.window);
            Choices.formatChoice = IDC_HHHH;
            Start(Seen.window);
        })
        .Advance(72)
        .Then([] {
            EXPECT_EQ(Clock.elapsed, 90 + 72);
            ASSERT_EQ(Seen.ticks.size(), 3u);
            EXPECT_EQ(Seen.ticks[2].now - Seen.ticks[1].now, 36);
            EXPECT_TRUE(Seen.ticks[1].answers.repaintDue);
            EXPECT_TRUE(Seen.ticks[2].answers.repaintDue);
        });
    RunClockWindow(Start, script);
}

TEST_F(ClockTest, RestartBeginsANewSessionAndKeepsTheAutosaveMoment) {
    desk.SetLocalTime(2024, 3, 5, 14, 7);
    // Left over from an earlier session: the restart must clear elapsed but keep lastAutosave, so
    // the two get values that cannot be mistaken for fresh ones.
    Clock.elapsed = 5000;
    Clock.lastAutosave = 42;
    scripted::Script script;
    script.Then([] {
        EXPECT_EQ(Clock.running, 1);
        EXPECT_EQ(Clock.elapsed, 0);
        EXPECT_EQ(Clock.lastAutosave, 42);
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 are March 2024.
        EXPECT_EQ(Clock.startStamp.tm_year, 124);
        EXPECT_EQ(Clock.startStamp.tm_mon, 2);
        EXPECT_EQ(Clock.startStamp.tm_mday, 5);
        EXPECT_EQ(Clock.startStamp.tm_hour, 14);
        EXPECT_EQ(Clock.startStamp.tm_min, 7);
    })
        .Advance(60)
        .Then([] { EXPECT_EQ(Clock.elapsed, 60); });
    RunClockWindow([](HWND window) { RestartClock(window, CurrentMoment()); }, script);
}

TEST_F(ClockTest, TimeBeyond2038CountsAndAutosaves) {
    // This date lies past the largest signed 32-bit time, so a moment narrowed to 32 bits anywhere
    // on the way would spoil the elapsed time or the autosave rhythm of ticks 1 and 4.
    desk.SetLocalTime(2040, 1, 1, 0, 0);
    Clock.logInUse = 1;
    Choices.autosaveChoice = IDC_3MIN;
    scripted::Script script;
    script.Advance(240).Then([] {
        EXPECT_EQ(Clock.elapsed, 240);
        EXPECT_GT(Clock.lastTick, crt::time_t{INT32_MOST});
        ASSERT_EQ(Seen.ticks.size(), 4u);
        EXPECT_TRUE(Seen.ticks[0].answers.autosaveDue);
        EXPECT_FALSE(Seen.ticks[1].answers.autosaveDue);
        EXPECT_TRUE(Seen.ticks[3].answers.autosaveDue);
    });
    RunClockWindow(Start, script);
}

TEST_F(ClockTest, RefusedTimerWarnsAndLeavesTheClockStopped) {
    desk.QueueAnswer(IDOK);
    // Starts at -1, a value that StartClock does not return here, so the 0 expected below proves
    // that the call was made and refused.
    int started = -1;
    RunClockWindow(
        [&](HWND window) {
            platform::RefuseTimers(true);
            started = StartClock(window);
        },
        scripted::Script{});
    EXPECT_EQ(started, 0);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].text, "Too many windows timers are active!");
    EXPECT_EQ(desk.Boxes()[0].caption, "Hourvex");
    EXPECT_EQ(desk.Boxes()[0].style, MB_ICONEXCLAMATION);
}

}  // namespace
