// logline_fuzz.cpp — ReadLogLine over arbitrary bytes, under one of several date, time and
// decimal settings and date pictures: it never reads outside the line, a CR before the end
// changes nothing, and a session it reads has a real date that, written again under the same
// settings, reads as the same day (and as the same text where every field has two or four
// digits), a comment that is the rest of the line, and an elapsed time no longer than the
// digits allow.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "report/report.h"
#include "resources/ids.h"
#include "timing/timing.h"

#include "tests/fuzz/scratch.h"

namespace {

struct Settings {
    std::int16_t iDate, iTime;
    const char *sDate, *sTime, *s1159, *s2359, *sDecimal;
    std::int16_t format;
    const char* sShortDate;
};

constexpr Settings SETTINGS[] = {
    {0, 0, "/", ":", "AM", "PM", ".", IDC_HHMM, ""},
    {1, 1, ".", ":", "", "", ",", IDC_HHHH, ""},
    {2, 0, "-", ".", "am", "pm", ".", IDC_HHMM, ""},   // time and decimal separators alike
    {2, 0, "-", ".", "am", "pm", ".", IDC_HHHH, ""},
    {0, 1, "", "", "", "", "", IDC_HHH, ""},            // no separators at all
    {1, 0, "/", ":", "", "", ".", IDC_HHH, ""},         // markers empty, so 12-hour times carry none
    {0, 1, "/", ":", "AM", "PM", ".", IDC_HHMM, "yyyy-MM-dd"},
    {0, 1, "/", ":", "AM", "PM", ".", IDC_HHMM, "d.M.yy"},   // fields of one or two digits
    {0, 1, "/", ":", "AM", "PM", ".", IDC_HHMM, "dMyyyyd"},  // a field twice, no separators
};

void Use(const Settings& settings) {
    Intl = {};
    Intl.iDate = settings.iDate;
    Intl.iTime = settings.iTime;
    std::strcpy(Intl.sDate, settings.sDate);
    std::strcpy(Intl.sTime, settings.sTime);
    std::strcpy(Intl.s1159, settings.s1159);
    std::strcpy(Intl.s2359, settings.s2359);
    std::strcpy(Intl.sDecimal, settings.sDecimal);
    std::strcpy(Intl.sShortDate, settings.sShortDate);
    Choices.formatChoice = settings.format;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Settings& settings = SETTINGS[data[0] % (sizeof SETTINGS / sizeof SETTINGS[0])];
    Use(settings);
    LogReading reading;
    PrepareLogReading(&reading);

    // A copy of exactly the line's size, so a read past its end is caught.
    const std::size_t length = size - 1;
    std::vector<char> line(data + 1, data + size);
    LoggedSession session;
    const LineRead read = ReadLogLine(&reading, line.data(), length, &session);

    std::vector<char> ended(line);
    ended.push_back('\r');
    LoggedSession endedSession;
    if (length == 0 || line[length - 1] != '\r')
        fuzz::Require(ReadLogLine(&reading, ended.data(), ended.size(), &endedSession) == read,
                      "a CR at the end changes nothing");
    if (read != LineRead::Session) return 0;

    const char* end = line.data() + length;
    if (length > 0 && end[-1] == '\r') --end;
    fuzz::Require(session.comment >= line.data() && session.comment + session.commentLength == end,
                  "the comment is the rest of the line");

    const CivilDate date = DateOfDay(session.day);
    const bool shortYears = settings.sShortDate[0] == '\0' || std::strstr(settings.sShortDate, "yyyy") == nullptr;
    fuzz::Require(shortYears ? date.year >= 1970 && date.year <= 2069 : date.year >= 0 && date.year <= 9999,
                  "a year is one the date text can hold");
    std::tm stamp{};
    stamp.tm_year = date.year - 1900;
    stamp.tm_mon = date.month - 1;
    stamp.tm_mday = date.day;
    char dateText[SESSION_TEXT_SIZE], timeText[SESSION_TEXT_SIZE];
    FormatStartStamp(dateText, timeText, &stamp);
    const char* firstTab = static_cast<const char*>(std::memchr(line.data(), '\t', length));
    fuzz::Require(firstTab != nullptr, "a session has its fields");
    // Two-digit fields are read exactly as they are written; a one-digit field may have been
    // written with a leading zero by hand, so its date is what must come back.
    if (settings.sShortDate[0] == '\0' || std::strcmp(settings.sShortDate, "yyyy-MM-dd") == 0)
        fuzz::Require(std::string(line.data(), static_cast<std::size_t>(firstTab - line.data())) == dateText,
                      "the date reads back as the text it was written as");
    const std::string again = std::string(dateText) + "\t" + std::string(firstTab + 1, end);
    LoggedSession reread;
    fuzz::Require(ReadLogLine(&reading, again.data(), again.size(), &reread) == LineRead::Session &&
                      reread.day == session.day,
                  "the date written again reads as the same day");

    // Six digits of hours at most, and less than one more hour of fraction.
    fuzz::Require(session.seconds < 1000000LL * 3600 && session.seconds > -1000000LL * 3600,
                  "an elapsed time stays within its digits");
    return 0;
}
