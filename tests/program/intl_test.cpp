// intl_test.cpp — whole sessions logged under a locale and a settings file: what the log line
// says of the session's date, time and length in every language.
#include <string>

#include <gtest/gtest.h>

#include "resources/ids.h"
#include "tests/locales/localeguard.h"
#include "tests/program/fixture.h"

namespace {

using scripted::Desk;
using scripted::Script;

struct Session {
    const char* name;
    const char* locale;
    std::string settings;    // [intl] keys and any others, after [Hourvex] Format=hh.hh
    int year, month, day, hour, minute;
    std::string line;        // the log line of a session of 4500 seconds
};

// Logs one session of 01:15 (01.25 in hh.hh) started at the row's moment.
std::string LoggedLine(const Session& row) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteSettings("[Hourvex]\nFormat=hh.hh\n" + row.settings);
    desk.SetLocalTime(row.year, row.month, row.day, row.hour, row.minute);
    Script script;
    script.Advance(4500).Choose(IDM_LOGCLOSE).Enter();
    RunHourvex(desk, "WORK.LOG", script);
    EXPECT_FALSE(desk.RunFailed());
    return desk.ReadFile("WORK.LOG");
}

void Check(const Session& row) {
    SCOPED_TRACE(row.name);
    LocaleGuard locale(row.locale);
    EXPECT_EQ(LoggedLine(row), row.line);
}

const char* const MORNING_JA = "\xE5\x8D\x88\xE5\x89\x8D";   // 午前
const char* const AFTERNOON_JA = "\xE5\x8D\x88\xE5\xBE\x8C";   // 午後
const char* const MORNING_KO = "\xEC\x98\xA4\xEC\xA0\x84";   // 오전
const char* const AFTERNOON_KO = "\xEC\x98\xA4\xED\x9B\x84";   // 오후

// Every locale the tables use, so a machine that cannot make one skips and says why.
class LoggedTexts : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"de_DE.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", "ja_JP.UTF-8", "ko_KR.UTF-8"}) {
            LocaleGuard locale(name);
            if (!locale.Available()) GTEST_SKIP() << locale.Missing();
        }
    }
};

TEST_F(LoggedTexts, WithoutAnIntlSectionFollowTheLocale) {
    const Session rows[] = {
        {"C", "C", "", 2007, 12, 31, 23, 59, "12/31/07\t11:59PM\t01.25\t\r\n"},
        {"POSIX", "POSIX", "", 2007, 12, 31, 23, 59, "12/31/07\t11:59PM\t01.25\t\r\n"},
        {"C.UTF-8", "C.UTF-8", "", 2007, 12, 31, 23, 59, "12/31/07\t11:59PM\t01.25\t\r\n"},
        {"en_US", "en_US.UTF-8", "", 2007, 12, 31, 23, 59, "12/31/07\t11:59PM\t01.25\t\r\n"},
        {"de_DE", "de_DE.UTF-8", "", 2007, 12, 31, 23, 59, "31.12.07\t23:59\t01,25\t\r\n"},
        {"en_GB", "en_GB.UTF-8", "", 2007, 12, 31, 23, 59, "31/12/07\t23:59\t01.25\t\r\n"},
        {"a key present wins over the locale", "de_DE.UTF-8", "[intl]\nsDate=-\niTime=0\nsDecimal=.\n",
         2007, 12, 31, 23, 59, "31-12-07\t11:59PM\t01.25\t\r\n"},
    };
    for (const Session& row : rows) Check(row);
}

TEST_F(LoggedTexts, MarkersOfTwoCharactersTellMorningFromEvening) {
    const std::string twelveHour = "[intl]\niTime=0\n";
    const std::string written = twelveHour + "s1159=" + MORNING_JA + "\ns2359=" + AFTERNOON_JA + "\n";
    const Session rows[] = {
        {"ja_JP at 09:00", "ja_JP.UTF-8", twelveHour, 2026, 3, 5, 9, 0, std::string("26/03/05\t09:00") + MORNING_JA + "\t01.25\t\r\n"},
        {"ja_JP at 21:00", "ja_JP.UTF-8", twelveHour, 2026, 3, 5, 21, 0, std::string("26/03/05\t09:00") + AFTERNOON_JA + "\t01.25\t\r\n"},
        {"ko_KR at 09:00", "ko_KR.UTF-8", twelveHour, 2026, 3, 5, 9, 0, std::string("26/03/05\t09:00") + MORNING_KO + "\t01.25\t\r\n"},
        {"ko_KR at 21:00", "ko_KR.UTF-8", twelveHour, 2026, 3, 5, 21, 0, std::string("26/03/05\t09:00") + AFTERNOON_KO + "\t01.25\t\r\n"},
        {"written in the settings at 09:00", "C.UTF-8", written, 2026, 3, 5, 9, 0, std::string("03/05/26\t09:00") + MORNING_JA + "\t01.25\t\r\n"},
        {"written in the settings at 21:00", "C.UTF-8", written, 2026, 3, 5, 21, 0, std::string("03/05/26\t09:00") + AFTERNOON_JA + "\t01.25\t\r\n"},
    };
    for (const Session& row : rows) Check(row);
}

TEST_F(LoggedTexts, DatePictureGivesFourDigitYears) {
    const Session rows[] = {
        {"ISO date in 2030", "C.UTF-8", "[intl]\nsShortDate=yyyy-MM-dd\n", 2030, 1, 2, 8, 30, "2030-01-02\t08:30AM\t01.25\t\r\n"},
        {"German date in 2030", "de_DE.UTF-8", "[intl]\nsShortDate=dd.MM.yyyy\n", 2030, 1, 2, 8, 30, "02.01.2030\t08:30\t01,25\t\r\n"},
        {"short fields", "C.UTF-8", "[intl]\nsShortDate=d/M/yyyy\n", 2030, 1, 2, 8, 30, "2/1/2030\t08:30AM\t01.25\t\r\n"},
        {"a picture with a TAB is ignored", "C.UTF-8", "[intl]\nsShortDate=yyyy\tMM\n", 2030, 1, 2, 8, 30, "01/02/30\t08:30AM\t01.25\t\r\n"},
    };
    for (const Session& row : rows) Check(row);
}

// The incremental log file keeps its fields apart by TABs, so a blank in a marker stays in
// its field through a crash and the merge at the next start.
TEST(CrashedSession, BlankMarkerSurvivesTheMergeWithTheElapsedTime) {
    Desk desk;
    desk.WriteFile("WORK.LOG", "");
    desk.WriteSettings("[Hourvex]\nAutoSave=3min\n[intl]\ns1159=\" AM\"\ns2359=\" PM\"\n");
    desk.SetLocalTime(2026, 3, 5, 9, 5);
    std::string crashed;
    Script first;
    first.Advance(4500).Then([&] { crashed = desk.ReadFile("WORK.ILF"); }).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", first);
    EXPECT_EQ(crashed, "03/05/26\t09:05 AM\t01:13\r\n");

    // As if the first run had been killed when it had written its incremental log file.
    desk.WriteFile("WORK.LOG", "");
    desk.WriteFile("WORK.ILF", crashed);
    Script second;
    second.Answer(IDYES).Choose(SC_CLOSE);
    RunHourvex(desk, "WORK.LOG", second);
    ASSERT_FALSE(desk.Boxes().empty());
    EXPECT_NE(desk.Boxes()[0].text.find("starting on 03/05/26 at 09:05 AM was found"), std::string::npos);
    EXPECT_NE(desk.Boxes()[0].text.find("It shows 01:13 hours"), std::string::npos);
    const std::string log = desk.ReadFile("WORK.LOG");
    EXPECT_EQ(log.substr(0, log.find("\r\n") + 2), "03/05/26\t09:05 AM\t01:13\t\r\n");
}

// Whatever the settings, the entry a crashed session left is taken back whole at the next
// start, and a setting that is no text (a control character, bytes of no UTF-8) is never used.
TEST(CrashedSession, EntriesOfAnySettingsAreMergedAsWritten) {
    struct Row {
        const char* name;
        std::string intl;
        std::string entry;   // the incremental log file's line
    } rows[] = {
        {"the defaults", "", "03/05/26\t09:05AM\t01:13\r\n"},
        {"a date picture in another script, markers before the time",
         std::string("sShortDate=yyyy\xE5\xB9\xB4M\xE6\x9C\x88" "d\xE6\x97\xA5\ns1159=") + MORNING_JA + "\n",
         "2026\xE5\xB9\xB4" "3\xE6\x9C\x88" "5\xE6\x97\xA5\t09:05\xE5\x8D\x88\xE5\x89\x8D\t01:13\r\n"},
        {"the 24-hour clock, dots, a decimal comma", "iTime=1\nsTime=.\nsDate=.\nsDecimal=,\n",
         "03.05.26\t09.05\t01.13\r\n"},
        {"control characters are no separators", "sTime=\x01\nsDate=\x1B\ns1159=A\x07M\n", "03/05/26\t09:05AM\t01:13\r\n"},
        {"nor are bytes of no UTF-8", "sDate=\xE9\ns1159=\xC0\xAF\nsShortDate=yyyy\xFF\n", "03/05/26\t09:05AM\t01:13\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Desk desk;
        desk.WriteFile("WORK.LOG", "");
        desk.WriteSettings("[Hourvex]\nAutoSave=3min\n[intl]\n" + row.intl);
        desk.SetLocalTime(2026, 3, 5, 9, 5);
        std::string crashed;
        Script first;
        first.Advance(4500).Then([&] { crashed = desk.ReadFile("WORK.ILF"); }).Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", first);
        EXPECT_EQ(crashed, row.entry);

        desk.WriteFile("WORK.LOG", "");
        desk.WriteFile("WORK.ILF", crashed);
        Script second;
        second.Answer(IDYES).Choose(SC_CLOSE);
        RunHourvex(desk, "WORK.LOG", second);
        EXPECT_EQ(desk.Boxes().size(), 1u) << "the merge question, no corrupted entry";
        const std::string log = desk.ReadFile("WORK.LOG");
        EXPECT_EQ(log.substr(0, log.find("\r\n") + 2), row.entry.substr(0, row.entry.size() - 2) + "\t\r\n");
    }
}

}  // namespace
