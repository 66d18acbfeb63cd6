// clock.cpp — the session clock: the seconds counted at each tick and at a stop, the timer's
// period, and what each tick makes due.
#include "timing/timing.h"

#include <algorithm>
#include <cstdint>
#include <limits>

ClockState Clock;

void ResetTimingRecords() {
    Clock = {};
    Intl = {};
    DayCount = {};
}

namespace {

constexpr UINT HUNDREDTHS_PERIOD_MS = 36000;   // one hundredth of an hour
constexpr UINT MINUTE_PERIOD_MS = 60000;

// elapsed may be pushed to its limits by a calendar time set far forward or back; a wrapped
// sum would turn a huge session into a negative one.
std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

// A tick that comes late because the machine was busy, or a wake that takes a while, is no
// sleep; only a stretch longer than this is taken for time the program did not see.
constexpr std::int32_t UNSEEN_SECONDS_LEAST = 5 * 60;

// Takes up to `seconds` out of elapsed, but never more than it holds: a stretch longer than
// the session cannot make it negative, nor lower one that a clock set back made negative.
void TakeOut(std::int32_t seconds) {
    std::int32_t taken = std::min(seconds, std::max(Clock.elapsed, std::int32_t{0}));
    Clock.elapsed -= taken;
}

// A stretch kept for the question: the first one names it, and every one met while it waits
// or is open is judged by its one answer.
void HoldForQuestion(crt::time_t from, crt::time_t to, std::int32_t seconds, bool away) {
    if (Clock.unseenSeconds == 0) {
        Clock.unseenFrom = from;
        Clock.unseenTo = to;
        Clock.awayAsked = away ? 1 : 0;
    }
    Clock.unseenSeconds = SaturatingAdd(Clock.unseenSeconds, seconds);
}

void Judge(std::int16_t choice, crt::time_t from, crt::time_t to, std::int32_t seconds, bool away) {
    switch (choice) {
    case SLEEP_COUNT:
        return;
    case SLEEP_DROP:
        TakeOut(seconds);
        return;
    default:
        HoldForQuestion(from, to, seconds, away);
        return;
    }
}

// A sleep in time away makes one stretch of the two: whichever choice asks wins, then
// whichever drops.
std::int16_t AwayChoice() {
    if (!Clock.awaySlept) return Choices.idleChoice;
    const std::int16_t sleep = Choices.sleepChoice;
    const std::int16_t idle = Choices.idleChoice;
    if (sleep == SLEEP_ASK || idle == SLEEP_ASK) return SLEEP_ASK;
    if (sleep == SLEEP_DROP || idle == SLEEP_DROP) return SLEEP_DROP;
    return SLEEP_COUNT;
}

void EndAway(crt::time_t to) {
    const crt::time_t from = Clock.awayFrom;
    const std::int16_t choice = AwayChoice();
    Clock.awayFrom = 0;
    Clock.awaySlept = 0;
    Clock.awayLocked = 0;
    Clock.awayFloor = to;
    const std::int32_t seconds = SecondsBetween(to, from);
    if (seconds > 0) Judge(choice, from, to, seconds, true);
}

// The one way elapsed is brought up to a moment, for the tick and for stopping alike, so
// unseen time is noticed whichever of them meets it first.
void CountUpTo(crt::time_t now, std::int64_t monotonicNow) {
    FollowToday(now);
    const std::int32_t passed = SecondsBetween(now, Clock.lastTick);
    // Rounded to whole seconds, as calendar seconds are whole.
    const std::int64_t seenMilliseconds = monotonicNow - Clock.lastSeen;
    const std::int32_t seen = SecondsBetween((seenMilliseconds + 500) / 1000, 0);
    Clock.elapsed = SaturatingAdd(Clock.elapsed, passed);
    Clock.lastTick = now;
    Clock.lastSeen = monotonicNow;
    // A clock set back leaves the calendar behind the monotonic time: that is no gap.
    const std::int32_t unseen = SecondsBetween(passed, seen);
    if (unseen <= UNSEEN_SECONDS_LEAST) return;
    // Nobody came back before the computer slept: the time away already holds it.
    if (Clock.awayFrom) {
        Clock.awaySlept = 1;
        return;
    }
    // The monotonic time of the last input lies before the sleep, so time away made from it
    // would reach back into a stretch judged here.
    Clock.awayFloor = now;
    Judge(Choices.sleepChoice, now - unseen, now, unseen, false);
}

// What the desktop tells: the input idle for so long, and the lock; false when it tells
// neither.
bool LookAtDesk(std::int64_t* idleMilliseconds, bool* locked) {
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    if (!GetLastInputInfo(&info)) return false;
    // Unsigned, so the difference is right across the tick count's wrap.
    *idleMilliseconds = static_cast<DWORD>(GetTickCount() - info.dwTime);
    *locked = info.fLocked != FALSE;
    return true;
}

void WatchAway(crt::time_t now) {
    std::int64_t idleMilliseconds = 0;
    bool locked = false;
    if (!Clock.running || !LookAtDesk(&idleMilliseconds, &locked)) return;
    const bool idle = Choices.idleMinutes > 0 && idleMilliseconds >= std::int64_t{Choices.idleMinutes} * 60000;
    const crt::time_t lastInput = now - idleMilliseconds / 1000;
    if (idle || locked) {
        // Away began at the last input, or at the lock when that came first in sight.
        crt::time_t from = idle ? lastInput : now;
        if (Clock.awayFrom) from = std::min(from, Clock.awayFrom);
        Clock.awayFrom = std::max(from, Clock.awayFloor);
        Clock.awayLocked = locked ? 1 : 0;
        return;
    }
    if (!Clock.awayFrom) return;
    // Back: at the unlock, or at the first input, which is the last one when looked at at once.
    EndAway(Clock.awayLocked ? now : std::max(lastInput, Clock.awayFrom));
}

}  // namespace

std::int32_t SecondsBetween(crt::time_t later, crt::time_t earlier) {
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
    crt::time_t difference;
    // Even the 64-bit difference can overflow when one side is a wild value.
    if (__builtin_sub_overflow(later, earlier, &difference)) return later > earlier ? most : least;
    if (difference > most) return most;
    if (difference < least) return least;
    return static_cast<std::int32_t>(difference);
}

int StartClock(HWND window) {
    // The stopped time is not counted: the count resumes from this moment.
    const ClockMoment now = CurrentMoment();
    FollowToday(now.calendar);
    CountFrom(now);
    Clock.lastRedraw = Clock.lastTick;
    UINT period = Choices.formatChoice == IDC_HHHH ? HUNDREDTHS_PERIOD_MS : MINUTE_PERIOD_MS;
    if (SetTimer(window, CLOCK_TIMER, period, nullptr) != 0) return 1;
    MessageBox(window, "Too many windows timers are active!", "Hourvex", MB_ICONEXCLAMATION);
    return 0;
}

int RunClock(HWND window) {
    Clock.running = static_cast<std::int16_t>(StartClock(window));
    return Clock.running;
}

void EndClock(HWND window) {
    if (!Clock.running) return;
    KillTimer(window, CLOCK_TIMER);
    Clock.running = 0;
}

void StampSessionStart(crt::time_t now) {
    if (const std::tm* stamp = crt::localtime(&now)) Clock.startStamp = *stamp;
}

void SetLogInUse(bool inUse) { Clock.logInUse = inUse ? 1 : 0; }

void NoteIncrementalBroken() { Clock.incrementalBroken = 1; }

void NoteUnseenTimeAsked() { Clock.asking = 1; }

void StopClock(HWND window) {
    if (!Clock.running) return;
    KillTimer(window, CLOCK_TIMER);
    Clock.running = 0;
    const crt::time_t now = crt::time(nullptr);
    CountUpTo(now, crt::monotonic());
    // A stop is a person's doing, or the session's end: either way nobody is away from the
    // clock any more.
    if (Clock.awayFrom) EndAway(now);
}

TickAnswers ClockTick(crt::time_t now, std::int64_t monotonicNow) {
    TickAnswers answers{};
    LookForAway(now, monotonicNow);
    if (SecondsBetween(now, Clock.lastRedraw) >= IntervalSeconds(Choices.formatChoice)) {
        answers.repaintDue = true;
        Clock.lastRedraw = now;
    }
    // lastAutosave is 0 until the first attempt, so the first tick of a run saves at once.
    // An identifier outside the autosave group (none read yet) never saves.
    bool autosaveOn = Choices.autosaveChoice > IDC_NEVER && Choices.autosaveChoice <= LAST_AUTOSAVE;
    answers.autosaveDue = Clock.logInUse && !Clock.incrementalBroken && Clock.running && autosaveOn &&
                          SecondsBetween(now, Clock.lastAutosave) >= IntervalSeconds(Choices.autosaveChoice);
    // The roll-over must see the elapsed time the answer leaves.
    const bool awayMayDrop = Clock.awayFrom != 0 && AwayChoice() != SLEEP_COUNT;
    answers.rolloverDue =
        Clock.running && Clock.elapsed >= ROLLOVER_SECONDS && Clock.unseenSeconds == 0 && !awayMayDrop;
    answers.questionDue = UnseenTimeWaits();
    return answers;
}

void LookForAway(crt::time_t now, std::int64_t monotonicNow) {
    if (!Clock.running) return;
    CountUpTo(now, monotonicNow);
    WatchAway(now);
}

bool UnseenTimeWaits() { return Clock.unseenSeconds != 0 && !Clock.asking; }

void KeepUnseenTime() {
    Clock.unseenSeconds = 0;
    Clock.asking = 0;
    Clock.awayAsked = 0;
}

void DropUnseenTime() {
    TakeOut(Clock.unseenSeconds);
    KeepUnseenTime();
}

void NoteAutosave(crt::time_t now) { Clock.lastAutosave = now; }

ClockMoment CurrentMoment() { return ClockMoment{crt::time(nullptr), crt::monotonic()}; }

void CountFrom(const ClockMoment& moment) {
    Clock.lastTick = moment.calendar;
    Clock.lastSeen = moment.monotonic;
    // Time away while the clock did not count is nothing to the session.
    Clock.awayFrom = 0;
    Clock.awaySlept = 0;
    Clock.awayLocked = 0;
    Clock.awayFloor = moment.calendar;
}

void RestartClock(HWND window, const ClockMoment& start) {
    Clock.elapsed = 0;
    DayCount.sessionBefore = 0;
    StampSessionStart(start.calendar);
    if (RunClock(window)) CountFrom(start);
}
