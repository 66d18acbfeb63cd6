// texts.cpp — the international settings, and the date, time and elapsed texts made with them.
#include "timing/timing.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/utf8.h"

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

// ---- the locale's defaults ----

// The defaults every [intl] key had before locales gave them: what the C locale keeps.
IntlSettings FixedDefaults() {
    IntlSettings d{};
    std::strcpy(d.sDate, "/");
    std::strcpy(d.sTime, ":");
    std::strcpy(d.s1159, "AM");
    std::strcpy(d.s2359, "PM");
    std::strcpy(d.sDecimal, ".");
    return d;
}

bool IsCLocale(const char* name) {
    return name[0] == '\0' || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
           std::strncmp(name, "C.", 2) == 0;
}

// The code point of a text of exactly one character, or -1.
long OnlyCharacter(const std::string& text) { return platform::Utf8OnlyCodePoint(text.data(), text.size()); }

// Between the fields of a date or a time some languages put words (時, 시, "kl."); only a
// single mark of punctuation is a separator that a settings file could hold.
bool IsSeparator(const std::string& text) {
    long code = OnlyCharacter(text);
    if (code < 0) return false;
    if (code < 0x80) return code >= 0x20 && code < 0x7F && !std::isalnum(static_cast<int>(code));
    return (code >= 0xA0 && code <= 0xBF) || (code >= 0x2000 && code <= 0x206F);
}

// One conversion or one run of literal text of a strftime picture.
struct PictureItem {
    char conversion;    // 0 for literal text
    std::string text;
};

// The items of a picture, with the conversions that stand for others spelled out (%D, %F,
// %T, %R, and %r for the locale's 12-hour picture). Flags, widths and the E and O modifiers
// are skipped: only which field comes where matters here.
void AddPictureItems(std::vector<PictureItem>& items, const char* picture, const char* twelveHour, int depth) {
    for (const char* c = picture; *c;) {
        if (*c != '%') {
            if (items.empty() || items.back().conversion != 0) items.push_back({0, ""});
            items.back().text += *c++;
            continue;
        }
        ++c;
        while (*c && std::strchr("-_0^#", *c)) ++c;
        while (*c >= '0' && *c <= '9') ++c;
        if (*c == 'E' || *c == 'O') ++c;
        if (!*c) break;
        char conversion = *c++;
        const char* spelled = nullptr;
        switch (conversion) {
        case 'D': spelled = "%m/%d/%y"; break;
        case 'F': spelled = "%Y-%m-%d"; break;
        case 'T': spelled = "%H:%M:%S"; break;
        case 'R': spelled = "%H:%M"; break;
        case 'r': spelled = depth == 0 ? twelveHour : ""; break;
        case '%': spelled = nullptr; break;
        default: break;
        }
        if (spelled) {
            AddPictureItems(items, spelled, twelveHour, depth + 1);
        } else if (conversion == '%') {
            if (items.empty() || items.back().conversion != 0) items.push_back({0, ""});
            items.back().text += '%';
        } else {
            items.push_back({conversion, ""});
        }
    }
}

std::vector<PictureItem> PictureItems(const char* picture, const char* twelveHour) {
    std::vector<PictureItem> items;
    AddPictureItems(items, picture, twelveHour, 0);
    return items;
}

// The literal text between the conversions at first and last, or nothing when another
// conversion stands between them.
std::optional<std::string> TextBetween(const std::vector<PictureItem>& items, std::size_t first, std::size_t last) {
    std::string text;
    for (std::size_t i = first + 1; i < last; ++i) {
        if (items[i].conversion != 0) return std::nullopt;
        text += items[i].text;
    }
    return text;
}

enum class DateField { None, Day, Month, Year };

DateField DateFieldOf(char conversion) {
    switch (conversion) {
    case 'd': case 'e': return DateField::Day;
    case 'm': case 'b': case 'B': case 'h': return DateField::Month;
    case 'y': case 'Y': case 'G': case 'g': return DateField::Year;
    default: return DateField::None;
    }
}

void TakeDateOrder(const LocaleFacts& facts, IntlSettings& d) {
    std::vector<PictureItem> items = PictureItems(facts.datePicture, facts.twelveHourPicture);
    std::vector<std::size_t> at;
    std::vector<DateField> order;
    for (std::size_t i = 0; i < items.size(); ++i) {
        DateField field = DateFieldOf(items[i].conversion);
        if (field == DateField::None || std::find(order.begin(), order.end(), field) != order.end()) continue;
        order.push_back(field);
        at.push_back(i);
    }
    if (order.size() != 3) return;
    if (order[0] == DateField::Day && order[1] == DateField::Month) d.iDate = 1;
    else if (order[0] == DateField::Year && order[1] == DateField::Month) d.iDate = 2;
    else if (order[0] == DateField::Month && order[1] == DateField::Day) d.iDate = 0;
    else return;
    std::optional<std::string> first = TextBetween(items, at[0], at[1]);
    std::optional<std::string> second = TextBetween(items, at[1], at[2]);
    if (first && second && *first == *second && IsSeparator(*first)) platform::CopyUtf8(d.sDate, sizeof d.sDate, first->c_str());
}

void TakeClock(const LocaleFacts& facts, IntlSettings& d) {
    std::vector<PictureItem> items = PictureItems(facts.timePicture, facts.twelveHourPicture);
    for (std::size_t i = 0; i < items.size(); ++i) {
        char c = items[i].conversion;
        if (c != 'H' && c != 'k' && c != 'I' && c != 'l') continue;
        d.iTime = (c == 'H' || c == 'k') ? 1 : 0;
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            if (items[j].conversion != 'M') continue;
            std::optional<std::string> gap = TextBetween(items, i, j);
            if (gap && IsSeparator(*gap)) platform::CopyUtf8(d.sTime, sizeof d.sTime, gap->c_str());
            break;
        }
        return;
    }
}

// A locale of the 24-hour clock often has no markers; the 12-hour clock the settings file
// may still ask for then keeps AM and PM rather than make 09:00 and 21:00 alike.
void TakeMarkers(const LocaleFacts& facts, IntlSettings& d) {
    if (facts.am[0] == '\0' || facts.pm[0] == '\0') return;
    platform::CopyUtf8(d.s1159, sizeof d.s1159, facts.am);
    platform::CutToCharacters(d.s1159, MARKER_CHARS);
    platform::CopyUtf8(d.s2359, sizeof d.s2359, facts.pm);
    platform::CutToCharacters(d.s2359, MARKER_CHARS);
}

// ---- reading ----

// A text key, cut to its capacity in characters (never inside one).
void ReadIntlText(const char* key, const char* defaultValue, char* buffer, int size, int characters) {
    GetProfileString(INTL_SECTION, key, defaultValue, buffer, size);
    // A control character or bytes that are no UTF-8 would put into the log and the
    // incremental log file what no crash recovery takes for an entry: as if absent.
    if (!platform::IsPlainText(buffer, std::strlen(buffer)))
        platform::CopyUtf8(buffer, static_cast<std::size_t>(size), defaultValue);
    platform::CutToCharacters(buffer, static_cast<std::size_t>(characters));
}

// A picture is taken only when every date it can make fits the date text, and when it holds
// no TAB, CR or LF, which would break the log line's fields, nor any other control character
// or bytes that are no UTF-8 (see ReadIntlText); otherwise it is as if absent.
void ReadShortDate() {
    Intl.sShortDate[0] = '\0';
    char picture[2 * SESSION_TEXT_SIZE];
    GetProfileString(INTL_SECTION, "sShortDate", "", picture, sizeof picture);
    if (picture[0] == '\0' || !platform::IsPlainText(picture, std::strlen(picture))) return;
    // The widest date: two-digit days and months, a four-digit year.
    std::tm widest{};
    widest.tm_year = 2000 - 1900;
    widest.tm_mon = 11;
    widest.tm_mday = 28;
    char date[2 * SESSION_TEXT_SIZE];
    if (FormatDatePicture(date, SESSION_TEXT_SIZE, picture, &widest) < 0) return;
    platform::CopyUtf8(Intl.sShortDate, sizeof Intl.sShortDate, picture);
}

}  // namespace

void ReadLocaleFacts(LocaleFacts* facts) {
    GetLocaleText(LOCALE_TIME_NAME, facts->name, sizeof facts->name);
    GetLocaleText(LOCALE_DATE_PICTURE, facts->datePicture, sizeof facts->datePicture);
    GetLocaleText(LOCALE_TIME_PICTURE, facts->timePicture, sizeof facts->timePicture);
    GetLocaleText(LOCALE_12HOUR_PICTURE, facts->twelveHourPicture, sizeof facts->twelveHourPicture);
    GetLocaleText(LOCALE_AM, facts->am, sizeof facts->am);
    GetLocaleText(LOCALE_PM, facts->pm, sizeof facts->pm);
    GetLocaleText(LOCALE_DECIMAL, facts->decimal, sizeof facts->decimal);
}

IntlSettings IntlDefaultsOf(const LocaleFacts& facts) {
    IntlSettings d = FixedDefaults();
    // The C locale's own pictures are of the 24-hour clock; it keeps the fixed defaults the
    // program had before locales, so a machine without a chosen locale logs as before.
    if (!IsCLocale(facts.name)) {
        TakeDateOrder(facts, d);
        TakeClock(facts, d);
        TakeMarkers(facts, d);
    }
    if (OnlyCharacter(facts.decimal) >= 0) platform::CopyUtf8(d.sDecimal, sizeof d.sDecimal, facts.decimal);
    return d;
}

void ReadIntlSettings() {
    LocaleFacts facts;
    ReadLocaleFacts(&facts);
    const IntlSettings d = IntlDefaultsOf(facts);
    Intl.iDate = Narrow16(GetProfileInt(INTL_SECTION, "iDate", d.iDate));
    Intl.iTime = Narrow16(GetProfileInt(INTL_SECTION, "iTime", d.iTime));
    ReadIntlText("sDate", d.sDate, Intl.sDate, sizeof Intl.sDate, SEPARATOR_CHARS);
    ReadIntlText("sTime", d.sTime, Intl.sTime, sizeof Intl.sTime, SEPARATOR_CHARS);
    ReadIntlText("s1159", d.s1159, Intl.s1159, sizeof Intl.s1159, MARKER_CHARS);
    ReadIntlText("s2359", d.s2359, Intl.s2359, sizeof Intl.s2359, MARKER_CHARS);
    ReadIntlText("sDecimal", d.sDecimal, Intl.sDecimal, sizeof Intl.sDecimal, SEPARATOR_CHARS);
    ReadShortDate();
}

void WalkDatePicture(const char* picture, const std::function<void(const DatePictureRun&)>& take) {
    for (const char* c = picture; *c;) {
        std::size_t run = 1;
        while (c[run] == *c) ++run;
        DatePictureRun part{DatePart::Text, 0, c, run};
        if (*c == 'd' && run <= 2) part.part = DatePart::Day, part.digits = static_cast<int>(run);
        else if (*c == 'M' && run <= 2) part.part = DatePart::Month, part.digits = static_cast<int>(run);
        else if (*c == 'y' && run == 2) part.part = DatePart::ShortYear, part.digits = 2;
        else if (*c == 'y' && run == 4) part.part = DatePart::LongYear, part.digits = 4;
        // Any other letter, and a run of d, M or y of another length, stands for itself.
        take(part);
        c += run;
    }
}

int FormatDatePicture(char* date, int size, const char* picture, const std::tm* stamp) {
    std::string text;
    WalkDatePicture(picture, [&](const DatePictureRun& run) {
        int value = 0;
        switch (run.part) {
        case DatePart::Text: text.append(run.text, run.length); return;
        case DatePart::Day: value = stamp->tm_mday; break;
        case DatePart::Month: value = stamp->tm_mon + 1; break;
        case DatePart::ShortYear: value = TwoDigitYear(stamp->tm_year); break;
        case DatePart::LongYear: value = stamp->tm_year + 1900; break;
        }
        char number[16];
        std::snprintf(number, sizeof number, "%0*d", run.digits, value);
        text += number;
    });
    platform::CopyUtf8(date, static_cast<std::size_t>(size), text.c_str(), text.size());
    return static_cast<int>(text.size()) < size ? static_cast<int>(text.size()) : -1;
}

void FormatStartStamp(char* date, char* time, const std::tm* stamp) {
    if (Intl.sShortDate[0] != '\0') {
        FormatDatePicture(date, SESSION_TEXT_SIZE, Intl.sShortDate, stamp);
    } else {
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
    }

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
    const ElapsedParts parts = BreakElapsed(seconds);
    const long hours = static_cast<long>(parts.hours);
    if (Choices.formatChoice == IDC_HHMM) {
        wsnprintf(text, SESSION_TEXT_SIZE, "%s%02ld%s%02ld", sign, hours, Intl.sTime, static_cast<long>(parts.minutes));
    } else if (Choices.formatChoice == IDC_HHHH) {
        wsnprintf(text, SESSION_TEXT_SIZE, "%s%02ld%s%02ld", sign, hours, Intl.sDecimal,
                  static_cast<long>(parts.hundredths));
    } else {
        wsnprintf(text, SESSION_TEXT_SIZE, "%s%02ld%s%1ld", sign, hours, Intl.sDecimal,
                  static_cast<long>(parts.hundredths / 10));
    }
}

ElapsedParts BreakElapsed(std::int64_t seconds) {
    return ElapsedParts{seconds / 3600, (seconds / 60) % 60, (seconds / 36) % 100};
}
