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

std::tm Stamp(int year, int month, int day, int hour, int minute) {
    std::tm stamp{};
    stamp.tm_year = year - 1900;
    stamp.tm_mon = month - 1;
    stamp.tm_mday = day;
    stamp.tm_hour = hour;
    stamp.tm_min = minute;
    return stamp;
}

std::string DateText(const std::tm& stamp) {
    char date[SESSION_TEXT_SIZE], time[SESSION_TEXT_SIZE];
    FormatStartStamp(date, time, &stamp);
    return date;
}

std::string TimeText(const std::tm& stamp) {
    char date[SESSION_TEXT_SIZE], time[SESSION_TEXT_SIZE];
    FormatStartStamp(date, time, &stamp);
    return time;
}

std::string ElapsedText(std::int32_t elapsed, std::int16_t format) {
    Clock = {};
    Clock.elapsed = elapsed;
    Choices.formatChoice = format;
    char text[SESSION_TEXT_SIZE];
    std::memset(text, 'X', sizeof text);
    FormatElapsed(text);
    return text;
}

class TextsTest : public ::testing::Test {
protected:
    void SetUp() override { UseDefaultIntl(); }
};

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

TEST_F(TextsTest, UnknownFormatGivesTenths) { EXPECT_EQ(ElapsedText(4500, 0), "01.2"); }

TEST_F(TextsTest, ElapsedSeparatorsFollowTheirOwnSetting) {
    std::strcpy(Intl.sTime, ".");
    std::strcpy(Intl.sDecimal, ",");
    EXPECT_EQ(ElapsedText(4500, IDC_HHMM), "01.15");
    EXPECT_EQ(ElapsedText(4500, IDC_HHHH), "01,25");
    EXPECT_EQ(ElapsedText(4500, IDC_HHH), "01,2");
    Intl.sTime[0] = '\0';
    EXPECT_EQ(ElapsedText(4500, IDC_HHMM), "0115");
}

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

TEST_F(TextsTest, YearShowsItsLastTwoDigits) {
    EXPECT_EQ(DateText(Stamp(2000, 1, 1, 0, 0)), "01/01/00");
    Intl.iDate = 2;
    std::strcpy(Intl.sDate, "-");
    EXPECT_EQ(DateText(Stamp(2007, 12, 31, 0, 0)), "07-12-31");
    EXPECT_EQ(DateText(Stamp(2041, 2, 3, 0, 0)), "41-02-03");
}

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

TEST_F(TextsTest, BlanksInMarkersAreCopied) {
    std::strcpy(Intl.s1159, " am");
    EXPECT_EQ(TimeText(Stamp(1991, 3, 5, 9, 5)), "09:05 am");
}

// The settings are read from a settings file inside a desk's run.
IntlSettings ReadFrom(const std::string& iniText) {
    scripted::Desk desk;
    desk.WriteSettings(iniText);
    Intl = {};
    desk.Run(
        [] {
            ReadIntlSettings();
            return 0;
        },
        scripted::Script{});
    return Intl;
}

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

TEST(ReadIntlSettings, LongValuesAreCutToWholeCharacters) {
    IntlSettings read = ReadFrom(
        "[intl]\niDate=1\niTime=1\nsDate=-.\nsTime=\xC2\xB7\ns1159=MORNING\n"
        "s2359=\xE5\x8D\x88\xE5\xBE\x8C\nsDecimal=,\n");
    EXPECT_EQ(read.iDate, 1);
    EXPECT_EQ(read.iTime, 1);
    EXPECT_STREQ(read.sDate, "-");
    EXPECT_STREQ(read.sTime, "");   // a two-byte character does not fit one byte
    EXPECT_STREQ(read.s1159, "MORN");
    EXPECT_STREQ(read.s2359, "\xE5\x8D\x88");
    EXPECT_STREQ(read.sDecimal, ",");
}

TEST(ReadIntlSettings, NumbersBeyond16BitsKeepTheirMeaning) {
    IntlSettings read = ReadFrom("[intl]\niDate=65537\niTime=-65535\n");
    EXPECT_EQ(read.iDate, std::numeric_limits<std::int16_t>::max());
    EXPECT_EQ(read.iTime, std::numeric_limits<std::int16_t>::min());
}

TEST(ReadIntlSettings, QuotedBlankInAMarkerReachesTheTimeText) {
    IntlSettings read = ReadFrom("[intl]\ns1159=\" AM\"\n");
    EXPECT_STREQ(read.s1159, " AM");
    std::tm stamp{};
    stamp.tm_hour = 9;
    stamp.tm_min = 5;
    EXPECT_EQ(TimeText(stamp), "09:05 AM");
}

}  // namespace
