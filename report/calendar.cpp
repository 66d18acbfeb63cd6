// calendar.cpp — days, ISO weeks and months of the proleptic Gregorian calendar, as day counts
// since 1970.
#include "report/report.h"

namespace {

// Division and remainder that round toward minus infinity, so days before 1970 fall in the
// week and era they belong to.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}
std::int64_t FloorRemainder(std::int64_t value, std::int64_t divisor) {
    return value - FloorDivide(value, divisor) * divisor;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Counted in eras of 400 years (146097 days, which repeat exactly), each starting on 1 March
// so that a leap day is the last day of its year.
DayNumber DayOfDate(int year, int month, int day) {
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = FloorDivide(y, 400);
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<DayNumber>(era * 146097 + dayOfEra - 719468);
}

CivilDate DateOfDay(DayNumber day) {
    const std::int64_t z = static_cast<std::int64_t>(day) + 719468;
    const std::int64_t era = FloorDivide(z, 146097);
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const int dayOfMonth = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return CivilDate{year, month, dayOfMonth};
}

// 1970-01-01 was a Thursday.
int WeekdayOfDay(DayNumber day) { return static_cast<int>(FloorRemainder(static_cast<std::int64_t>(day) + 3, 7)); }

IsoWeek IsoWeekOfDay(DayNumber day) {
    // A week belongs to the year that holds its Thursday.
    const DayNumber thursday = day - WeekdayOfDay(day) + 3;
    const int year = DateOfDay(thursday).year;
    return IsoWeek{year, static_cast<int>((thursday - DayOfDate(year, 1, 1)) / 7 + 1)};
}
