// table.cpp — the report's rows printed as a table, or as comma-separated values.
#include "report/report.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* TOTAL_LABEL = "total";
// The longest bar, in character cells; each cell is drawn in eighths.
constexpr int BAR_CELLS = 30;
// U+2588 FULL BLOCK, then the left seven eighths down to the left one eighth.
constexpr const char* FULL_BLOCK = "\xE2\x96\x88";
constexpr const char* PART_BLOCKS[8] = {"",
                                        "\xE2\x96\x8F",
                                        "\xE2\x96\x8E",
                                        "\xE2\x96\x8D",
                                        "\xE2\x96\x8C",
                                        "\xE2\x96\x8B",
                                        "\xE2\x96\x8A",
                                        "\xE2\x96\x89"};

const char* GroupingHeading(Grouping grouping) {
    switch (grouping) {
    case Grouping::Day: return "day";
    case Grouping::Week: return "week";
    case Grouping::Month: return "month";
    case Grouping::Comment: return "comment";
    }
    return "period";
}

std::uint64_t Size(std::int64_t seconds) {
    return seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
}

// Both texts are rounded to the nearest unit, so a total of whole minutes (hh:mm sessions)
// or of hundredths (hh.hh sessions) shows exactly; a total that rounds to zero has no sign.
std::string ClockText(std::int64_t seconds) {
    const std::uint64_t minutes = (Size(seconds) + 30) / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu:%02llu", seconds < 0 && minutes ? "-" : "",
                  static_cast<unsigned long long>(minutes / 60), static_cast<unsigned long long>(minutes % 60));
    return text;
}

std::string HoursText(std::int64_t seconds) {
    const std::uint64_t hundredths = (Size(seconds) / 36) + (Size(seconds) % 36 >= 18 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%s%llu.%02llu", seconds < 0 && hundredths ? "-" : "",
                  static_cast<unsigned long long>(hundredths / 100), static_cast<unsigned long long>(hundredths % 100));
    return text;
}

// Characters, not bytes, so that a label in any language lines up.
std::size_t Width(const std::string& text) {
    std::size_t width = 0;
    for (unsigned char c : text) width += (c & 0xC0) != 0x80;
    return width;
}

// A comment is shown as it is, except that a control character (a hand-edited TAB, or an
// escape that would drive the terminal) shows as '?'.
std::string Shown(const std::string& label) {
    std::string shown = label;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

void PutPadded(std::FILE* out, const std::string& text, std::size_t width, bool right) {
    const std::size_t padding = width > Width(text) ? width - Width(text) : 0;
    if (right) std::fprintf(out, "%*s", static_cast<int>(padding), "");
    std::fputs(text.c_str(), out);
    if (!right) std::fprintf(out, "%*s", static_cast<int>(padding), "");
}

std::string Bar(std::int64_t seconds, std::int64_t longest) {
    if (seconds <= 0 || longest <= 0) return "";
    int eighths = static_cast<int>(static_cast<double>(seconds) / static_cast<double>(longest) * BAR_CELLS * 8 + 0.5);
    // Any time at all shows.
    eighths = std::clamp(eighths, 1, BAR_CELLS * 8);
    std::string bar;
    for (int i = 0; i < eighths / 8; ++i) bar += FULL_BLOCK;
    bar += PART_BLOCKS[eighths % 8];
    return bar;
}

// A field as RFC 4180 has it: in double quotes, its own doubled, when it holds a comma, a
// quote or a line break.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

// Rows are made twice, once to measure the columns and once to print them, so that nothing
// of a row is kept: a table of years of days costs no memory of its own.
void PrintReportTable(std::FILE* out, const ReportTotals& totals, bool bars) {
    std::size_t widths[4] = {std::strlen(GroupingHeading(totals.grouping)), std::strlen("sessions"),
                             std::strlen("hh:mm"), std::strlen("hours")};
    std::int64_t longest = 0;
    auto measure = [&](std::string_view label, const Total& total) {
        widths[0] = std::max(widths[0], Width(std::string(label)));
        widths[1] = std::max(widths[1], std::to_string(total.sessions).size());
        widths[2] = std::max(widths[2], ClockText(total.seconds).size());
        widths[3] = std::max(widths[3], HoursText(total.seconds).size());
    };
    VisitReportRows(totals, [&](const ReportRow& row) {
        measure(row.label, row.total);
        longest = std::max(longest, row.total.seconds);
    });
    measure(TOTAL_LABEL, totals.all);

    auto put = [&](const std::string& label, const std::string& sessions, const std::string& clock,
                   const std::string& hours, const std::string& bar) {
        PutPadded(out, label, widths[0], false);
        std::fputs("  ", out);
        PutPadded(out, sessions, widths[1], true);
        std::fputs("  ", out);
        PutPadded(out, clock, widths[2], true);
        std::fputs("  ", out);
        PutPadded(out, hours, widths[3], true);
        if (!bar.empty()) std::fprintf(out, "  %s", bar.c_str());
        std::fputc('\n', out);
    };
    put(GroupingHeading(totals.grouping), "sessions", "hh:mm", "hours", "");
    VisitReportRows(totals, [&](const ReportRow& row) {
        put(Shown(std::string(row.label)), std::to_string(row.total.sessions), ClockText(row.total.seconds),
            HoursText(row.total.seconds), bars ? Bar(row.total.seconds, longest) : "");
    });
    put(TOTAL_LABEL, std::to_string(totals.all.sessions), ClockText(totals.all.seconds),
        HoursText(totals.all.seconds), "");
}

void PrintReportCsv(std::FILE* out, const ReportTotals& totals) {
    std::fputs("period,sessions,seconds,hours\n", out);
    auto put = [out](const std::string& label, const Total& total) {
        std::fprintf(out, "%s,%lld,%lld,%s\n", CsvField(label).c_str(), static_cast<long long>(total.sessions),
                     static_cast<long long>(total.seconds), HoursText(total.seconds).c_str());
    };
    VisitReportRows(totals, [&](const ReportRow& row) { put(std::string(row.label), row.total); });
    put(TOTAL_LABEL, totals.all);
}
