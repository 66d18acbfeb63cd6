#include "timing/timing.h"

#include <cstdint>
#include <limits>

ClockState Clock;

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
    Clock.lastTick = crt::time(nullptr);
    Clock.lastRedraw = Clock.lastTick;
    UINT period = Choices.formatChoice == IDC_HHHH ? HUNDREDTHS_PERIOD_MS : MINUTE_PERIOD_MS;
    if (SetTimer(window, CLOCK_TIMER, period, nullptr) != 0) return 1;
    MessageBox(window, "Too many windows timers are active!", "Hourvex", MB_ICONEXCLAMATION);
    return 0;
}

void StopClock(HWND window) {
    if (!Clock.running) return;
    KillTimer(window, CLOCK_TIMER);
    Clock.running = 0;
    Clock.elapsed = SaturatingAdd(Clock.elapsed, SecondsBetween(crt::time(nullptr), Clock.lastTick));
}

TickAnswers ClockTick(crt::time_t now) {
    TickAnswers answers{};
    if (Clock.running) {
        Clock.elapsed = SaturatingAdd(Clock.elapsed, SecondsBetween(now, Clock.lastTick));
        Clock.lastTick = now;
    }
    if (SecondsBetween(now, Clock.lastRedraw) >= IntervalSeconds(Choices.formatChoice)) {
        answers.repaintDue = true;
        Clock.lastRedraw = now;
    }
    // lastAutosave is 0 until the first attempt, so the first tick of a run saves at once.
    // An identifier outside the autosave group (none read yet) never saves.
    bool autosaveOn = Choices.autosaveChoice > IDC_NEVER && Choices.autosaveChoice <= LAST_AUTOSAVE;
    answers.autosaveDue = Clock.logInUse && !Clock.incrementalBroken && Clock.running && autosaveOn &&
                          SecondsBetween(now, Clock.lastAutosave) >= IntervalSeconds(Choices.autosaveChoice);
    answers.rolloverDue = Clock.running && Clock.elapsed >= ROLLOVER_SECONDS;
    return answers;
}

void NoteAutosave(crt::time_t now) { Clock.lastAutosave = now; }

void RestartClock(HWND window, crt::time_t start) {
    Clock.elapsed = 0;
    if (const std::tm* stamp = crt::localtime(&start)) Clock.startStamp = *stamp;
    Clock.running = static_cast<std::int16_t>(StartClock(window));
    if (Clock.running) Clock.lastTick = start;
}
