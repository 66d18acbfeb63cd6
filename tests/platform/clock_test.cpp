// clock_test.cpp — calendar time comes from the presentation's clock; localtime follows the
// time zone of the moment and holds past 2038.
#include <cstdlib>
#include <ctime>
#include <optional>

#include <gtest/gtest.h>

#include "platform/win.h"
#include "tests/platform/kernel_fixtures.h"
#include "tests/platform/kernel_presentation.h"

namespace {

// Sets the presentation clock by hand and checks the calendar time the program reads from it, then
// checks how one moment is split into local date fields under two time zones. The process-wide TZ
// variable is the input of the second test.
TEST(Clock, TimeIsThePresentationClockInWholeSeconds) {
    kernel_test::KernelPresentation desk;
    struct Row {
        std::int64_t milliseconds;
        crt::time_t seconds;
    } rows[] = {
        {0, 0},
        {999, 0},
        {1000, 1},
        {-1, -1},
        {-1500, -2},
        {4102444800999, 4102444800},   // 2100, past the 32-bit limit
    };
    // Seconds are rounded down, not toward zero: -1500 ms is -1.5 s and gives -2, while 999 ms
    // still gives 0.
    for (const Row& row : rows) {
        desk.now = row.milliseconds;
        crt::time_t stored = 0;
        EXPECT_EQ(crt::time(&stored), row.seconds) << row.milliseconds;
        EXPECT_EQ(stored, row.seconds) << row.milliseconds;
        EXPECT_EQ(crt::time(nullptr), row.seconds) << row.milliseconds;
    }
}

TEST(Clock, LocaltimeFollowsTheTimeZoneOfTheMoment) {
    kernel_test::EnvironmentGuard utc("TZ", "UTC");
    crt::time_t moment = 4102444800;   // 2100-01-01 00:00:00 UTC
    const std::tm* record = crt::localtime(&moment);
    EXPECT_EQ(record->tm_year, 200);
    EXPECT_EQ(record->tm_mon, 0);
    EXPECT_EQ(record->tm_mday, 1);
    EXPECT_EQ(record->tm_hour, 0);

    // Five hours behind UTC, midnight of 1 January 2100 becomes 19:00 on 31 December 2099, so
    // tm_year is 199.
    kernel_test::EnvironmentGuard eastern("TZ", "EST5");
    const std::tm* again = crt::localtime(&moment);
    EXPECT_EQ(again, record) << "one record, overwritten by each call";
    EXPECT_EQ(again->tm_year, 199);
    EXPECT_EQ(again->tm_mday, 31);
    EXPECT_EQ(again->tm_hour, 19);
}

}  // namespace
