// today.cpp — the seconds a log holds of one day, read back from its end.
#include "report/report.h"

#include <algorithm>
#include <string>

#include "platform/win.h"

namespace {

constexpr LONGLONG BLOCK_BYTES = 64 * 1024;
constexpr std::int64_t DAY_SECONDS = 24 * 60 * 60;

}  // namespace

std::int64_t SecondsLoggedOnDay(const char* logName, DayNumber day) {
    OFSTRUCT info;
    const HFILE file = logName && *logName ? OpenFile(logName, &info, OF_READ) : HFILE_ERROR;
    if (file == HFILE_ERROR) return 0;
    LogReading reading;
    PrepareLogReading(&reading);
    const LONGLONG end = _llseek(file, 0, FILE_END);
    LONGLONG from = end < 0 ? 0 : end;
    std::string tail;   // the bytes from `from` to the first line end read, not yet taken apart
    std::int64_t seconds = 0;
    bool earlierDay = false;
    // Lines are appended as sessions end, so the log's end holds the latest days: going back,
    // the first line of a day before yesterday ends the reading. A hand edit that put an old
    // line last would end it early; the bound keeps a log of no dates in order from being read
    // whole.
    while (from > 0 && !earlierDay && end - from < TODAY_READ_BYTES) {
        const LONGLONG size = std::min(BLOCK_BYTES, from);
        std::string block(static_cast<std::size_t>(size), '\0');
        if (_llseek(file, from - size, FILE_BEGIN) != from - size ||
            _lread(file, block.data(), static_cast<UINT>(size)) != static_cast<int>(size))
            break;
        from -= size;
        tail.insert(0, block);
        // Every whole line in: those after the first line end (what comes before it may be
        // the end of a line whose start is still to read), or all of them at the file's start.
        std::size_t stop = from == 0 ? 0 : tail.find('\n');
        if (stop == std::string::npos) continue;
        if (from > 0) ++stop;
        std::size_t lineEnd = tail.size();
        while (lineEnd > stop && !earlierDay) {
            std::size_t lineStart = lineEnd;
            while (lineStart > stop && tail[lineStart - 1] != '\n') --lineStart;
            std::size_t length = lineEnd - lineStart;
            LoggedSession session;
            if (ReadLogLine(&reading, tail.data() + lineStart, length, &session) == LineRead::Session) {
                if (session.day == day) {
                    seconds += session.seconds;
                } else if (session.day == day - 1) {
                    const std::int64_t pastMidnight = session.startMinute * 60LL + session.seconds - DAY_SECONDS;
                    seconds += std::max<std::int64_t>(pastMidnight, 0);
                } else if (session.day < day - 1) {
                    earlierDay = true;
                }
            }
            lineEnd = lineStart > stop ? lineStart - 1 : stop;
        }
        tail.resize(stop);
    }
    _lclose(file);
    return std::max<std::int64_t>(seconds, 0);
}
