// texts_test.cpp — the date, time and elapsed texts in every format and with every separator.
#include "tests/program/fixture.h"
#include "tests/scripted/scripted.h"
#include "timing/timing.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

// std::tm counts years from 1900 and months from 0, so 1991-03-05 is stored as 91, 2, 5. The
// remaining fields stay zero, and nothing is normalised.
std::tm Stamp(int year, int month, int day, int hour, int minute) {
    std::tm stamp{};
    stamp.tm_year = year - 1900;
    stamp.tm_mon = month - 1;
    stamp.tm_mday = day;
    stamp.tm_hour = hour;
    stamp.tm_min = minute;
    return stamp;
}

// FormatStartStamp fills both texts in one call, so the time is made and dropped here. The result
// depends on the global Intl, which a test sets beforehand.
std::string DateText(const std::tm& stamp) {
    char date[SESSION_TEXT_SIZE], time[SESSION_TEXT_SIZE];
    FormatStartStamp(date, time, &stamp);
    return date;
}

// The counterpart of DateText: the same call, with the date dropped.
std::string TimeText(const std::tm& stamp) {
    char date[SESSION_TEXT_SIZE], time[SESSION_TEXT_SIZE];
    FormatStartStamp(date, time, &stamp);
    return time;
}

// Clock is reset so that only the given seconds count. Choices.formatChoice stays set afterwards,
// which is harmless here because each call sets it anew.
std::string ElapsedText(std::int32_t elapsed, std::int16_t format) {
    Clock = {};
    Clock.elapsed = elapsed;
    Choices.formatChoice = format;
    char text[SESSION_TEXT_SIZE];
    // With no zero byte in the buffer beforehand, the text can end properly only if FormatElapsed
    // writes the terminator itself.
    std::memset(text, 'X', sizeof text);
    FormatElapsed(text);
    return text;
}

class TextsTest : public ::testing::Test {
protected:
    // Intl is global and many tests change it; without this reset, a separator or date order set
    // by one would leak into the next.
    void SetUp() override { UseDefaultIntl(); }
};

// Nothing is rounded up. A hundredth of an hour is 36 seconds and a tenth is 360, so 35 gives
// 00.00 and 359 gives 00.09 but still 00.0. At 3599 seconds the hour is not yet reached in any
// format. Hours have at least two digits and grow to three at 360000 seconds.
TEST_F(TextsTest, ElapsedTruncatesInEveryFormat) {
    struct Row {
        std::int32_t elapsed;
        const char *hhmm, *hhh, *hhhh;
    } rows[] = {
        {0, "00:00", "00.0", "00.00"},       {35, "00:00", "00.0", "00.00"},
        {36, "00:00", "00.0", "00.01"},      {359, "00:05", "00.0", "00.09"},
        {360, "00:06", "00.1", "00.10"},     {3599, "00:59", "00.9", "00.99"},
        {4500, "01:15", "01.2", "01.25"},    {35999, "09:59", "09.9", "09.99"},
        {360000, "100:00", "100.0", "100.00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.elapsed);
        EXPECT_EQ(ElapsedText(row.elapsed, IDC_HHMM), row.hhmm);
        EXPECT_EQ(ElapsedText(row.elapsed, IDC_HHH), row.hhh);
        EXPECT_EQ(ElapsedText(row.elapsed, IDC_HHHH), row.hhhh);
    }
}

// Differs from reading the Format key, where an unknown word gives hours and minutes: a
// formatChoice of no known format prints 4500 / 360 = 12 tenths, "01.2".
TEST_F(TextsTest, UnknownFormatGivesTenths) { EXPECT_EQ(ElapsedText(4500, 0), "01.2"); }

// Hours and minutes use sTime, both decimal formats use sDecimal. An empty separator is allowed
// and simply joins the digits, as in "0115".
TEST_F(TextsTest, ElapsedSeparatorsFollowTheirOwnSetting) {
    std::strcpy(Intl.sTime, ".");
    std::strcpy(Intl.sDecimal, ",");
    EXPECT_EQ(ElapsedText(4500, IDC_HHMM), "01.15");
    EXPECT_EQ(ElapsedText(4500, IDC_HHHH), "01,25");
    EXPECT_EQ(ElapsedText(4500, IDC_HHH), "01,2");
    Intl.sTime[0] = '\0';
    EXPECT_EQ(ElapsedText(4500, IDC_HHMM), "0115");
}

// The sign is kept even when the digits come out as zero: -30 gives "-00:00". The lowest value is
// the hard one, as its magnitude, 2147483648, does not fit in 32 signed bits; it is 596523 hours
// and 848 seconds, hence 14 minutes.
TEST_F(TextsTest, NegativeElapsedHasLeadingMinusAndFitsItsBuffer) {
    struct Row {
        std::int32_t elapsed;
        std::int16_t format;
        const char* text;
    } rows[] = {
        {-300, IDC_HHMM, "-00:05"},
        {-4500, IDC_HHHH, "-01.25"},
        {-360, IDC_HHH, "-00.1"},
        {-30, IDC_HHMM, "-00:00"},
        {std::numeric_limits<std::int32_t>::min(), IDC_HHMM, "-596523:14"},
        {std::numeric_limits<std::int32_t>::max(), IDC_HHHH, "596523.23"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.elapsed);
        EXPECT_EQ(ElapsedText(row.elapsed, row.format), row.text);
    }
}

// 0 puts the month first, 1 the day and 2 the year. Values outside that range, negative ones
// included, are treated as 0.
TEST_F(TextsTest, DateOrderFollowsIDate) {
    struct Row {
        std::int16_t iDate;
        const char* date;
    } rows[] = {{0, "03/05/91"}, {1, "05/03/91"}, {2, "91/03/05"}, {3, "03/05/91"}, {-1, "03/05/91"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.iDate);
        Intl.iDate = row.iDate;
        EXPECT_EQ(DateText(Stamp(1991, 3, 5, 14, 7)), row.date);
    }
}

// tm_year passes 99 from the year 2000 on: 2041 is stored as 141 and must show as 41, not as three
// digits.
TEST_F(TextsTest, YearShowsItsLastTwoDigits) {
    EXPECT_EQ(DateText(Stamp(2000, 1, 1, 0, 0)), "01/01/00");
    Intl.iDate = 2;
    std::strcpy(Intl.sDate, "-");
    EXPECT_EQ(DateText(Stamp(2007, 12, 31, 0, 0)), "07-12-31");
    EXPECT_EQ(DateText(Stamp(2041, 2, 3, 0, 0)), "41-02-03");
}

// On the 12-hour clock, hours 0 and 12 both show as 12 and only the marker tells them apart. Only
// an iTime of 1 selects 24 hours, which drops the marker; 2 behaves like 0.
TEST_F(TextsTest, TimeIn12And24HourClocks) {
    struct Row {
        int hour, minute;
        const char *twelve, *twentyFour;
    } rows[] = {
        {0, 0, "12:00AM", "00:00"},   {0, 30, "12:30AM", "00:30"}, {9, 5, "09:05AM", "09:05"},
        {11, 59, "11:59AM", "11:59"}, {12, 0, "12:00PM", "12:00"}, {12, 59, "12:59PM", "12:59"},
        {14, 7, "02:07PM", "14:07"},  {23, 59, "11:59PM", "23:59"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.hour << ":" << row.minute);
        std::tm stamp = Stamp(1991, 3, 5, row.hour, row.minute);
        Intl.iTime = 0;
        EXPECT_EQ(TimeText(stamp), row.twelve);
        Intl.iTime = 2;
        EXPECT_EQ(TimeText(stamp), row.twelve);
        Intl.iTime = 1;
        EXPECT_EQ(TimeText(stamp), row.twentyFour);
    }
}

// No blank is put between the time and its marker, so one that is wanted has to be part of the
// marker itself.
TEST_F(TextsTest, BlanksInMarkersAreCopied) {
    std::strcpy(Intl.s1159, " am");
    EXPECT_EQ(TimeText(Stamp(1991, 3, 5, 9, 5)), "09:05 am");
}

// A picture that is not empty replaces the order of iDate and the separator of sDate. One letter
// gives a number without padding, two give two digits, and yyyy the full year; "d/M/yy" makes
// 5/1/30. The literals are split after some escapes because a following "d" or digit would be read
// as part of the hexadecimal number.
TEST_F(TextsTest, DatePictureMakesTheDateText) {
    struct Row {
        const char* picture;
        int year, month, day;
        const char* date;
    } rows[] = {
        {"yyyy-MM-dd", 2030, 1, 5, "2030-01-05"},
        {"dd.MM.yyyy", 2030, 12, 31, "31.12.2030"},
        {"d/M/yy", 2030, 1, 5, "5/1/30"},
        {"yy\xE5\xB9\xB4M\xE6\x9C\x88" "d\xE6\x97\xA5", 2030, 1, 5, "30\xE5\xB9\xB4" "1\xE6\x9C\x88" "5\xE6\x97\xA5"},
        // Runs of another length, and other letters, are text.
        {"ddd yyy MMM y", 2030, 1, 5, "ddd yyy MMM y"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picture);
        std::strcpy(Intl.sShortDate, row.picture);
        EXPECT_EQ(DateText(Stamp(row.year, row.month, row.day, 9, 0)), row.date);
    }
    // A picture never overruns the buffer it is given.
    char small[8];
    std::tm stamp = Stamp(2030, 1, 5, 0, 0);
    // The full date needs 11 bytes with its terminator. With 8, the call reports -1 and leaves the
    // 7 characters that fit, still terminated.
    EXPECT_EQ(FormatDatePicture(small, sizeof small, "yyyy-MM-dd", &stamp), -1);
    EXPECT_STREQ(small, "2030-01");
}

// The texts are copied without a length check, so each argument has to fit its field in
// LocaleFacts. An empty text stands for a fact the locale does not give.
LocaleFacts Facts(const char* name, const char* date, const char* time, const char* twelve, const char* am,
                  const char* pm, const char* decimal) {
    LocaleFacts facts{};
    std::strcpy(facts.name, name);
    std::strcpy(facts.datePicture, date);
    std::strcpy(facts.timePicture, time);
    std::strcpy(facts.twelveHourPicture, twelve);
    std::strcpy(facts.am, am);
    std::strcpy(facts.pm, pm);
    std::strcpy(facts.decimal, decimal);
    return facts;
}

// The order of day, month and year in the date picture gives iDate, and the text between the
// fields gives the separators. %r is the 12-hour clock and is resolved through the 12-hour
// picture, while %T, %R and %H mean 24 hours. The C locales and an empty name skip all this and
// keep the fixed defaults, whatever their pictures say.
TEST(IntlDefaults, FollowTheLocalesPictures) {
    struct Row {
        const char* name;
        LocaleFacts facts;
        int iDate, iTime;
        const char *sDate, *sTime, *s1159, *s2359, *sDecimal;
    } rows[] = {
        {"C keeps the fixed defaults", Facts("C", "%m/%d/%y", "%H:%M:%S", "%I:%M:%S %p", "AM", "PM", "."),
         0, 0, "/", ":", "AM", "PM", "."},
        {"C.UTF-8 too", Facts("C.UTF-8", "%d.%m.%Y", "%H:%M:%S", "", "", "", "."), 0, 0, "/", ":", "AM", "PM", "."},
        {"no locale name at all", Facts("", "%d.%m.%Y", "%H", "", "", "", "."), 0, 0, "/", ":", "AM", "PM", "."},
        {"en_US", Facts("en_US.UTF-8", "%m/%d/%Y", "%r", "%I:%M:%S %p", "AM", "PM", "."), 0, 0, "/", ":", "AM", "PM", "."},
        {"de_DE", Facts("de_DE.UTF-8", "%d.%m.%Y", "%T", "", "", "", ","), 1, 1, ".", ":", "AM", "PM", ","},
        {"en_GB", Facts("en_GB.UTF-8", "%d/%m/%y", "%T", "%l:%M:%S %P %Z", "am", "pm", "."), 1, 1, "/", ":", "am", "pm", "."},
        {"sv_SE", Facts("sv_SE.UTF-8", "%Y-%m-%d", "%H:%M:%S", "", "", "", ","), 2, 1, "-", ":", "AM", "PM", ","},
        {"fi_FI", Facts("fi_FI.UTF-8", "%d.%m.%Y", "%H.%M.%S", "", "", "", ","), 1, 1, ".", ".", "AM", "PM", ","},
        {"cs_CZ flags", Facts("cs_CZ.UTF-8", "%-d.%-m.%Y", "%H:%M:%S", "", "", "", ","), 1, 1, ".", ":", "AM", "PM", ","},
        {"ISO picture", Facts("xx.UTF-8", "%F", "%R", "", "", "", "."), 2, 1, "-", ":", "AM", "PM", "."},
        {"nb_NO words between", Facts("nb_NO.UTF-8", "%d. %b %Y", "kl. %H.%M %z", "", "", "", ","), 1, 1, "/", ".", "AM", "PM", ","},
        {"ja_JP", Facts("ja_JP.UTF-8", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92",
                        "%p%I\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", "\xE5\x8D\x88\xE5\x89\x8D", "\xE5\x8D\x88\xE5\xBE\x8C", "."),
         2, 1, "/", ":", "\xE5\x8D\x88\xE5\x89\x8D", "\xE5\x8D\x88\xE5\xBE\x8C", "."},
        {"a 12-hour locale", Facts("xx.UTF-8", "%D", "%r", "%l\xC2\xB7%M %p", "vorm", "nachm", "\xD9\xAB"),
         0, 0, "/", "\xC2\xB7", "vorm", "nach", "\xD9\xAB"},
        {"pictures it cannot read", Facts("xx.UTF-8", "%x", "%X", "", "a", "", ",,"), 0, 0, "/", ":", "AM", "PM", "."},
    };
    // What cannot be used falls back piece by piece: the Norwegian date keeps its day-first order
    // but takes "/", as a blank and a month name stand between its fields. Markers are taken as a
    // pair, so "a" with an empty partner gives AM and PM. Like the settings, a marker holds four
    // characters, which turns "nachm" into "nach", and a decimal sign of two characters is
    // refused.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IntlSettings d = IntlDefaultsOf(row.facts);
        EXPECT_EQ(d.iDate, row.iDate);
        EXPECT_EQ(d.iTime, row.iTime);
        EXPECT_STREQ(d.sDate, row.sDate);
        EXPECT_STREQ(d.sTime, row.sTime);
        EXPECT_STREQ(d.s1159, row.s1159);
        EXPECT_STREQ(d.s2359, row.s2359);
        EXPECT_STREQ(d.sDecimal, row.sDecimal);
        // A locale never sets a picture of its own, so iDate and sDate go on deciding the date
        // until the settings give one.
        EXPECT_STREQ(d.sShortDate, "");
    }
}

// The settings are read from a settings file inside a desk's run.
IntlSettings ReadFrom(const std::string& iniText) {
    scripted::Desk desk;
    desk.WriteSettings(iniText);
    // Cleared first, so that whatever is returned was put there by this read. Intl keeps the
    // values afterwards, and a caller may format with them.
    Intl = {};
    desk.Run(
        [] {
            ReadIntlSettings();
            return 0;
        },
        scripted::Script{});
    return Intl;
}

// The iDate=2 stands in another section and must not be picked up.
TEST(ReadIntlSettings, AbsentKeysTakeTheirDefaults) {
    IntlSettings read = ReadFrom("[other]\niDate=2\n");
    EXPECT_EQ(read.iDate, 0);
    EXPECT_EQ(read.iTime, 0);
    EXPECT_STREQ(read.sDate, "/");
    EXPECT_STREQ(read.sTime, ":");
    EXPECT_STREQ(read.s1159, "AM");
    EXPECT_STREQ(read.s2359, "PM");
    EXPECT_STREQ(read.sDecimal, ".");
}

// A separator holds one character and a marker four, whatever their size in bytes: "-." becomes
// "-", MORNING becomes MORN, and four characters of three bytes each fill s2359 with 12 bytes.
TEST(ReadIntlSettings, CapacitiesCountCharactersAndNeverCutOne) {
    IntlSettings read = ReadFrom(
        "[intl]\niDate=1\niTime=1\nsDate=-.\nsTime=\xC2\xB7\ns1159=MORNING\n"
        "s2359=\xE5\x8D\x88\xE5\xBE\x8C\xE5\x8D\x88\xE5\xBE\x8C\xE5\x8D\x88\nsDecimal=\xD9\xAB\xD9\xAB\n");
    EXPECT_EQ(read.iDate, 1);
    EXPECT_EQ(read.iTime, 1);
    EXPECT_STREQ(read.sDate, "-");
    EXPECT_STREQ(read.sTime, "\xC2\xB7");   // one character of two bytes, kept whole
    EXPECT_STREQ(read.s1159, "MORN");
    EXPECT_STREQ(read.s2359, "\xE5\x8D\x88\xE5\xBE\x8C\xE5\x8D\x88\xE5\xBE\x8C");   // four of five
    EXPECT_STREQ(read.sDecimal, "\xD9\xAB");
}

// A picture is judged by the date it makes and is taken whole or not at all; a refused one reads
// as empty, which leaves the date to iDate and sDate. The widest accepted date has 10 + 1 + 10 + 1
// + 9 = 31 characters, and one more digit is too much. A TAB is refused because TABs separate the
// fields of a log line.
TEST(ReadIntlSettings, DatePictureIsTakenOnlyWhenItFitsTheDateAndTheLine) {
    struct Row {
        const char* name;
        std::string value;
        const char* picture;
    } rows[] = {
        {"four-digit year", "sShortDate=yyyy-MM-dd\n", "yyyy-MM-dd"},
        {"blanks kept in quotes", "sShortDate=\"d. M. yyyy\"\n", "d. M. yyyy"},
        {"absent", "", ""},
        {"empty", "sShortDate=\n", ""},
        {"a TAB would add a field", "sShortDate=yyyy\tMM\n", ""},
        {"widest date fills the text", "sShortDate=yyyy-MM-dd yyyy-MM-dd 123456789\n", "yyyy-MM-dd yyyy-MM-dd 123456789"},
        {"widest date one beyond", "sShortDate=yyyy-MM-dd yyyy-MM-dd 1234567890\n", ""},
        {"far too long", "sShortDate=" + std::string(200, 'x') + "\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IntlSettings read = ReadFrom(std::string("[intl]\n") + row.value);
        EXPECT_STREQ(read.sShortDate, row.picture);
    }
}

// Cut to 16 bits, both 65537 and -65535 would become 1, which means day first and a 24-hour clock.
// Held at the limits of the type, they stay values that select neither.
TEST(ReadIntlSettings, NumbersBeyond16BitsKeepTheirMeaning) {
    IntlSettings read = ReadFrom("[intl]\niDate=65537\niTime=-65535\n");
    EXPECT_EQ(read.iDate, std::numeric_limits<std::int16_t>::max());
    EXPECT_EQ(read.iTime, std::numeric_limits<std::int16_t>::min());
}

// The quotes keep the leading blank of the value. ReadFrom leaves its result in Intl, so TimeText
// below formats with this marker, and the absent iTime gives the 12-hour clock that shows it.
TEST(ReadIntlSettings, QuotedBlankInAMarkerReachesTheTimeText) {
    IntlSettings read = ReadFrom("[intl]\ns1159=\" AM\"\n");
    EXPECT_STREQ(read.s1159, " AM");
    std::tm stamp{};
    stamp.tm_hour = 9;
    stamp.tm_min = 5;
    EXPECT_EQ(TimeText(stamp), "09:05 AM");
}

}  // namespace
