// report.cpp — the whole report: the settings read through the profile, the log read in one
// pass, the rows printed.
#include "report/report.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/win.h"
#include "settings/settings.h"
#include "timing/timing.h"

namespace {

constexpr const char* REPORT_USAGE =
    "Usage: hourvex --report [OPTIONS] [LOGFILE...]\n"
    "Totals of the sessions in the LOGFILEs together (by default the Default Log File of the\n"
    "settings), read with the date, time and decimal settings that wrote them. A line that\n"
    "stands in several of the logs (a copied log) counts once.\n"
    "\n"
    "  --by day|week|month|comment  one row per day (the default), ISO week, month or comment\n"
    "  --from DATE, --to DATE       only sessions started on these days (YYYY-MM-DD, inclusive)\n"
    "  --today, --week, --month     only today, this week (Monday to Sunday), this month\n"
    "  --csv                        comma-separated values: period,sessions,seconds,hours\n"
    "  --settings FILE              read the LOGFILEs named after it with the settings in FILE\n"
    "                               (another machine's), up to the next --settings\n"
    "  --help                       show this text and exit\n"
    "\n"
    "Exit status: 0 when a session was read, 1 when none was, 2 for bad options or a log that\n"
    "cannot be read.\n";

// The log is read in blocks of this size, one after the other into one buffer: the memory
// of the pass is this, whatever the log's length. A line longer than a block is no line the
// program wrote.
constexpr UINT BLOCK_SIZE = 256 * 1024;

constexpr const char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

// What one pass over the log met.
struct LogPass {
    const char* logName;
    LogReading* reading;
    const ReportOptions* options;
    ReportTotals* totals;
    std::FILE* errors;
    LineCopies* copies;        // NULL when only one log is read
    std::int64_t lineNumber;
    std::int64_t sessions;     // read, in the days asked for or not
    std::int64_t unreadable;
};

void NoteUnreadable(LogPass* pass) {
    if (++pass->unreadable <= NAMED_UNREADABLE_LINES)
        std::fprintf(pass->errors, "%s:%lld: cannot read this line\n", pass->logName,
                     static_cast<long long>(pass->lineNumber));
}

void TakeLine(LogPass* pass, const char* line, std::size_t length) {
    ++pass->lineNumber;
    LoggedSession session;
    switch (ReadLogLine(pass->reading, line, length, &session)) {
    case LineRead::Session:
        ++pass->sessions;
        if (session.day < pass->options->from || session.day > pass->options->to) return;
        if (pass->copies && !CountLineOnce(pass->copies, std::string_view(line, length))) return;
        AddSession(pass->totals, session);
        return;
    case LineRead::Blank: return;
    case LineRead::Unreadable: NoteUnreadable(pass); return;
    }
}

// One pass over the file: each block is cut into lines where it holds them, and the piece of
// a line at its end moves to the front of the buffer for the next block to complete.
int ReadWholeLog(LogPass* pass) {
    OFSTRUCT info;
    const HFILE file = OpenFile(pass->logName, &info, OF_READ);
    if (file == HFILE_ERROR) {
        std::fprintf(pass->errors, "hourvex --report: cannot open the log file \"%s\": %s\n", pass->logName,
                     std::strerror(info.nErrCode));
        return 2;
    }
    const std::unique_ptr<char[]> block(new char[BLOCK_SIZE]);
    std::size_t kept = 0;
    bool firstBlock = true;
    bool overlong = false;   // within a line that did not fit into a block
    LONGLONG position = 0;   // of the next read
    for (;;) {
        // A hole (a sparse file, or NULs a crash left) holds no line break: as long as a
        // block, it makes the line it is in one too long to read, and it is skipped unread.
        const LONGLONG data = _llseek(file, position, FILE_DATA);
        if (data - position >= static_cast<LONGLONG>(BLOCK_SIZE)) {
            overlong = true;
            kept = 0;
            position = data;
        }
        _llseek(file, position, FILE_BEGIN);
        const int count = _lread(file, block.get() + kept, static_cast<UINT>(BLOCK_SIZE - kept));
        if (count < 0) {
            const int error = errno;
            _lclose(file);
            std::fprintf(pass->errors, "hourvex --report: cannot read the log file \"%s\": %s\n", pass->logName,
                         std::strerror(error));
            return 2;
        }
        position += count;
        const char* p = block.get();
        const char* end = p + kept + count;
        // An editor elsewhere may have put a byte order mark in front of the first line.
        if (firstBlock && end - p >= 3 && std::memcmp(p, BYTE_ORDER_MARK, 3) == 0) p += 3;
        firstBlock = false;
        while (const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
            if (overlong) {
                overlong = false;
                ++pass->lineNumber;
                NoteUnreadable(pass);
            } else {
                TakeLine(pass, p, static_cast<std::size_t>(lineEnd - p));
            }
            p = lineEnd + 1;
        }
        if (count == 0) {
            // The last line, when the file does not end with a line break.
            if (overlong) {
                ++pass->lineNumber;
                NoteUnreadable(pass);
            } else if (p < end) {
                TakeLine(pass, p, static_cast<std::size_t>(end - p));
            }
            break;
        }
        kept = static_cast<std::size_t>(end - p);
        if (kept == BLOCK_SIZE) {
            overlong = true;
            kept = 0;
        } else if (!overlong) {
            std::memmove(block.get(), p, kept);
        } else {
            kept = 0;
        }
    }
    _lclose(file);
    return 0;
}

bool Readable(const char* settingsFile, std::FILE* errors) {
    OFSTRUCT info;
    const HFILE file = OpenFile(settingsFile, &info, OF_READ);
    if (file == HFILE_ERROR) {
        std::fprintf(errors, "hourvex --report: cannot open the settings file \"%s\": %s\n", settingsFile,
                     std::strerror(info.nErrCode));
        return false;
    }
    _lclose(file);
    return true;
}

DayNumber Today() {
    const crt::time_t now = crt::time(nullptr);
    const std::tm* local = crt::localtime(&now);
    return DayOfDate(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
}

}  // namespace

int RunReport(int argc, char** argv, const ReportStreams& streams) {
    ReportOptions options;
    if (ParseReportOptions(argc, argv, Today(), &options, streams.errors) != 0) return 2;
    if (options.help) {
        std::fputs(REPORT_USAGE, streams.out);
        return 0;
    }
    std::vector<LogToRead> logs = options.logs;
    if (logs.empty()) {
        // A name too long to keep would be cut into another file's name: it is refused.
        if (!ReadDefaultLogSetting()) {
            std::fputs("hourvex --report: the Default Log File named in the settings is too long\n", streams.errors);
            return 2;
        }
        if (!*Configured.defaultLogName) {
            std::fputs("hourvex --report: no log file given, and the settings name no Default Log File\n",
                       streams.errors);
            return 2;
        }
        logs.push_back(LogToRead{Configured.defaultLogName, nullptr});
    }

    ReportTotals totals;
    StartTotals(&totals, options.grouping);
    // One log alone has no copies to look for, and is read at the cost it always was.
    LineCopies copies;
    StartLineCopies(&copies);
    const bool several = logs.size() > 1;
    std::int64_t sessions = 0;
    for (const LogToRead& log : logs) {
        // The profile reads a missing file as one without keys: a settings file misspelt would
        // read the log with this machine's forms.
        if (log.settingsFile && !Readable(log.settingsFile, streams.errors)) return 2;
        // The settings as the clock that wrote the log read them at its start, so each line is
        // read with the rules that wrote it.
        UseProfileFile(log.settingsFile);
        ReadIntlSettings();
        ReadFormatSetting();
        UseProfileFile(nullptr);
        LogReading reading;
        PrepareLogReading(&reading);
        if (several) StartLogOfCopies(&copies);
        LogPass pass{log.name, &reading, &options, &totals, streams.errors, several ? &copies : nullptr, 0, 0, 0};
        if (ReadWholeLog(&pass) != 0) return 2;
        if (pass.unreadable > NAMED_UNREADABLE_LINES)
            std::fprintf(streams.errors, "%s: %lld more lines cannot be read\n", log.name,
                         static_cast<long long>(pass.unreadable - NAMED_UNREADABLE_LINES));
        if (pass.sessions == 0)
            std::fprintf(streams.errors, "hourvex --report: no session could be read from \"%s\"\n", log.name);
        if (copies.skipped > 0)
            std::fprintf(streams.errors, "%s: %lld %s in an earlier log too and %s once\n", log.name,
                         static_cast<long long>(copies.skipped), copies.skipped == 1 ? "session stands" : "sessions stand",
                         copies.skipped == 1 ? "counts" : "count");
        sessions += pass.sessions;
    }

    if (options.csv) PrintReportCsv(streams.out, totals);
    else PrintReportTable(streams.out, totals, streams.terminal);
    return sessions == 0 ? 1 : 0;
}
