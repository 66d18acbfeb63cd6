// logline.cpp — one log line read back under the date, time and decimal settings and the clock
// format that wrote it.
#include "report/report.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "resources/ids.h"
#include "timing/timing.h"

namespace {

using Text = LogReading::Text;
using Part = LogReading::Part;

// The program never writes more hours than a signed 32-bit count of seconds holds (596523);
// a longer field is a hand edit, and refusing it keeps every sum far from overflowing.
constexpr int MOST_HOUR_DIGITS = 6;

void CopyText(Text* text, const char* bytes) {
    const std::size_t length = strnlen(bytes, sizeof text->bytes);
    std::memcpy(text->bytes, bytes, length);
    text->length = static_cast<std::uint8_t>(length);
}

// The texts are a few bytes long, compared on every line: a loop costs less than a call.
bool SameBytes(const char* p, const Text& text) {
    for (std::uint8_t i = 0; i < text.length; ++i)
        if (p[i] != text.bytes[i]) return false;
    return true;
}

bool StartsWith(const char* p, const char* end, const Text& text) {
    return end - p >= text.length && SameBytes(p, text);
}

bool Equals(const char* p, const char* end, const Text& text) { return end - p == text.length && SameBytes(p, text); }

// The fields are short: a loop finds their end sooner than a call would.
const char* FindTab(const char* p, const char* end) {
    for (; p < end; ++p)
        if (*p == '\t') return p;
    return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads at least `fewest` and at most `most` digits from p on; their value, or -1.
std::int64_t ReadDigits(const char*& p, const char* end, int fewest, int most) {
    std::int64_t value = 0;
    int count = 0;
    while (count < most && p < end && IsDigit(*p)) {
        value = value * 10 + (*p - '0');
        ++p;
        ++count;
    }
    return count >= fewest ? value : -1;
}

void AddDateField(LogReading* reading, Part part, int fewest, int most) {
    LogReading::DateStep& step = reading->dateSteps[reading->dateStepCount++];
    step = {};
    step.part = part;
    step.fewestDigits = static_cast<std::uint8_t>(fewest);
    step.mostDigits = static_cast<std::uint8_t>(most);
}

// Text that follows text joins it, so that a picture's literal bytes are one step.
void AddDateText(LogReading* reading, const char* text, std::size_t length) {
    if (length == 0) return;
    LogReading::DateStep* last = reading->dateStepCount > 0 ? &reading->dateSteps[reading->dateStepCount - 1] : nullptr;
    if (!last || last->part != Part::Text) {
        last = &reading->dateSteps[reading->dateStepCount++];
        *last = {};
        last->part = Part::Text;
    }
    length = std::min(length, sizeof last->text.bytes - last->text.length);
    std::memcpy(last->text.bytes + last->text.length, text, length);
    last->text.length = static_cast<std::uint8_t>(last->text.length + length);
}

// The date text as FormatStartStamp writes it: by the sShortDate picture when there is one,
// else three two-digit fields in the order of iDate, joined by sDate.
void PrepareDateSteps(LogReading* reading) {
    reading->dateStepCount = 0;
    if (Intl.sShortDate[0] != '\0') {
        WalkDatePicture(Intl.sShortDate, [reading](const DatePictureRun& run) {
            if (reading->dateStepCount >= static_cast<int>(std::size(reading->dateSteps))) return;
            switch (run.part) {
            case DatePart::Text: AddDateText(reading, run.text, run.length); return;
            // One digit asked for is as many as the value needs: at most two.
            case DatePart::Day: AddDateField(reading, Part::Day, run.digits, 2); return;
            case DatePart::Month: AddDateField(reading, Part::Month, run.digits, 2); return;
            case DatePart::ShortYear: AddDateField(reading, Part::ShortYear, 2, 2); return;
            case DatePart::LongYear: AddDateField(reading, Part::LongYear, 4, 4); return;
            }
        });
        return;
    }
    Part order[3] = {Part::Month, Part::Day, Part::ShortYear};
    if (Intl.iDate == 1) {
        order[0] = Part::Day, order[1] = Part::Month, order[2] = Part::ShortYear;
    } else if (Intl.iDate == 2) {
        order[0] = Part::ShortYear, order[1] = Part::Month, order[2] = Part::Day;
    }
    for (int i = 0; i < 3; ++i) {
        if (i > 0) AddDateText(reading, Intl.sDate, std::strlen(Intl.sDate));
        AddDateField(reading, order[i], 2, 2);
    }
}

// A field met twice in a picture must read the same both times.
bool Take(std::int64_t* field, std::int64_t value) {
    if (*field >= 0 && *field != value) return false;
    *field = value;
    return true;
}

bool ReadDate(const LogReading& reading, const char* p, const char* end, DayNumber* dayNumber) {
    std::int64_t day = -1, month = -1, year = -1;
    for (int i = 0; i < reading.dateStepCount; ++i) {
        const LogReading::DateStep& step = reading.dateSteps[i];
        if (step.part == Part::Text) {
            if (!StartsWith(p, end, step.text)) return false;
            p += step.text.length;
            continue;
        }
        const std::int64_t value = ReadDigits(p, end, step.fewestDigits, step.mostDigits);
        if (value < 0) return false;
        bool consistent = true;
        switch (step.part) {
        case Part::Day: consistent = Take(&day, value); break;
        case Part::Month: consistent = Take(&month, value); break;
        // Two digits cover the century the log can span: 70 to 99 are 1970 to 1999, 00 to 69
        // are 2000 to 2069.
        case Part::ShortYear: consistent = Take(&year, value < 70 ? 2000 + value : 1900 + value); break;
        case Part::LongYear: consistent = Take(&year, value); break;
        case Part::Text: break;
        }
        if (!consistent) return false;
    }
    if (p != end || year < 0 || month < 1 || month > 12 || day < 1) return false;
    if (day > DaysInMonth(static_cast<int>(year), static_cast<int>(month))) return false;
    *dayNumber = DayOfDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    return true;
}

// The report counts a session on its date's day whatever the hour; the minute of the day is
// for today's total, which counts a session of yesterday's from midnight on.
bool ReadTime(const LogReading& reading, const char* p, const char* end, std::int32_t* minuteOfDay) {
    const std::int64_t hours = ReadDigits(p, end, 1, 2);
    if (hours < 0 || !StartsWith(p, end, reading.timeSeparator)) return false;
    p += reading.timeSeparator.length;
    const std::int64_t minutes = ReadDigits(p, end, 2, 2);
    if (minutes < 0 || minutes > 59) return false;
    if (!reading.twelveHour) {
        *minuteOfDay = static_cast<std::int32_t>(hours * 60 + minutes);
        return hours <= 23 && p == end;
    }
    const bool evening = Equals(p, end, reading.eveningMarker);
    // Where both markers are alike, the hour cannot tell: the morning's is taken.
    const bool morning = Equals(p, end, reading.morningMarker);
    *minuteOfDay = static_cast<std::int32_t>((hours % 12 + (evening && !morning ? 12 : 0)) * 60 + minutes);
    return hours >= 1 && hours <= 12 && (morning || evening);
}

enum class Unit : std::uint8_t { Minutes, Hundredths, Tenths };

// One way of reading an elapsed text: where its hours end and in what its fraction counts.
struct Reading {
    Unit unit;
    const char* hoursEnd;
    std::int64_t fraction;
};

std::int64_t SecondsOf(Unit unit) { return unit == Unit::Minutes ? 60 : unit == Unit::Hundredths ? 36 : 360; }

Unit UnitOfFormat(std::int16_t formatChoice) {
    if (formatChoice == IDC_HHMM) return Unit::Minutes;
    if (formatChoice == IDC_HHHH) return Unit::Hundredths;
    return Unit::Tenths;
}

// The elapsed text in any of the three formats, whichever the format was when it was written:
// hh:mm with sTime, hh.hh or hh.h with sDecimal, a '-' in front for a clock set back. Where
// the text fits more than one of them (both separators alike, or empty), the current format
// decides.
bool ReadElapsed(const LogReading& reading, const char* p, const char* end, std::int64_t* seconds) {
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* hoursStart = p;
    while (p < end && IsDigit(*p)) ++p;
    const std::ptrdiff_t digits = p - hoursStart;
    if (digits == 0) return false;

    Reading found[3];
    int count = 0;
    auto consider = [&](Unit unit, const char* hoursEnd, const char* fraction, const char* fractionEnd) {
        const std::ptrdiff_t wanted = unit == Unit::Tenths ? 1 : 2;
        if (fractionEnd - fraction != wanted || hoursEnd == hoursStart) return;
        const char* q = fraction;
        const std::int64_t value = ReadDigits(q, fractionEnd, static_cast<int>(wanted), static_cast<int>(wanted));
        if (value < 0 || q != fractionEnd || (unit == Unit::Minutes && value > 59)) return;
        found[count++] = Reading{unit, hoursEnd, value};
    };
    if (p == end) {
        // No separator at all: the one that was written empty, its fraction the last digits.
        if (reading.timeSeparator.length == 0 && digits >= 3) consider(Unit::Minutes, end - 2, end - 2, end);
        if (reading.decimalSeparator.length == 0) {
            if (digits >= 3) consider(Unit::Hundredths, end - 2, end - 2, end);
            if (digits >= 2) consider(Unit::Tenths, end - 1, end - 1, end);
        }
    } else {
        if (reading.timeSeparator.length > 0 && StartsWith(p, end, reading.timeSeparator))
            consider(Unit::Minutes, p, p + reading.timeSeparator.length, end);
        if (reading.decimalSeparator.length > 0 && StartsWith(p, end, reading.decimalSeparator)) {
            consider(Unit::Hundredths, p, p + reading.decimalSeparator.length, end);
            consider(Unit::Tenths, p, p + reading.decimalSeparator.length, end);
        }
    }
    if (count == 0) return false;
    const Reading* chosen = &found[0];
    for (int i = 0; i < count; ++i)
        if (found[i].unit == UnitOfFormat(reading.formatChoice)) chosen = &found[i];

    const char* q = hoursStart;
    const std::int64_t hours = ReadDigits(q, chosen->hoursEnd, 1, MOST_HOUR_DIGITS);
    if (hours < 0 || q != chosen->hoursEnd) return false;
    const std::int64_t total = hours * 3600 + chosen->fraction * SecondsOf(chosen->unit);
    *seconds = negative ? -total : total;
    return true;
}

bool IsBlankLine(const char* p, const char* end) {
    for (; p < end; ++p)
        if (*p != ' ' && *p != '\t') return false;
    return true;
}

}  // namespace

void PrepareLogReading(LogReading* reading) {
    *reading = {};
    PrepareDateSteps(reading);
    reading->twelveHour = Intl.iTime != 1;
    CopyText(&reading->timeSeparator, Intl.sTime);
    CopyText(&reading->decimalSeparator, Intl.sDecimal);
    CopyText(&reading->morningMarker, Intl.s1159);
    CopyText(&reading->eveningMarker, Intl.s2359);
    reading->formatChoice = Choices.formatChoice;
}

LineRead ReadLogLine(LogReading* reading, const char* line, std::size_t length, LoggedSession* session) {
    const char* end = line + length;
    if (end > line && end[-1] == '\r') --end;
    if (IsBlankLine(line, end)) return LineRead::Blank;

    const char* dateEnd = FindTab(line, end);
    if (!dateEnd) return LineRead::Unreadable;
    const char* timeStart = dateEnd + 1;
    const char* timeEnd = FindTab(timeStart, end);
    if (!timeEnd) return LineRead::Unreadable;
    const char* elapsedStart = timeEnd + 1;
    // A line cut after its elapsed text (a hand edit) has no comment.
    const char* elapsedEnd = FindTab(elapsedStart, end);
    if (!elapsedEnd) elapsedEnd = end;

    LoggedSession read{};
    if (Equals(line, dateEnd, reading->lastDate) && reading->lastDate.length > 0) {
        read.day = reading->lastDay;
    } else {
        if (!ReadDate(*reading, line, dateEnd, &read.day)) return LineRead::Unreadable;
        if (dateEnd - line <= static_cast<std::ptrdiff_t>(sizeof reading->lastDate.bytes)) {
            std::memcpy(reading->lastDate.bytes, line, static_cast<std::size_t>(dateEnd - line));
            reading->lastDate.length = static_cast<std::uint8_t>(dateEnd - line);
            reading->lastDay = read.day;
        }
    }
    if (!ReadTime(*reading, timeStart, timeEnd, &read.startMinute) || !ReadElapsed(*reading, elapsedStart, elapsedEnd, &read.seconds))
        return LineRead::Unreadable;
    read.comment = elapsedEnd < end ? elapsedEnd + 1 : end;
    read.commentLength = static_cast<std::size_t>(end - read.comment);
    *session = read;
    return LineRead::Session;
}
