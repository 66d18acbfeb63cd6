// options.cpp — the command line of the report: the period, the grouping and the output asked
// for.
#include "report/report.h"

#include <climits>
#include <cstring>

namespace {

constexpr const char* TRY_HELP = "Try 'hourvex --report --help'.\n";

// Returns 2 every time, so a caller can print the reason and leave in one statement. A null
// argument drops the space before it as well.
int Refuse(std::FILE* errors, const char* what, const char* argument) {
    std::fprintf(errors, "hourvex --report: %s%s%s\n%s", what, argument ? " " : "", argument ? argument : "", TRY_HELP);
    return 2;
}

// The word must match exactly, case included; otherwise the grouping is left untouched.
bool ReadGrouping(const char* word, Grouping* grouping) {
    static constexpr struct {
        const char* word;
        Grouping grouping;
    } words[] = {{"day", Grouping::Day}, {"week", Grouping::Week}, {"month", Grouping::Month},
                 {"comment", Grouping::Comment}};
    for (const auto& entry : words)
        if (std::strcmp(word, entry.word) == 0) {
            *grouping = entry.grouping;
            return true;
        }
    return false;
}

// YYYY-MM-DD, a real day.
bool ReadIsoDate(const char* text, DayNumber* day) {
    // The length is tested first, so the fixed positions read below all lie inside the text.
    if (std::strlen(text) != 10 || text[4] != '-' || text[7] != '-') return false;
    int value[3] = {0, 0, 0};
    // "2024-02-29" is read from positions 0, 5 and 8 as 2024, 2 and 29.
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int field = 0; field < 3; ++field)
        for (int i = 0; i < lengths[field]; ++i) {
            const char c = text[starts[field] + i];
            if (c < '0' || c > '9') return false;
            value[field] = value[field] * 10 + (c - '0');
        }
    // The day is checked against the real length of its month, so 2023-02-29 is refused. The
    // result is written only after this check.
    if (value[1] < 1 || value[1] > 12 || value[2] < 1 || value[2] > DaysInMonth(value[0], value[1])) return false;
    *day = DayOfDate(value[0], value[1], value[2]);
    return true;
}

// The value of an option given as "--name VALUE" or "--name=VALUE"; NULL when it is not that
// option. A missing VALUE is named and makes *missing true.
const char* OptionValue(const char* name, int argc, char** argv, int* index, bool* missing) {
    const char* argument = argv[*index];
    const std::size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0) return nullptr;
    // "--by=week" gives "week", while "--by=" gives an empty string, not null; the caller has to
    // refuse it.
    if (argument[length] == '=') return argument + length + 1;
    // A longer word that only begins with the name is another option: "--tomorrow" is not "--to".
    if (argument[length] != '\0') return nullptr;
    // Returning null lets the caller's chain of tests run on to its branch for a missing value.
    if (*index + 1 >= argc) {
        *missing = true;
        return nullptr;
    }
    // Moves the caller's index on, so the value is not read again as an option or a log.
    return argv[++*index];
}

}  // namespace

int ParseReportOptions(int argc, char** argv, DayNumber today, ReportOptions* options, std::FILE* errors) {
    *options = ReportOptions{};
    // Without a period option, both ends stay open and no day is excluded.
    options->from = INT_MIN;
    options->to = INT_MAX;
    bool optionsEnded = false;
    const char* settingsFile = nullptr;
    bool settingsUsed = true;   // by a log named after the last --settings
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        // A lone "-" and, after "--", arguments that begin with a dash are taken as log names.
        if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
            // Each log takes the settings file named last before it, or null if none was; a later
            // --settings does not change it.
            options->logs.push_back(LogToRead{argument, settingsFile});
            settingsUsed = true;
            continue;
        }
        bool missing = false;
        if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            // Only sets the flag: the rest is still parsed, and a later mistake is still refused.
            options->help = true;
        } else if (std::strcmp(argument, "--csv") == 0) {
            options->csv = true;
        } else if (std::strcmp(argument, "--today") == 0) {
            // The presets set both ends and a later period option replaces what it sets, so
            // "--week --to DATE" keeps the week's Monday as its start.
            options->from = options->to = today;
        } else if (std::strcmp(argument, "--week") == 0) {
            // WeekdayOfDay counts Monday as 0, so on a Thursday the week runs from today - 3 to
            // today + 3.
            options->from = today - WeekdayOfDay(today);
            options->to = options->from + 6;
        } else if (std::strcmp(argument, "--month") == 0) {
            const CivilDate date = DateOfDay(today);
            options->from = DayOfDate(date.year, date.month, 1);
            // Both ends belong to the period, hence the - 1: a 30-day month starting on day 100
            // ends on day 129.
            options->to = options->from + DaysInMonth(date.year, date.month) - 1;
        } else if (const char* word = OptionValue("--by", argc, argv, &i, &missing)) {
            if (!ReadGrouping(word, &options->grouping))
                return Refuse(errors, "--by takes day, week, month or comment, not", word);
        } else if (const char* date = OptionValue("--from", argc, argv, &i, &missing)) {
            if (!ReadIsoDate(date, &options->from)) return Refuse(errors, "--from takes a date as YYYY-MM-DD, not", date);
        } else if (const char* date = OptionValue("--to", argc, argv, &i, &missing)) {
            if (!ReadIsoDate(date, &options->to)) return Refuse(errors, "--to takes a date as YYYY-MM-DD, not", date);
        } else if (const char* file = OptionValue("--settings", argc, argv, &i, &missing)) {
            // Needed for "--settings=", whose value is empty; the readers of the other options
            // refuse an empty value themselves.
            if (!*file) return Refuse(errors, "--settings takes the name of a settings file", nullptr);
            settingsFile = file;
            settingsUsed = false;
        } else if (missing) {
            // Must stay behind the OptionValue tests, which set the flag, and ahead of the unknown
            // option case, which would hide the real reason.
            return Refuse(errors, "a value is missing after", argument);
        } else {
            return Refuse(errors, "unknown option", argument);
        }
    }
    // Options may stand anywhere else, so a --settings with no log after it would silently
    // read nothing with the settings asked for.
    if (!settingsUsed)
        return Refuse(errors, "no log file follows --settings", settingsFile);
    // Tested after the loop because --from and --to may come in either order. Equal ends are a
    // period of one day.
    if (options->from > options->to) return Refuse(errors, "the first day comes after the last", nullptr);
    return 0;
}
