// texts.cpp — the international settings, and the date, time and elapsed texts made with them.
#include "timing/timing.h"

#include <cstdint>
#include <limits>

IntlSettings Intl;

namespace {

constexpr const char* INTL_SECTION = "intl";

// The settings file may hold any number; one beyond 16 bits is taken as the nearest 16-bit
// value, never wrapped into another meaning (65537 must not become 1).
std::int16_t Narrow16(int value) {
    if (value > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
    if (value < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(value);
}

// The last two digits of the year, also for a year before 1900.
int TwoDigitYear(int yearsSince1900) { return ((yearsSince1900 % 100) + 100) % 100; }

}  // namespace

void ReadIntlSettings() {
    Intl.iDate = Narrow16(GetProfileInt(INTL_SECTION, "iDate", 0));
    Intl.iTime = Narrow16(GetProfileInt(INTL_SECTION, "iTime", 0));
    // GetProfileString cuts a long value at a character boundary, so a separator that is one
    // multi-byte character too wide for its 2 bytes comes back empty rather than broken.
    GetProfileString(INTL_SECTION, "sDate", "/", Intl.sDate, sizeof Intl.sDate);
    GetProfileString(INTL_SECTION, "sTime", ":", Intl.sTime, sizeof Intl.sTime);
    GetProfileString(INTL_SECTION, "s1159", "AM", Intl.s1159, sizeof Intl.s1159);
    GetProfileString(INTL_SECTION, "s2359", "PM", Intl.s2359, sizeof Intl.s2359);
    GetProfileString(INTL_SECTION, "sDecimal", ".", Intl.sDecimal, sizeof Intl.sDecimal);
}

void FormatStartStamp(char* date, char* time, const std::tm* stamp) {
    int day = stamp->tm_mday;
    int month = stamp->tm_mon + 1;
    int year = TwoDigitYear(stamp->tm_year);
    int first = month, second = day, third = year;
    if (Intl.iDate == 1) {
        first = day, second = month, third = year;
    } else if (Intl.iDate == 2) {
        first = year, second = month, third = day;
    }
    wsnprintf(date, SESSION_TEXT_SIZE, "%02d%s%02d%s%02d", first, Intl.sDate, second, Intl.sDate, third);

    int hours = stamp->tm_hour;
    if (Intl.iTime == 1) {
        wsnprintf(time, SESSION_TEXT_SIZE, "%02d%s%02d", hours, Intl.sTime, stamp->tm_min);
        return;
    }
    int shownHour = hours % 12 == 0 ? 12 : hours % 12;
    const char* marker = hours < 12 ? Intl.s1159 : Intl.s2359;
    wsnprintf(time, SESSION_TEXT_SIZE, "%02d%s%02d%s", shownHour, Intl.sTime, stamp->tm_min, marker);
}

void FormatElapsed(char* text) { FormatInterval(text, Clock.elapsed); }

void FormatInterval(char* text, std::int32_t count) {
    // A calendar time set back can make elapsed negative: the fields are made from its size
    // and the text carries the sign in front ("-00:05"), so it never reads as a longer
    // session. 64 bits, because the size of the most negative 32-bit count does not fit.
    std::int64_t seconds = count;
    const char* sign = seconds < 0 ? "-" : "";
    if (seconds < 0) seconds = -seconds;
    long hours = static_cast<long>(seconds / 3600);
    // Every division truncates, so the text never runs ahead of the time counted.
    if (Choices.formatChoice == IDC_HHMM) {
        long minutes = static_cast<long>((seconds / 60) % 60);
        wsnprintf(text, SESSION_TEXT_SIZE, "%s%02ld%s%02ld", sign, hours, Intl.sTime, minutes);
    } else if (Choices.formatChoice == IDC_HHHH) {
        long hundredths = static_cast<long>((seconds / 36) % 100);
        wsnprintf(text, SESSION_TEXT_SIZE, "%s%02ld%s%02ld", sign, hours, Intl.sDecimal, hundredths);
    } else {
        long tenths = static_cast<long>(((seconds / 36) % 100) / 10);
        wsnprintf(text, SESSION_TEXT_SIZE, "%s%02ld%s%1ld", sign, hours, Intl.sDecimal, tenths);
    }
}
