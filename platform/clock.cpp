// clock.cpp — calendar time from the presentation's clock, the one clock of the layer, so
// that time() and the window timers never disagree; and the monotonic reading beside it.
#include "platform/presentation.h"
#include "platform/win.h"

#include <ctime>

namespace {

// localtime's one record, which each call overwrites, as the C library's does.
struct TimeRecords {
    std::tm localTime{};
};

TimeRecords timeRecords;

// Division that rounds toward minus infinity, so a moment before 1970 falls in the second it
// belongs to.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

namespace crt {

time_t time(time_t* result) {
    time_t now = FloorDivide(platform::CurrentPresentation()->NowMilliseconds(), 1000);
    if (result) *result = now;
    return now;
}

std::int64_t monotonic() { return platform::CurrentPresentation()->MonotonicMilliseconds(); }

const std::tm* localtime(const time_t* t) {
    time_t when = t ? *t : crt::time(nullptr);
    ::time_t value = static_cast<::time_t>(when);
    // localtime_r need not look at TZ again; tests change it between runs.
    ::tzset();
    if (!::localtime_r(&value, &timeRecords.localTime)) {
        ::time_t epoch = 0;
        ::gmtime_r(&epoch, &timeRecords.localTime);
    }
    return &timeRecords.localTime;
}

}  // namespace crt
