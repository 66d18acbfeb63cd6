// timing.h — the session clock, which follows the option choices, and the date, time and
// elapsed texts that describe a session.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "platform/utf8.h"
#include "platform/win.h"
#include "resources/ids.h"
#include "settings/settings.h"

// ---- clock.cpp: the session clock ----------------------------------------------------------

struct ClockState {
    std::int16_t running;       // 1 while window timer 1 is set and time is counted
    std::int32_t elapsed;       // seconds counted in the current session
    crt::time_t lastTick;       // moment up to which elapsed is counted
    crt::time_t lastRedraw;     // moment of the last repaint a tick asked for
    crt::time_t lastAutosave;   // moment of the last autosave attempt; 0 until the first
    std::tm startStamp;         // local date and time the session started
    std::int16_t logInUse;      // a log file is in use
    // The incremental log file could not be written this run: no more autosaves and no
    // more saves on Stop, though the log itself goes on being used.
    std::int16_t incrementalBroken;
    std::int64_t lastSeen;      // monotonic reading (milliseconds) at lastTick
    // Time the program did not see (the computer asleep, the calendar stepped forward), counted
    // in elapsed while the user is asked about it: its seconds, 0 when none waits, and the
    // first such stretch, which the question names.
    std::int32_t unseenSeconds;
    crt::time_t unseenFrom;
    crt::time_t unseenTo;
    std::int16_t asking;        // the question about the unseen time is open
    std::int16_t awayAsked;     // the question waiting is about time away, not about sleep
    // Time away from the desk going on now: its start (0: none), whether a sleep fell in it
    // (it is then judged as one stretch with it), and whether the session was locked when
    // last looked at (its end is then the unlock).
    crt::time_t awayFrom;
    std::int16_t awaySlept;
    std::int16_t awayLocked;
    // No time away begins before this: the moment the count went on from, or the end of the
    // last unseen stretch, which was judged on its own.
    crt::time_t awayFloor;
};
extern ClockState Clock;
// Clock and Intl as at process start: the tests run the program many times in one process.
void ResetTimingRecords();

inline constexpr UINT CLOCK_TIMER = 1;
inline constexpr std::int32_t ROLLOVER_SECONDS = 360000;   // 100 hours

struct TickAnswers {
    bool repaintDue;
    bool autosaveDue;
    bool rolloverDue;
    bool questionDue;   // UnseenTimeWaits()
};

// The difference of two calendar times as a signed 32-bit interval, saturating at its limits.
std::int32_t SecondsBetween(crt::time_t later, crt::time_t earlier);

// Asks for timer 1 (36000 ms for hh.hh, else 60000 ms) after resetting lastTick, lastSeen and
// lastRedraw; 1 when granted, else the timer warning and 0. Does not change running.
int StartClock(HWND window);
// The clock started as the commands and start-up start it: running = StartClock. Returns
// running.
int RunClock(HWND window);
// The clock window's end: timer 1 killed without counting the last seconds; running = 0.
void EndClock(HWND window);
// The first session starts at `now`: startStamp its local time.
void StampSessionStart(crt::time_t now);
// Whether a log is in use this run (the log set-up's outcome).
void SetLogInUse(bool inUse);
// The incremental log file could not be written: none of its writes is tried again this run.
void NoteIncrementalBroken();
// The question about unseen time is open: a stretch the ticks meet meanwhile joins it.
void NoteUnseenTimeAsked();
// When running: kills timer 1, running = 0, adds the seconds since lastTick, noticing unseen
// time in them as ClockTick does; time away going on ends here, as if the person came back.
void StopClock(HWND window);
// Brings elapsed up to `now`, `monotonicNow` being the monotonic reading of that moment, and
// answers what the clock window must do. Calendar time that passed more than five minutes
// beyond the monotonic time is unseen time: counted, dropped or kept for the question as
// sleepChoice says. Then looks at the desk (LookForAway). While time waits for the answer,
// or time away goes on that may be taken out, the roll-over waits too.
TickAnswers ClockTick(crt::time_t now, std::int64_t monotonicNow);
// While running: brings elapsed up to `now` (so a sleep is seen before the end of the time
// away that holds it) and looks at what the desktop tells of input and lock. No input for
// idleMinutes, or a locked session, is time away: from the last input (or the lock) to the
// first input after it (or the unlock). When it ends it is counted, dropped or kept for the
// question as idleChoice says; with a sleep in it, as one stretch, asked about when either
// choice asks, else dropped when either drops. What the ticks do between them, and what the
// desktop's notices do at once.
void LookForAway(crt::time_t now, std::int64_t monotonicNow);
// The answers to the question about unseen time. Keeping it leaves elapsed as counted (also
// what a closing entry does with it); dropping it takes it out of elapsed, never below 0.
// Both forget it, and close the question for good.
void KeepUnseenTime();
void DropUnseenTime();
// Unseen time (or time away) waits for the question, and none is open.
bool UnseenTimeWaits();
void NoteAutosave(crt::time_t now);
// A moment on both clocks, so that a count going on from it later sees the same stretch on
// each: one taken from the calendar alone would make the time in between look unseen.
struct ClockMoment {
    crt::time_t calendar;
    std::int64_t monotonic;
};
ClockMoment CurrentMoment();
// The count goes on from `moment` (lastTick and lastSeen), which may lie a little back.
void CountFrom(const ClockMoment& moment);
// A new session that began at `start`: elapsed 0, startStamp its local time, running =
// StartClock, counting from `start`.
void RestartClock(HWND window, const ClockMoment& start);

// ---- today.cpp: the seconds counted today ------------------------------------------------

// Today's total: the sessions logged since local midnight and the running session's part of
// the day. A session that runs past midnight counts for the new day only from midnight.
struct TodayTotal {
    crt::time_t dayStart;         // the local midnight that began the day counted; 0: none yet
    crt::time_t dayEnd;           // the next one
    std::int64_t logged;          // seconds of the sessions logged on that day
    std::int32_t sessionBefore;   // seconds of the current session counted before dayStart
};
extern TodayTotal DayCount;

// The local midnight that begins the day of `moment`, and the one that ends it.
crt::time_t DayStartOf(crt::time_t moment);
crt::time_t NextDayStartOf(crt::time_t moment);
// The day counted is the one of `now`, whose log holds `logged` seconds already.
void BeginToday(crt::time_t now, std::int64_t logged);
// A new day once `now` has left the day counted: nothing logged on it yet, and the seconds the
// session counted (while running, up to the midnight) belong to the days before. Called before
// the clock counts on from lastTick, and before the total is read.
void FollowToday(crt::time_t now);
// The session of `elapsed` seconds counts for the day this much.
std::int32_t SessionSecondsToday(std::int32_t elapsed);
// The day's total with the session at `elapsed`.
std::int64_t TodaySeconds(std::int32_t elapsed);
// The session's line is in the log: its part of the day is logged, and the next session
// begins with nothing before the day.
void NoteSessionLogged(std::int32_t elapsed);
// The session's seconds up to `now` without counting them into the clock: the time since the
// last tick, as far as the monotonic clock saw it too, so that a sleep is not taken for work.
std::int32_t ElapsedUpTo(crt::time_t now, std::int64_t monotonicNow);

// ---- texts.cpp: international settings and the session texts --------------------------------

// Capacities in characters, as a person counts them; the buffers hold four bytes a character.
inline constexpr int SEPARATOR_CHARS = 1;   // sDate, sTime, sDecimal
inline constexpr int MARKER_CHARS = 4;      // s1159, s2359
inline constexpr int SEPARATOR_SIZE = platform::BytesForCharacters(SEPARATOR_CHARS);
inline constexpr int MARKER_SIZE = platform::BytesForCharacters(MARKER_CHARS);

// Every text buffer the callers pass holds at least this many bytes: the longest time text
// (four digits, a separator and a marker) fits, and so does every date picture accepted.
inline constexpr int SESSION_TEXT_SIZE = 32;
static_assert(SESSION_TEXT_SIZE >= 4 + (SEPARATOR_SIZE - 1) + (MARKER_SIZE - 1) + 1);

struct IntlSettings {
    std::int16_t iDate;
    std::int16_t iTime;
    char sDate[SEPARATOR_SIZE];
    char sTime[SEPARATOR_SIZE];
    char s1159[MARKER_SIZE];
    char s2359[MARKER_SIZE];
    char sDecimal[SEPARATOR_SIZE];
    // The date text as a picture (d, dd, M, MM, yy, yyyy and literal text); empty: none, and
    // the date is made from iDate and sDate.
    char sShortDate[SESSION_TEXT_SIZE];
};
extern IntlSettings Intl;

// What the user's locale says about dates, times and numbers (the platform's locale texts).
struct LocaleFacts {
    char name[64];
    char datePicture[64];          // strftime conversions: "%d.%m.%Y"
    char timePicture[64];          // "%T", "%r", "%H時%M分%S秒"
    char twelveHourPicture[64];    // what %r stands for
    char am[64];
    char pm[64];
    char decimal[16];
};
void ReadLocaleFacts(LocaleFacts* facts);
// The defaults of the [intl] keys that a locale gives. The C locale (C, POSIX, C.<codeset>)
// gives the fixed ones: 0, "/", 0, ":", "AM", "PM", ".", and no date picture.
IntlSettings IntlDefaultsOf(const LocaleFacts& facts);

// Fills Intl from the settings file's [intl] section; each absent key takes the default of
// the user's locale. Whatever reads the log back calls it too, and so reads what was written.
void ReadIntlSettings();
// The runs of a date picture, in order: a field (d and M as one or two digits, dd, MM, yy,
// yyyy), or a run of other bytes, which stands for itself. The log's writer and its reader
// both take a picture apart this way.
enum class DatePart { Text, Day, Month, ShortYear, LongYear };
struct DatePictureRun {
    DatePart part;
    int digits;           // of a field: at least this many, padded with zeros (1, 2 or 4)
    const char* text;     // the run within the picture
    std::size_t length;
};
void WalkDatePicture(const char* picture, const std::function<void(const DatePictureRun&)>& take);
// The date of stamp by a date picture, into date (size bytes). Returns its length, or -1
// when it does not fit (the text is then cut).
int FormatDatePicture(char* date, int size, const char* picture, const std::tm* stamp);
void FormatStartStamp(char* date, char* time, const std::tm* stamp);
void FormatElapsed(char* text);
// The text of any count of seconds in the elapsed format.
void FormatInterval(char* text, std::int32_t seconds);

// A count of seconds as the elapsed text and the face show it: whole hours, the minutes
// within the hour and the hundredths of the hour. Every part truncates, so none runs ahead of
// the time counted; for a negative count each part is negative or 0, as division truncates
// toward zero.
struct ElapsedParts {
    std::int64_t hours;
    std::int64_t minutes;
    std::int64_t hundredths;
};
ElapsedParts BreakElapsed(std::int64_t seconds);
