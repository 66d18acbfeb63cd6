// table.cpp — the report's rows printed as a table, or as comma-separated values.
#include "report/report.h"

#include <algorithm>
#include <cstring>

#include "platform/utf8.h"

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

// Appends the digits of value, at least `digits` of them.
void AppendNumber(std::string& text, std::uint64_t value, int digits = 1) {
    char digitsText[24];
    text.append(digitsText, PutDigits(digitsText, value, digits));
}

// The texts of one row's numbers, made into one buffer that every row reuses.
struct RowTexts {
    std::string sessions, clock, hours;
};

// Both texts are rounded to the nearest unit, so a total of whole minutes (hh:mm sessions)
// or of hundredths (hh.hh sessions) shows exactly; a total that rounds to zero has no sign.
void MakeRowTexts(const Total& total, RowTexts* texts) {
    texts->sessions.clear();
    texts->clock.clear();
    texts->hours.clear();
    AppendNumber(texts->sessions, static_cast<std::uint64_t>(total.sessions));
    const std::uint64_t size = Size(total.seconds);
    const std::uint64_t minutes = (size + 30) / 60;
    if (total.seconds < 0 && minutes) texts->clock += '-';
    AppendNumber(texts->clock, minutes / 60);
    texts->clock += ':';
    AppendNumber(texts->clock, minutes % 60, 2);
    const std::uint64_t hundredths = size / 36 + (size % 36 >= 18 ? 1 : 0);
    if (total.seconds < 0 && hundredths) texts->hours += '-';
    AppendNumber(texts->hours, hundredths / 100);
    texts->hours += '.';
    AppendNumber(texts->hours, hundredths % 100, 2);
}

// Characters, not bytes, so that a label in any language lines up.
std::size_t Width(std::string_view text) { return platform::Utf8CharacterCount(text.data(), text.size()); }

void AppendPadded(std::string& line, std::string_view text, std::size_t width, bool right) {
    const std::size_t padding = width > Width(text) ? width - Width(text) : 0;
    if (right) line.append(padding, ' ');
    // A comment is shown as it is, except that a control character (a hand-edited TAB, or an
    // escape that would drive the terminal) shows as '?'.
    for (char c : text) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    if (!right) line.append(padding, ' ');
}

void AppendBar(std::string& line, std::int64_t seconds, std::int64_t longest) {
    if (seconds <= 0 || longest <= 0) return;
    int eighths = static_cast<int>(static_cast<double>(seconds) / static_cast<double>(longest) * BAR_CELLS * 8 + 0.5);
    // Any time at all shows.
    eighths = std::clamp(eighths, 1, BAR_CELLS * 8);
    line += "  ";
    for (int i = 0; i < eighths / 8; ++i) line += FULL_BLOCK;
    line += PART_BLOCKS[eighths % 8];
}

// A field as RFC 4180 has it: in double quotes, its own doubled, when it holds a comma, a
// quote or a line break.
void AppendCsvField(std::string& line, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        line += text;
        return;
    }
    line += '"';
    for (char c : text) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

}  // namespace

// Rows are made twice, once to measure the columns and once to print them, so that nothing
// of a row is kept: a table of years of days costs no memory of its own.
void PrintReportTable(std::FILE* out, const ReportTotals& totals, bool bars) {
    const char* heading = GroupingHeading(totals.grouping);
    std::size_t widths[4] = {std::strlen(heading), std::strlen("sessions"), std::strlen("hh:mm"), std::strlen("hours")};
    std::int64_t longest = 0;
    RowTexts texts;
    auto measure = [&](std::string_view label, const Total& total) {
        MakeRowTexts(total, &texts);
        widths[0] = std::max(widths[0], Width(label));
        widths[1] = std::max(widths[1], texts.sessions.size());
        widths[2] = std::max(widths[2], texts.clock.size());
        widths[3] = std::max(widths[3], texts.hours.size());
    };
    VisitReportRows(totals, [&](const ReportRow& row) {
        measure(row.label, row.total);
        longest = std::max(longest, row.total.seconds);
    });
    measure(TOTAL_LABEL, totals.all);

    std::string line;
    auto put = [&](std::string_view label, std::string_view sessions, std::string_view clock,
                   std::string_view hours) {
        line.clear();
        AppendPadded(line, label, widths[0], false);
        line += "  ";
        AppendPadded(line, sessions, widths[1], true);
        line += "  ";
        AppendPadded(line, clock, widths[2], true);
        line += "  ";
        AppendPadded(line, hours, widths[3], true);
    };
    auto end = [&] {
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    };
    put(heading, "sessions", "hh:mm", "hours");
    end();
    VisitReportRows(totals, [&](const ReportRow& row) {
        MakeRowTexts(row.total, &texts);
        put(row.label, texts.sessions, texts.clock, texts.hours);
        if (bars) AppendBar(line, row.total.seconds, longest);
        end();
    });
    MakeRowTexts(totals.all, &texts);
    put(TOTAL_LABEL, texts.sessions, texts.clock, texts.hours);
    end();
}

void PrintReportCsv(std::FILE* out, const ReportTotals& totals) {
    std::fputs("period,sessions,seconds,hours\n", out);
    std::string line;
    RowTexts texts;
    auto put = [&](std::string_view label, const Total& total) {
        MakeRowTexts(total, &texts);
        line.clear();
        AppendCsvField(line, label);
        line += ',';
        line += texts.sessions;
        line += ',';
        if (total.seconds < 0) line += '-';
        AppendNumber(line, Size(total.seconds));
        line += ',';
        line += texts.hours;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    };
    VisitReportRows(totals, [&](const ReportRow& row) { put(row.label, row.total); });
    put(TOTAL_LABEL, totals.all);
}
