// today.cpp — today's total: what the log holds of the day and what the clock counts of it.
#include "timing/timing.h"

#include <algorithm>
#include <ctime>

TodayTotal DayCount;

namespace {

crt::time_t MidnightOf(crt::time_t moment, int daysAfter) {
    std::tm day = *crt::localtime(&moment);
    day.tm_hour = 0;
    day.tm_min = 0;
    day.tm_sec = 0;
    day.tm_mday += daysAfter;
    // The zone decides whether that midnight is summer time, not the moment's own offset.
    day.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&day);
    return midnight == static_cast<std::time_t>(-1) ? moment : static_cast<crt::time_t>(midnight);
}

}  // namespace

crt::time_t DayStartOf(crt::time_t moment) { return MidnightOf(moment, 0); }

crt::time_t NextDayStartOf(crt::time_t moment) { return MidnightOf(moment, 1); }

void BeginToday(crt::time_t now, std::int64_t logged) {
    DayCount.dayStart = DayStartOf(now);
    DayCount.dayEnd = NextDayStartOf(now);
    DayCount.logged = std::max<std::int64_t>(logged, 0);
    DayCount.sessionBefore = Clock.elapsed;
}

void FollowToday(crt::time_t now) {
    if (now >= DayCount.dayStart && now < DayCount.dayEnd) return;
    const crt::time_t midnight = DayStartOf(now);
    std::int32_t before = Clock.elapsed;
    // The clock ran from lastTick on: what it ran until the midnight is the old day's.
    if (Clock.running && Clock.lastTick < midnight)
        before = static_cast<std::int32_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(before) + SecondsBetween(midnight, Clock.lastTick), ROLLOVER_SECONDS * 2LL));
    DayCount.dayStart = midnight;
    DayCount.dayEnd = NextDayStartOf(now);
    DayCount.logged = 0;
    DayCount.sessionBefore = before;
}

std::int32_t SessionSecondsToday(std::int32_t elapsed) {
    return std::max(SecondsBetween(elapsed, DayCount.sessionBefore), std::int32_t{0});
}

std::int64_t TodaySeconds(std::int32_t elapsed) { return DayCount.logged + SessionSecondsToday(elapsed); }

void NoteSessionLogged(std::int32_t elapsed) {
    DayCount.logged += SessionSecondsToday(elapsed);
    DayCount.sessionBefore = 0;
}

std::int32_t ElapsedUpTo(crt::time_t now, std::int64_t monotonicNow) {
    if (!Clock.running) return Clock.elapsed;
    const std::int32_t passed = SecondsBetween(now, Clock.lastTick);
    const std::int32_t seen = SecondsBetween((monotonicNow - Clock.lastSeen + 500) / 1000, 0);
    const std::int32_t counted = std::max(std::min(passed, seen), std::int32_t{0});
    return static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(Clock.elapsed) + counted, INT32_MAX));
}
