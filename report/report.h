// report.h — `hourvex --report`: totals of the sessions in a log, read back with the settings
// that wrote them, printed as a table or as comma-separated values. It runs in place of the
// clock, before any display is opened, so none of it draws or asks anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// ---- calendar.cpp: days, ISO weeks and months of the proleptic Gregorian calendar ----------

// A day as the count of days since 1970-01-01 (negative before it).
typedef std::int32_t DayNumber;

struct CivilDate {
    int year;
    int month;   // 1 to 12
    int day;     // 1 to 31
};

int DaysInMonth(int year, int month);
// The day of a valid date; the caller checks the month and the day against DaysInMonth.
DayNumber DayOfDate(int year, int month, int day);
CivilDate DateOfDay(DayNumber day);
// 0 for Monday to 6 for Sunday.
int WeekdayOfDay(DayNumber day);
// The ISO week: weeks start on Monday, and week 1 is the one that holds the year's first
// Thursday, so the last days of December can belong to week 1 of the next year and the first
// days of January to week 52 or 53 of the one before.
struct IsoWeek {
    int year;
    int week;   // 1 to 53
};
IsoWeek IsoWeekOfDay(DayNumber day);

// ---- logline.cpp: one log line read back -----------------------------------------------------

// How the lines are read: the current date, time and decimal settings and the clock format,
// taken apart once so that each line is only compared against them.
struct LogReading {
    // A text copied whole, whatever its capacity in the settings record.
    struct Text {
        char bytes[32];   // as long as any date picture the settings accept
        std::uint8_t length;
    };
    enum class Part : std::uint8_t { Text, Day, Month, ShortYear, LongYear };
    struct DateStep {
        Part part;
        std::uint8_t fewestDigits;   // of a field
        std::uint8_t mostDigits;
        Text text;                   // of a part that stands for itself (the date separator)
    };
    DateStep dateSteps[32];   // a picture's runs at most, one byte each
    int dateStepCount;
    bool twelveHour;
    Text timeSeparator;
    Text decimalSeparator;
    Text morningMarker;
    Text eveningMarker;
    std::int16_t formatChoice;   // decides hh:mm against hh.hh where both separators are alike
    // The date text read last and its day: a log holds several sessions a day, whose lines
    // share their date text, which then need not be read again.
    Text lastDate;
    DayNumber lastDay;
};

// From Intl and Choices.formatChoice, as ReadIntlSettings and ReadFormatSetting left them.
void PrepareLogReading(LogReading* reading);

struct LoggedSession {
    DayNumber day;           // the day the session started
    std::int64_t seconds;    // negative when the clock was set back during the session
    std::int32_t startMinute;   // of the day, from the time text (0 to 1439)
    const char* comment;     // into the line given; not terminated
    std::size_t commentLength;
};

enum class LineRead { Session, Blank, Unreadable };
// Reads one line (without its LF; a CR before it is dropped): date, TAB, time, TAB, elapsed,
// then TAB and the comment, which is everything to the end of the line. A line of blanks and
// TABs only is Blank. Never reads outside the bytes given. Notes the date it read in
// `reading`.
LineRead ReadLogLine(LogReading* reading, const char* line, std::size_t length, LoggedSession* session);

// ---- totals.cpp: sessions summed by period -----------------------------------------------------

// Writes the decimal digits of value at p, with zeros in front up to `digits` (at most 20
// digits and the zeros); returns where they end. Every number of the report, its labels' and
// its rows', is written by this one hand.
char* PutDigits(char* p, std::uint64_t value, int digits = 1);

enum class Grouping { Day, Week, Month, Comment };

struct Total {
    std::int64_t sessions;
    std::int64_t seconds;
};

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// A period's total under the key of its first day (a month's: year * 12 + month - 1).
struct PeriodTotal {
    std::int64_t key;
    Total total;
};

// One entry per period (or per distinct comment), so its size follows the periods, never the
// lines.
struct ReportTotals {
    Grouping grouping;
    std::vector<PeriodTotal> periods;   // in time order
    std::unordered_map<std::string, Total, TextHash, std::equal_to<>> comments;
    Total all;
    // Sessions come in the order they were logged, so most go where the one before went.
    DayNumber lastDay;
    std::size_t lastPeriod;   // an index into periods; periods.size() when none
    const std::string* lastCommentText;
    Total* lastComment;
};

void StartTotals(ReportTotals* totals, Grouping grouping);
void AddSession(ReportTotals* totals, const LoggedSession& session);

struct ReportRow {
    std::string_view label;   // "2026-12-21 Mon", "2026-W52", "2026-12", or the comment
    Total total;
};
// Shows each row to `visit`: periods in time order, comments by their hours, most first, then
// by their text. A row's label lasts until the next row is shown.
void VisitReportRows(const ReportTotals& totals, const std::function<void(const ReportRow&)>& visit);

// ---- copies.cpp: lines that stand in several logs ----------------------------------------------

// The lines of the logs read so far, each with the most times one log held it. A line that
// stands in several logs (a log copied beside its original) counts as often as the one log
// that holds it most; a line a log holds twice (two sessions alike) counts twice. Only the
// lines' hashes are kept, two of 64 bits each.
struct LineCopies {
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Sightings {
        std::int64_t mostBefore = 0;   // in any one log read before `log`
        std::int64_t inLog = 0;        // in `log`
        int log = 0;
    };
    std::unordered_map<Key, Sightings, KeyHash> lines;
    int log;                  // the log being read, from 1
    std::int64_t skipped;     // lines of that log counted already with an earlier one
};

void StartLineCopies(LineCopies* copies);
// Before each log's first line.
void StartLogOfCopies(LineCopies* copies);
// Whether the line (its CR dropped) is to count: false when an earlier log held it as often.
bool CountLineOnce(LineCopies* copies, std::string_view line);

// ---- options.cpp: the command line of the report ---------------------------------------------

struct LogToRead {
    const char* name;
    const char* settingsFile;   // the --settings before it; NULL: this machine's settings
};

struct ReportOptions {
    Grouping grouping = Grouping::Day;
    DayNumber from = 0;   // inclusive; the earliest day possible when not given
    DayNumber to = 0;     // inclusive; the latest day possible when not given
    bool csv = false;
    bool help = false;
    std::vector<LogToRead> logs;   // in the order given; none: the Default Log File
};

// Reads the arguments after --report; today (local time) for --today, --week and --month.
// `--settings FILE` applies to the logs named after it, up to the next --settings, so that
// logs written in several forms are read together. 0, or 2 after naming the fault on
// `errors`.
int ParseReportOptions(int argc, char** argv, DayNumber today, ReportOptions* options, std::FILE* errors);

// ---- today.cpp: what the log holds of one day ---------------------------------------------

// The seconds the log's sessions hold of `day` (read as ReadLogLine reads them): the sessions
// dated that day whole, and those of the day before from midnight on (by their start time and
// length). Only the log's end is read, back to the first line of an earlier day, and never
// more than TODAY_READ_BYTES: a log of years costs no more than one of a day. 0 for a log that
// cannot be read.
inline constexpr long long TODAY_READ_BYTES = 1 << 20;
std::int64_t SecondsLoggedOnDay(const char* logName, DayNumber day);

// ---- report.cpp: the whole report ------------------------------------------------------------

struct ReportStreams {
    std::FILE* out;
    std::FILE* errors;
    bool terminal;   // out is a terminal: the rows get bars
};

// At most this many unreadable lines are named; the rest are counted.
inline constexpr int NAMED_UNREADABLE_LINES = 20;

// Runs `hourvex --report ARGUMENTS` (argv holds the arguments after --report): reads the
// settings through the profile, reads the log in one pass and prints the rows. Returns the
// exit status: 0 when at least one session was read, 1 when none was, 2 for bad options or a
// log that cannot be opened or read.
int RunReport(int argc, char** argv, const ReportStreams& streams);

// ---- table.cpp: the rows printed -------------------------------------------------------------

// The table: a header, one row per period with its sessions, hh:mm and decimal hours (with a
// bar of block characters when `bars`), and the total last.
void PrintReportTable(std::FILE* out, const ReportTotals& totals, bool bars);
// The same rows as comma-separated values under the header period,sessions,seconds,hours.
void PrintReportCsv(std::FILE* out, const ReportTotals& totals);
