// totals.cpp — the sessions summed by period or by comment, one entry per period however many
// lines.
#include "report/report.h"

#include <algorithm>

namespace {

constexpr const char* WEEKDAY_NAMES[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char* NO_COMMENT_LABEL = "(no comment)";

std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
    std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Each key sorts in time order: the first day of the period, or the month counted from year 0.
std::int64_t PeriodKey(Grouping grouping, DayNumber day) {
    switch (grouping) {
    case Grouping::Week: return static_cast<std::int64_t>(day) - WeekdayOfDay(day);
    case Grouping::Month: {
        const CivilDate date = DateOfDay(day);
        return static_cast<std::int64_t>(date.year) * 12 + date.month - 1;
    }
    case Grouping::Day:
    case Grouping::Comment: break;
    }
    return day;
}

char* PutText(char* p, const char* text) {
    while (*text) *p++ = *text++;
    return p;
}

// Into a buffer of at least 32 bytes: "2026-12-21 Mon", "2026-W52" or "2026-12". Years run from
// 0 to 9999, as four digits of a date picture hold them. A table of years of days makes one
// label a row, twice: made by hand, it costs nothing beside the reading.
void MakePeriodLabel(Grouping grouping, std::int64_t key, char* label) {
    char* p = label;
    switch (grouping) {
    case Grouping::Week: {
        const IsoWeek week = IsoWeekOfDay(static_cast<DayNumber>(key));
        p = PutText(PutDigits(p, week.year, 4), "-W");
        p = PutDigits(p, week.week, 2);
        break;
    }
    case Grouping::Month: {
        const std::int64_t year = FloorDivide(key, 12);
        p = PutText(PutDigits(p, static_cast<int>(year), 4), "-");
        p = PutDigits(p, static_cast<int>(key - year * 12 + 1), 2);
        break;
    }
    case Grouping::Day:
    case Grouping::Comment: {
        const DayNumber day = static_cast<DayNumber>(key);
        const CivilDate date = DateOfDay(day);
        p = PutText(PutDigits(p, date.year, 4), "-");
        p = PutText(PutDigits(p, date.month, 2), "-");
        p = PutText(PutDigits(p, date.day, 2), " ");
        p = PutText(p, WEEKDAY_NAMES[WeekdayOfDay(day)]);
        break;
    }
    }
    *p = '\0';
}

// A sum that would overflow stays at the limit: only a log of billions of hand-made lines
// gets there.
void Add(Total* total, std::int64_t seconds) {
    ++total->sessions;
    if (__builtin_add_overflow(total->seconds, seconds, &total->seconds))
        total->seconds = seconds < 0 ? INT64_MIN : INT64_MAX;
}

}  // namespace

char* PutDigits(char* p, std::uint64_t value, int digits) {
    char reversed[20];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (; digits > count; --digits) *p++ = '0';
    while (count > 0) *p++ = reversed[--count];
    return p;
}

void StartTotals(ReportTotals* totals, Grouping grouping) {
    totals->grouping = grouping;
    totals->periods.clear();
    totals->comments.clear();
    totals->all = {};
    totals->lastDay = 0;
    totals->lastPeriod = 0;
    totals->lastCommentText = nullptr;
    totals->lastComment = nullptr;
}

void AddSession(ReportTotals* totals, const LoggedSession& session) {
    Add(&totals->all, session.seconds);
    if (totals->grouping == Grouping::Comment) {
        const std::string_view comment(session.comment, session.commentLength);
        if (!totals->lastComment || *totals->lastCommentText != comment) {
            auto place = totals->comments.find(comment);
            if (place == totals->comments.end()) place = totals->comments.emplace(comment, Total{}).first;
            // Elements of an unordered_map stay where they are as it grows.
            totals->lastCommentText = &place->first;
            totals->lastComment = &place->second;
        }
        Add(totals->lastComment, session.seconds);
        return;
    }
    std::vector<PeriodTotal>& periods = totals->periods;
    if (totals->lastPeriod >= periods.size() || totals->lastDay != session.day) {
        const std::int64_t key = PeriodKey(totals->grouping, session.day);
        // A log grows at its end, so a new period is nearly always the latest.
        auto place = !periods.empty() && periods.back().key < key
                         ? periods.end()
                         : std::lower_bound(periods.begin(), periods.end(), key,
                                            [](const PeriodTotal& period, std::int64_t k) { return period.key < k; });
        if (place == periods.end() || place->key != key) place = periods.insert(place, PeriodTotal{key, Total{}});
        totals->lastPeriod = static_cast<std::size_t>(place - periods.begin());
        totals->lastDay = session.day;
    }
    Add(&periods[totals->lastPeriod].total, session.seconds);
}

void VisitReportRows(const ReportTotals& totals, const std::function<void(const ReportRow&)>& visit) {
    if (totals.grouping == Grouping::Comment) {
        std::vector<const std::pair<const std::string, Total>*> entries;
        entries.reserve(totals.comments.size());
        for (const auto& entry : totals.comments) entries.push_back(&entry);
        std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) {
            if (a->second.seconds != b->second.seconds) return a->second.seconds > b->second.seconds;
            return a->first < b->first;
        });
        for (const auto* entry : entries)
            visit(ReportRow{entry->first.empty() ? std::string_view(NO_COMMENT_LABEL) : std::string_view(entry->first),
                            entry->second});
        return;
    }
    char label[32];
    for (const PeriodTotal& period : totals.periods) {
        MakePeriodLabel(totals.grouping, period.key, label);
        visit(ReportRow{label, period.total});
    }
}
