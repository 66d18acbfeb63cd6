// report_test.cpp — the report over logs of every kind: totals by period and comment, the lines
// it cannot read, its options and its output.
#include "report/report.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logfiles/logfiles.h"
#include "tests/locales/localeguard.h"
#include "tests/program/fixture.h"
#include "tests/scripted/scripted.h"
#include "timing/timing.h"

namespace {

// A session as the clock would log it.
struct Session {
    // Local start of the session as people write it, with the full year and months from 1 to 12.
    // WriteLog turns these into the tm fields, so 1999 and 12 become 99 and 11.
    int year, month, day, hour, minute;
    // Seconds, and negative when the clock was set back during the session. The log keeps a text
    // of them, so what the report reads back may be less.
    std::int32_t elapsed;
    // The elapsed form of this one session, as an IDC_ id: IDC_HHMM writes hours and minutes,
    // IDC_HHHH hundredths of an hour, IDC_HHH tenths. One log may mix them.
    std::int16_t format;
    const char* comment;
};

// Writes the sessions into work.log the way the program does at the end of a session: the
// texts made under the desk's [intl] settings, appended as log lines.
void WriteLog(scripted::Desk& desk, const std::vector<Session>& sessions) {
    // Created empty only when absent, so a log that a test has already prepared keeps its content
    // and the sessions go after it.
    if (!desk.FileExists("work.log")) desk.WriteFile("work.log", "");
    InFolder(desk, [&] {
        // The program's own formatting code works on the globals Names, Clock and Choices, so each
        // is set here before it is used. ReadIntlSettings has to run before the first text is
        // made, or the date, time and elapsed texts would not follow the desk's settings.
        Names = {};
        std::strcpy(Names.logName, "work.log");
        ReadIntlSettings();
        for (const Session& session : sessions) {
            // Cleared for each session so that nothing of the one before stays in the stamp; the
            // seconds and the weekday remain zero.
            Clock = {};
            Clock.startStamp.tm_year = session.year - 1900;
            Clock.startStamp.tm_mon = session.month - 1;
            Clock.startStamp.tm_mday = session.day;
            Clock.startStamp.tm_hour = session.hour;
            Clock.startStamp.tm_min = session.minute;
            Clock.elapsed = session.elapsed;
            Choices.formatChoice = session.format;
            char date[SESSION_TEXT_SIZE], time[SESSION_TEXT_SIZE], elapsed[SESSION_TEXT_SIZE];
            FormatStartStamp(date, time, &Clock.startStamp);
            // FormatElapsed is handed just its buffer; the seconds and the form reach it through
            // Clock.elapsed and Choices.formatChoice, set above.
            FormatElapsed(elapsed);
            // A failed ASSERT leaves the lambda alone: the sessions after it are not written, but
            // the calling test goes on and then fails on its totals too.
            ASSERT_EQ(AppendLogLine(nullptr, date, time, elapsed, session.comment), 1);
        }
    });
}

struct ReportRun {
    // No row expects -1, so a run that ended before RunReport returned cannot pass for a real exit
    // status.
    int status = -1;
    std::string out;
    std::string errors;
};

// The text of a stream open_memstream made; its buffer is final only once it is closed.
std::string Drain(std::FILE* stream, char** text, const std::size_t* size) {
    // Closing comes first because fclose flushes the stream and settles both the buffer's address
    // and its size; that is why they arrive as pointers and are read afterwards. The buffer
    // belongs to the caller, so it is copied by its length, NULs included, and then freed.
    std::fclose(stream);
    std::string drained(*text, *size);
    std::free(*text);
    return drained;
}

// Runs `hourvex --report ARGUMENTS` in the desk's folder, with its settings and its clock.
ReportRun Report(scripted::Desk& desk, std::vector<std::string> arguments, bool terminal = false) {
    ReportRun run;
    InFolder(desk, [&] {
        char *outText = nullptr, *errorText = nullptr;
        std::size_t outSize = 0, errorSize = 0;
        std::FILE* out = open_memstream(&outText, &outSize);
        std::FILE* errors = open_memstream(&errorText, &errorSize);
        // The pointers lead into the strings of arguments, which this function holds by value, so
        // they stay valid for the whole run. The closing null follows the convention of main's
        // argv and is left out of the count. No program name stands in front: the first element is
        // already the first option or log.
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // The terminal flag is passed in and not taken from the streams, since a memory stream is
        // no terminal; this lets a test ask for bars.
        run.status = RunReport(static_cast<int>(arguments.size()), argv.data(), ReportStreams{out, errors, terminal});
        run.out = Drain(out, &outText, &outSize);
        run.errors = Drain(errors, &errorText, &errorSize);
    });
    return run;
}

// The rows of a CSV report after its header.
std::string CsvRows(const ReportRun& run) {
    // Checked here so that the tests can compare rows alone. A refused run prints nothing and
    // fails this check.
    const std::string header = "period,sessions,seconds,hours\n";
    EXPECT_EQ(run.out.substr(0, header.size()), header);
    // substr throws when its start lies past the end, so output shorter than the header is
    // returned whole, and the caller's comparison then shows it.
    return run.out.size() < header.size() ? run.out : run.out.substr(header.size());
}

// Splits at line feeds and leaves out text after the last one, so "a\nb" gives just "a". An output
// whose final line has no end therefore comes out one line short, which the size checks notice.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// An RFC 4180 reader, as a spreadsheet reads the values.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    // There is at all times a current record with a current field, both reached with back(), so
    // characters can be added without asking whether one has been opened.
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Within quotes a doubled quote stands for one, and a single quote ends the quoted
            // part. The field "a, ""b""" is thus read as a, "b", its comma being data. The bounds
            // check matters when the text ends with a quote.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') records.back().back() += text[++i];
            else if (c == '"') quoted = false;
            else records.back().back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\n') {
            // Opens a new record with one empty field, not an empty record, which keeps
            // back().back() valid.
            records.emplace_back(1);
        } else {
            records.back().back() += c;
        }
    }
    // The line feed after the last row has opened a record that nothing filled; it is dropped
    // here. Text without a final line feed keeps its last record.
    if (records.back() == std::vector<std::string>(1)) records.pop_back();
    return records;
}

TEST(Report, ReadsTheLogUnderEachSettingItWasWrittenWith) {
    struct Row {
        const char* name;
        const char* settings;
        std::vector<Session> sessions;
        const char* rows;   // the CSV rows expected by day
    } rows[] = {
        {"defaults: month first, 12-hour clock, the century boundary",
         "",
         {{1999, 12, 31, 23, 30, 4500, IDC_HHMM, "a"}, {2000, 1, 1, 0, 30, 360000, IDC_HHMM, "b"}},
         "1999-12-31 Fri,1,4500,1.25\n2000-01-01 Sat,1,360000,100.00\ntotal,2,364500,101.25\n"},
        {"day first with dots, 24-hour clock, decimal comma; 69 and 70 are 2069 and 1970",
         "[intl]\niDate=1\nsDate=.\niTime=1\nsDecimal=,\n",
         {{2069, 12, 31, 13, 0, 4500, IDC_HHHH, ""}, {1970, 1, 1, 0, 0, 36, IDC_HHHH, ""}},
         "1970-01-01 Thu,1,36,0.01\n2069-12-31 Tue,1,4500,1.25\ntotal,2,4536,1.26\n"},
        {"year first with a dash, tenths of an hour, a leap day",
         "[intl]\niDate=2\nsDate=-\n",
         {{2000, 2, 29, 9, 5, 4500, IDC_HHH, ""}},
         "2000-02-29 Tue,1,4320,1.20\ntotal,1,4320,1.20\n"},
        {"time and decimal separators alike, Format hh:mm: two digits are minutes",
         "[intl]\nsTime=.\nsDecimal=.\n[Hourvex]\nFormat=hh:mm\n",
         {{2026, 12, 21, 9, 0, 4500, IDC_HHMM, ""}, {2026, 12, 21, 11, 0, 4500, IDC_HHH, ""}},
         "2026-12-21 Mon,2,8820,2.45\ntotal,2,8820,2.45\n"},
        {"time and decimal separators alike, Format hh.hh: two digits are hundredths",
         "[intl]\nsTime=.\nsDecimal=.\n[Hourvex]\nFormat=hh.hh\n",
         {{2026, 12, 21, 9, 0, 4500, IDC_HHHH, ""}},
         "2026-12-21 Mon,1,4500,1.25\ntotal,1,4500,1.25\n"},
        {"a clock set back counts against the day",
         "",
         {{2026, 12, 21, 9, 0, 600, IDC_HHMM, ""}, {2026, 12, 21, 10, 0, -300, IDC_HHMM, ""}},
         "2026-12-21 Mon,2,300,0.08\ntotal,2,300,0.08\n"},
        {"empty date and time separators",
         "[intl]\nsDate=\nsTime=\n",
         {{2026, 12, 21, 9, 5, 4500, IDC_HHMM, ""}, {2026, 12, 21, 21, 5, 4500, IDC_HHHH, ""}},
         "2026-12-21 Mon,2,9000,2.50\ntotal,2,9000,2.50\n"},
        {"an empty decimal separator, Format hh.h",
         "[intl]\nsDecimal=\n[Hourvex]\nFormat=hh.h\n",
         {{2026, 12, 21, 9, 5, 4500, IDC_HHH, ""}, {2026, 12, 21, 10, 5, 4500, IDC_HHMM, ""}},
         "2026-12-21 Mon,2,8820,2.45\ntotal,2,8820,2.45\n"},
        {"all three formats in one log, markers of the settings",
         "[intl]\ns1159=vorm\ns2359=nachm\n",
         {{2026, 12, 21, 9, 0, 4500, IDC_HHMM, ""},
          {2026, 12, 21, 14, 7, 4500, IDC_HHHH, ""},
          {2026, 12, 22, 12, 0, 4500, IDC_HHH, ""}},
         "2026-12-21 Mon,2,9000,2.50\n2026-12-22 Tue,1,4320,1.20\ntotal,3,13320,3.70\n"},
        {"a date picture with four-digit years",
         "[intl]\nsShortDate=yyyy-MM-dd\n",
         {{1969, 7, 20, 21, 0, 3600, IDC_HHMM, ""}, {2030, 1, 2, 8, 30, 4500, IDC_HHMM, ""}},
         "1969-07-20 Sun,1,3600,1.00\n2030-01-02 Wed,1,4500,1.25\ntotal,2,8100,2.25\n"},
        {"a date picture of one-digit fields and text of its own",
         "[intl]\nsShortDate=d/M/yyyy \xE5\xB9\xB4\n",
         {{2030, 1, 2, 8, 30, 3600, IDC_HHMM, ""}, {2030, 12, 25, 8, 30, 3600, IDC_HHMM, ""}},
         "2030-01-02 Wed,1,3600,1.00\n2030-12-25 Wed,1,3600,1.00\ntotal,2,7200,2.00\n"},
        {"sessions of 100 hours and more",
         "[intl]\niTime=1\n",
         {{2026, 12, 21, 0, 0, 360000, IDC_HHMM, ""}, {2026, 12, 22, 0, 0, 1234567, IDC_HHHH, ""}},
         "2026-12-21 Mon,1,360000,100.00\n2026-12-22 Tue,1,1234548,342.93\ntotal,2,1594548,442.93\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new desk for each row, so neither the log nor the settings of one case reach the next.
        scripted::Desk desk;
        // Written before WriteLog, which reads these settings to form the texts; Report then finds
        // the same ones.
        desk.WriteSettings(row.settings);
        WriteLog(desk, row.sessions);
        const ReportRun run = Report(desk, {"--csv", "work.log"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(CsvRows(run), row.rows) << desk.ReadFile("work.log");
        EXPECT_EQ(run.errors, "");
    }
}

// The writer and the reader take the same defaults from the locale for keys the settings
// file does not give.
TEST(Report, ReadsWhatTheLocaleWroteWithoutAnIntlSection) {
    struct Row {
        const char* locale;
        const char* rows;
    } rows[] = {
        {"de_DE.UTF-8", "2026-12-21 Mon,2,9000,2.50\ntotal,2,9000,2.50\n"},
        {"en_GB.UTF-8", "2026-12-21 Mon,2,9000,2.50\ntotal,2,9000,2.50\n"},
        {"ja_JP.UTF-8", "2026-12-21 Mon,2,9000,2.50\ntotal,2,9000,2.50\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        // Stays in scope over both the writing and the reading, so the two take their defaults
        // from one locale.
        LocaleGuard locale(row.locale);
        // GTEST_SKIP returns from the whole test, so the locales listed after a missing one are
        // not tried either.
        if (!locale.Available()) GTEST_SKIP() << locale.Missing();
        scripted::Desk desk;
        // One elapsed text has a decimal separator and the other a time separator, and the
        // sessions start at 9:00 and 21:00, so the locale's clock form counts as well. Each text
        // holds 4500 seconds exactly, hence 9000.
        WriteLog(desk, {{2026, 12, 21, 9, 0, 4500, IDC_HHHH, ""}, {2026, 12, 21, 21, 0, 4500, IDC_HHMM, ""}});
        const ReportRun run = Report(desk, {"--csv", "work.log"});
        EXPECT_EQ(CsvRows(run), row.rows) << desk.ReadFile("work.log");
        EXPECT_EQ(run.errors, "");
    }
}

// A session counts wholly on the day it starts: the two hours from 23:30 on the 21st all stand
// under the 21st. The dates sit at the edges of periods. Monday 2026-12-28 and Sunday 2027-01-03
// share week 53 though their years differ, while in the month grouping they part; Monday
// 2027-01-04 opens week 1.
TEST(Report, GroupsByIsoWeekMonthAndStartDay) {
    scripted::Desk desk;
    desk.WriteSettings("[intl]\niTime=1\n");
    WriteLog(desk, {
                       {2026, 11, 30, 9, 0, 3600, IDC_HHMM, ""},
                       {2026, 12, 1, 9, 0, 3600, IDC_HHMM, ""},
                       {2026, 12, 21, 23, 30, 7200, IDC_HHMM, ""},   // runs into the 22nd
                       {2026, 12, 28, 9, 0, 3600, IDC_HHMM, ""},
                       {2027, 1, 3, 9, 0, 3600, IDC_HHMM, ""},
                       {2027, 1, 4, 9, 0, 3600, IDC_HHMM, ""},
                   });
    struct Row {
        const char* grouping;
        const char* rows;
    } rows[] = {
        {"day",
         "2026-11-30 Mon,1,3600,1.00\n2026-12-01 Tue,1,3600,1.00\n2026-12-21 Mon,1,7200,2.00\n"
         "2026-12-28 Mon,1,3600,1.00\n2027-01-03 Sun,1,3600,1.00\n2027-01-04 Mon,1,3600,1.00\n"
         "total,6,25200,7.00\n"},
        {"week",
         "2026-W49,2,7200,2.00\n2026-W52,1,7200,2.00\n2026-W53,2,7200,2.00\n2027-W01,1,3600,1.00\n"
         "total,6,25200,7.00\n"},
        {"month", "2026-11,1,3600,1.00\n2026-12,3,14400,4.00\n2027-01,2,7200,2.00\ntotal,6,25200,7.00\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.grouping);
        const ReportRun run = Report(desk, {"--by", row.grouping, "--csv", "work.log"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(CsvRows(run), row.rows);
    }
    // A week is labelled by the year that holds its Thursday.
    scripted::Desk boundary;
    // 2069-12-31 is a Tuesday and its Thursday is 2070-01-02, so it belongs to 2070-W01;
    // 1970-01-01 is a Thursday itself. The later session is logged first, which shows that the
    // periods are sorted and not left in log order. The option is also given here in its one-word
    // form with an equals sign.
    WriteLog(boundary, {{2069, 12, 31, 9, 0, 3600, IDC_HHMM, ""}, {1970, 1, 1, 9, 0, 3600, IDC_HHMM, ""}});
    EXPECT_EQ(CsvRows(Report(boundary, {"--by=week", "--csv", "work.log"})),
              "1970-W01,1,3600,1.00\n2070-W01,1,3600,1.00\ntotal,2,7200,2.00\n");
}

TEST(Report, GroupsByTheCommentExactly) {
    scripted::Desk desk;
    // Case and a trailing space keep comments apart, so "design" gathers two sessions and "Design"
    // and "design " one each. "Design" and "design" both come to 7200 seconds, and the capital
    // goes first by its lower byte value. Hours are rounded: 600 seconds print as 0.17.
    WriteLog(desk, {
                       {2026, 12, 21, 9, 0, 3600, IDC_HHMM, "design"},
                       {2026, 12, 21, 10, 0, 1800, IDC_HHMM, ""},
                       {2026, 12, 21, 11, 0, 7200, IDC_HHMM, "Design"},
                       {2026, 12, 22, 9, 0, 3600, IDC_HHMM, "design"},
                       {2026, 12, 22, 10, 0, 600, IDC_HHMM, "design "},
                       {2026, 12, 22, 11, 0, 1800, IDC_HHMM, "a, \"b\""},
                   });
    const ReportRun run = Report(desk, {"--by", "comment", "--csv", "work.log"});
    // Most hours first; equal hours by their text.
    EXPECT_EQ(CsvRows(run), "Design,1,7200,2.00\ndesign,2,7200,2.00\n(no comment),1,1800,0.50\n"
                            "\"a, \"\"b\"\"\",1,1800,0.50\ndesign ,1,600,0.17\ntotal,6,18600,5.17\n");
}

TEST(Report, KeepsToTheDaysAsked) {
    scripted::Desk desk;
    desk.SetLocalTime(2026, 12, 23, 15, 0);   // a Wednesday
    // Each session is twice as long as the one before, so every choice of sessions has a sum of
    // its own and the total alone tells which days were taken.
    WriteLog(desk, {
                       {2026, 11, 30, 9, 0, 60, IDC_HHMM, ""},
                       {2026, 12, 1, 9, 0, 120, IDC_HHMM, ""},
                       {2026, 12, 20, 9, 0, 240, IDC_HHMM, ""},
                       {2026, 12, 21, 9, 0, 480, IDC_HHMM, ""},
                       {2026, 12, 23, 9, 0, 960, IDC_HHMM, ""},
                       {2026, 12, 27, 9, 0, 1920, IDC_HHMM, ""},
                       {2026, 12, 28, 9, 0, 3840, IDC_HHMM, ""},
                   });
    struct Row {
        std::vector<std::string> options;
        std::int64_t seconds;
    } rows[] = {
        {{"--today"}, 960},
        {{"--week"}, 480 + 960 + 1920},
        {{"--month"}, 120 + 240 + 480 + 960 + 1920 + 3840},
        {{"--from", "2026-12-01", "--to", "2026-12-20"}, 120 + 240},
        {{"--from=2026-12-27"}, 1920 + 3840},
        {{"--to", "2026-11-30"}, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options[0]);
        std::vector<std::string> arguments = row.options;
        // The grouping plays no part here; it just keeps the rows few, as the check looks at the
        // total in the last one.
        arguments.insert(arguments.end(), {"--by", "month", "--csv", "work.log"});
        const ReportRun run = Report(desk, arguments);
        EXPECT_EQ(run.status, 0);
        const auto records = ReadCsv(run.out);
        // A header and a total are the least a report prints. The ASSERT stops the test before
        // back() is called on an empty list.
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records.back()[0], "total");
        EXPECT_EQ(records.back()[2], std::to_string(row.seconds)) << run.out;
    }
}

TEST(Report, NamesTheLinesItCannotRead) {
    scripted::Desk desk;
    desk.WriteFile("work.log",
                   "\xEF\xBB\xBF"
                   "12/21/26\t09:00AM\t01:00\tfine\r\n"
                   "21.12.2026\t09:00\t01:00\tanother format\r\n"
                   "\r\n"
                   "12/32/26\t09:00AM\t01:00\t\r\n"
                   "12/22/26\t13:00AM\t01:00\t\r\n"
                   "12/22/26\t09:00AM\t01:75\t\r\n"
                   "12/22/26\t09:00AM\t1h\t\r\n"
                   "12/22/26 09:00AM 01:00\r\n"
                   "12/22/26\t09:00AM\t00:30\n"    // cut after the elapsed text, no CR: still read
                   "12/23/26\t09:00AM\t00:15\tno line break at the end");
    const ReportRun run = Report(desk, {"--csv", "work.log"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors,
              "work.log:2: cannot read this line\nwork.log:4: cannot read this line\n"
              "work.log:5: cannot read this line\nwork.log:6: cannot read this line\n"
              "work.log:7: cannot read this line\nwork.log:8: cannot read this line\n");
    EXPECT_EQ(CsvRows(run), "2026-12-21 Mon,1,3600,1.00\n2026-12-22 Tue,1,1800,0.50\n2026-12-23 Wed,1,900,0.25\n"
                            "total,3,6300,1.75\n");
}

TEST(Report, NamesTwentyUnreadableLinesThenCountsTheRest) {
    scripted::Desk desk;
    std::string log = "12/21/26\t09:00AM\t01:00\t\r\n";
    for (int i = 0; i < 25; ++i) log += "hand-written note\r\n";
    // A line far longer than any the program writes, across the blocks the log is read in.
    log += std::string(600 * 1024, 'x') + "\r\n";
    // A good line after the very long one: it is counted only if the reader finds the start of the
    // next line again, and it brings the total to 7200 seconds.
    log += "12/21/26\t10:00AM\t01:00\t\r\n";
    desk.WriteFile("work.log", log);
    const ReportRun run = Report(desk, {"--csv", "work.log"});
    const std::vector<std::string> errors = Lines(run.errors);
    ASSERT_EQ(errors.size(), 21u);
    EXPECT_EQ(errors[0], "work.log:2: cannot read this line");
    EXPECT_EQ(errors[19], "work.log:21: cannot read this line");
    EXPECT_EQ(errors[20], "work.log: 6 more lines cannot be read");
    EXPECT_EQ(CsvRows(run), "2026-12-21 Mon,2,7200,2.00\ntotal,2,7200,2.00\n");
}

TEST(Report, ReadsALogPastTwoGiB) {
    scripted::Desk desk;
    WriteSparseLog(desk, "work.log", 3LL << 30, "\r\n03/04/26\t09:00AM\t00:30\tearlier\r\n");
    WriteLog(desk, {{2026, 3, 5, 14, 7, 120, IDC_HHMM, ""}});
    const ReportRun run = Report(desk, {"--csv", "work.log"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(CsvRows(run), "2026-03-04 Wed,1,1800,0.50\n2026-03-05 Thu,1,120,0.03\ntotal,2,1920,0.53\n");
    EXPECT_EQ(run.errors, "work.log:1: cannot read this line\n") << "the NULs before the lines";
}

TEST(Report, ExitStatusSaysWhetherSessionsWereRead) {
    scripted::Desk desk;
    desk.WriteFile("good.log", "12/21/26\t09:00AM\t01:00\t\r\nnot a session\r\n");
    desk.WriteFile("bad.log", "not a session\r\n");
    desk.WriteFile("empty.log", "");
    struct Row {
        std::vector<std::string> arguments;
        int status;
        // Only the beginning of the messages, so the tail of a system error text may differ. In
        // the rows with several logs it also fixes the order in which messages appear.
        const char* errorsStart;
    } rows[] = {
        {{"good.log"}, 0, "good.log:2: cannot read this line"},
        {{"--from", "2027-01-01", "good.log"}, 0, "good.log:2"},   // read, though outside the days
        {{"bad.log"}, 1, "bad.log:1: cannot read this line"},
        {{"empty.log"}, 1, "hourvex --report: no session could be read from \"empty.log\""},
        {{"missing.log"}, 2, "hourvex --report: cannot open the log file \"missing.log\": No such file"},
        {{"."}, 2, "hourvex --report: cannot read the log file \".\""},
        {{"--by", "year", "good.log"}, 2, "hourvex --report: --by takes day, week, month or comment, not year"},
        {{"good.log", "--by"}, 2, "hourvex --report: a value is missing after --by"},
        {{"--from", "2026-02-30", "good.log"}, 2, "hourvex --report: --from takes a date as YYYY-MM-DD"},
        {{"--to", "21.12.2026", "good.log"}, 2, "hourvex --report: --to takes a date"},
        {{"--from", "2026-12-02", "--to", "2026-12-01", "good.log"}, 2, "hourvex --report: the first day"},
        {{"--bars", "good.log"}, 2, "hourvex --report: unknown option --bars"},
        {{"good.log", "bad.log"}, 0,
         "good.log:2: cannot read this line\nbad.log:1: cannot read this line\n"
         "hourvex --report: no session could be read from \"bad.log\"\n"},
        {{"good.log", "missing.log"}, 2, "good.log:2: cannot read this line\nhourvex --report: cannot open the log file"},
        {{"--settings", "missing.ini", "good.log"}, 2,
         "hourvex --report: cannot open the settings file \"missing.ini\": No such file"},
        {{"good.log", "--settings", "other.ini"}, 2, "hourvex --report: no log file follows --settings other.ini"},
        {{"--settings=", "good.log"}, 2, "hourvex --report: --settings takes the name of a settings file"},
        {{}, 2, "hourvex --report: no log file given, and the settings name no Default Log File"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.empty() ? "(none)" : row.arguments[0]);
        const ReportRun run = Report(desk, row.arguments);
        EXPECT_EQ(run.status, row.status);
        EXPECT_EQ(run.errors.substr(0, std::strlen(row.errorsStart)), row.errorsStart) << run.errors;
        // The report prints even when it read nothing; a refusal prints none.
        EXPECT_EQ(run.out.empty(), row.status == 2) << run.out;
    }
}

// One log a machine, each in its own forms, and a copy of one of them beside it: the copy's
// lines count once, the sessions alike within one log each count.
TEST(Report, TotalsSeveralLogsEachInItsFormsAndCountsACopiedLineOnce) {
    scripted::Desk desk;
    const std::string desktopLog = "12/21/26\t09:00AM\t01:00\treview\r\n"
                                   "12/21/26\t09:00AM\t01:00\treview\r\n"
                                   "12/22/26\t10:00AM\t00:30\t\r\n";
    desk.WriteFile("desktop.log", desktopLog);
    // An older copy, without its CR LF endings, that has a session the original lost.
    desk.WriteFile("copy.log", "12/21/26\t09:00AM\t01:00\treview\n12/22/26\t10:00AM\t00:30\t\n"
                               "12/23/26\t08:00AM\t00:15\t\n");
    desk.WriteFile("laptop.ini", "[intl]\niDate=1\nsDate=.\niTime=1\nsDecimal=,\n[Hourvex]\nFormat=hh.hh\n");
    desk.WriteFile("laptop.log", "21.12.26\t14:00\t02,00\ton the train\r\n");

    // A --settings option holds for the logs after it: the first two are read with the desk's own
    // forms, laptop.log with the day first, a 24-hour clock and a decimal comma.
    const ReportRun run =
        Report(desk, {"--csv", "desktop.log", "copy.log", "--settings", "laptop.ini", "laptop.log"});
    EXPECT_EQ(run.status, 0);
    // The 21st has the two alike reviews of desktop.log and the laptop's 2,00 hours: 3600 + 3600 +
    // 7200 = 14400. The copy's review and its half hour are already known from desktop.log, so it
    // adds just the quarter hour of the 23rd. Its lines match although they end without a CR.
    EXPECT_EQ(CsvRows(run), "2026-12-21 Mon,3,14400,4.00\n2026-12-22 Tue,1,1800,0.50\n2026-12-23 Wed,1,900,0.25\n"
                            "total,5,17100,4.75\n");
    EXPECT_EQ(run.errors, "copy.log: 2 sessions stand in an earlier log too and count once\n");

    // The same log twice is the log once; a copy outside the days asked is not counted as skipped.
    const ReportRun twice = Report(desk, {"--csv", "desktop.log", "desktop.log"});
    EXPECT_EQ(CsvRows(twice), "2026-12-21 Mon,2,7200,2.00\n2026-12-22 Tue,1,1800,0.50\ntotal,3,9000,2.50\n");
    EXPECT_EQ(twice.errors, "desktop.log: 3 sessions stand in an earlier log too and count once\n");
    // Two lines of copy.log repeat earlier ones, but the one of the 21st lies before the first day
    // asked, so the message speaks of a single session and takes its singular wording.
    const ReportRun lastDay = Report(desk, {"--csv", "--from", "2026-12-22", "desktop.log", "copy.log"});
    EXPECT_EQ(CsvRows(lastDay), "2026-12-22 Tue,1,1800,0.50\n2026-12-23 Wed,1,900,0.25\ntotal,2,2700,0.75\n");
    EXPECT_EQ(lastDay.errors, "copy.log: 1 session stands in an earlier log too and counts once\n");

    // Read with this machine's forms, the laptop's lines are none of its sessions.
    const ReportRun unread = Report(desk, {"--csv", "desktop.log", "laptop.log"});
    // The status stays 0 because desktop.log gave sessions; the laptop's line just becomes an
    // unreadable one.
    EXPECT_EQ(unread.status, 0);
    EXPECT_NE(unread.errors.find("laptop.log:1: cannot read this line"), std::string::npos) << unread.errors;
}

TEST(Report, ReadsTheDefaultLogFileWithoutAnArgument) {
    scripted::Desk desk;
    desk.WriteSettings("[Hourvex]\nDfltFilename=" + desk.PathOf("work.log") + "\n");
    WriteLog(desk, {{2026, 12, 21, 9, 0, 5400, IDC_HHMM, ""}});
    const ReportRun run = Report(desk, {"--csv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(CsvRows(run), "2026-12-21 Mon,1,5400,1.50\ntotal,1,5400,1.50\n");

    // A name too long to keep is never cut into the name of another file.
    const std::string longName = std::string(150, 'w') + ".log";
    // A readable log stands under the first 143 characters of the long name. Were the name cut to
    // that length, the report would find this log and succeed, where the test expects a refusal.
    desk.WriteFile(longName.substr(0, 143), "12/21/26\t09:00AM\t01:00\t\r\n");
    desk.WriteSettings("[Hourvex]\nDfltFilename=" + longName + "\n");
    const ReportRun refused = Report(desk, {});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.errors, "hourvex --report: the Default Log File named in the settings is too long\n");
}

TEST(Report, PrintsATableWithBarsOnlyOnATerminal) {
    scripted::Desk desk;
    // The total is 27840 + 13920 + 36 - 600 = 41196 seconds. Both columns are rounded from the
    // seconds: 686.6 minutes print as 11:27 and 11.443 hours as 11.44, and the 36 seconds show as
    // 0:01.
    WriteLog(desk, {
                       {2026, 12, 21, 9, 0, 27840, IDC_HHMM, ""},
                       {2026, 12, 22, 9, 0, 13920, IDC_HHMM, ""},
                       {2026, 12, 23, 9, 0, 36, IDC_HHHH, ""},
                       {2026, 12, 24, 9, 0, -600, IDC_HHMM, ""},
                   });
    const std::string table =
        "day             sessions  hh:mm  hours\n"
        "2026-12-21 Mon         1   7:44   7.73\n"
        "2026-12-22 Tue         1   3:52   3.87\n"
        "2026-12-23 Wed         1   0:01   0.01\n"
        "2026-12-24 Thu         1  -0:10  -0.17\n"
        "total                  4  11:27  11.44\n";
    EXPECT_EQ(Report(desk, {"work.log"}).out, table);

    const std::vector<std::string> lines = Lines(Report(desk, {"work.log"}, true).out);
    // An ASSERT, since the lines are read by index below.
    ASSERT_EQ(lines.size(), 6u);
    // One block of the bar takes three bytes in UTF-8, so half a bar is cut at 15 * full.size()
    // bytes and not at 15. The largest period, not the total, sets the full length of 30 blocks.
    const std::string full = "\xE2\x96\x88";
    std::string longest;
    for (int i = 0; i < 30; ++i) longest += full;
    EXPECT_EQ(lines[1], "2026-12-21 Mon         1   7:44   7.73  " + longest);
    // Half the hours, half the bar.
    EXPECT_EQ(lines[2], "2026-12-22 Tue         1   3:52   3.87  " + longest.substr(0, 15 * full.size()));
    // A hundredth of an hour still shows; time taken back and the total get none.
    EXPECT_EQ(lines[3], "2026-12-23 Wed         1   0:01   0.01  \xE2\x96\x8F");
    EXPECT_EQ(lines[4], "2026-12-24 Thu         1  -0:10  -0.17");
    EXPECT_EQ(lines[5], "total                  4  11:27  11.44");

    // The values for scripts carry no bars, on a terminal too.
    EXPECT_EQ(Report(desk, {"--csv", "work.log"}, true).out.find("\xE2\x96"), std::string::npos);
}

TEST(Report, CsvReadsBackAsTheRowsOfTheTable) {
    scripted::Desk desk;
    const char* comments[] = {"plain", "with, comma", "with \"quotes\"", "", "\xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD"};
    std::vector<Session> sessions;
    // The hours fall from 5 to 1 along the list, so the report, which puts most hours first, keeps
    // the order of comments and the expected records can follow it.
    for (int i = 0; i < 5; ++i) sessions.push_back({2026, 12, 21, 9, i, 3600 * (5 - i), IDC_HHHH, comments[i]});
    WriteLog(desk, sessions);
    const auto records = ReadCsv(Report(desk, {"--by", "comment", "--csv", "work.log"}).out);
    // Commas, quotes and non-ASCII bytes come back unchanged once the quoting is undone. The empty
    // comment is the exception: it returns as its label, (no comment).
    const std::vector<std::vector<std::string>> expected = {
        {"period", "sessions", "seconds", "hours"},
        {"plain", "1", "18000", "5.00"},
        {"with, comma", "1", "14400", "4.00"},
        {"with \"quotes\"", "1", "10800", "3.00"},
        {"(no comment)", "1", "7200", "2.00"},
        {"\xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD", "1", "3600", "1.00"},
        {"total", "5", "54000", "15.00"},
    };
    EXPECT_EQ(records, expected);
}

TEST(Calendar, AgreesWithTheStandardLibrary) {
    using namespace std::chrono;
    // The range takes in 1900 and 2100, which have no 29 February, and 2000, which has one, with
    // some days to spare at both ends for weeks that cross a year. A DayNumber counts days from
    // 1970-01-01, as sys_days does, so it is passed on without conversion.
    for (DayNumber day = DayOfDate(1899, 12, 25); day <= DayOfDate(2101, 1, 7); ++day) {
        const year_month_day date{sys_days{days{day}}};
        const CivilDate civil = DateOfDay(day);
        ASSERT_EQ(civil.year, int(date.year()));
        ASSERT_EQ(civil.month, int(unsigned(date.month())));
        ASSERT_EQ(civil.day, int(unsigned(date.day())));
        ASSERT_EQ(DayOfDate(civil.year, civil.month, civil.day), day);
        // WeekdayOfDay counts from Monday as 0 to Sunday as 6, while iso_encoding runs from 1 to
        // 7.
        ASSERT_EQ(WeekdayOfDay(day), int(weekday{sys_days{days{day}}}.iso_encoding()) - 1);
        // The ISO week of a day: the one of its week's Thursday, counted from that year's first.
        const sys_days thursday = sys_days{days{day}} + days{3 - WeekdayOfDay(day)};
        const year_month_day thursdayDate{thursday};
        const IsoWeek week = IsoWeekOfDay(day);
        ASSERT_EQ(week.year, int(thursdayDate.year()));
        // Whole weeks between 1 January and the Thursday, plus one. For Sunday 2027-01-03 the
        // Thursday is 2026-12-31, 364 days after 1 January 2026, so the week is 364 / 7 + 1 = 53
        // of 2026.
        ASSERT_EQ(week.week, (thursday - sys_days{thursdayDate.year() / January / 1}).count() / 7 + 1);
    }
}

}  // namespace
