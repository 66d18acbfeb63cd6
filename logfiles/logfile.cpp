// logfile.cpp — the log file and the incremental log file: the incremental log file named,
// rewritten atomically and read back, and the closing line appended to the log.
#include "logfiles/logfiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "dialogs/dialogs.h"
#include "platform/utf8.h"
#include "suffix/suffix.h"
#include "timing/timing.h"

namespace {

constexpr std::size_t TOKEN_BYTES = INCREMENTAL_TOKEN_SIZE - 1;
constexpr std::size_t COMMENT_BYTES = COMMENT_SIZE - 1;
// Three fields as long as a token read back from a hand-edited incremental log file, the
// longest comment, three TABs, CR LF and the NUL.
constexpr int LOG_LINE_SIZE = 3 * TOKEN_BYTES + COMMENT_BYTES + 3 + 2 + 1;
constexpr int MESSAGE_SIZE = LOG_NAME_SIZE + 64;
constexpr int TEMPORARY_NAME_SIZE = INCREMENTAL_NAME_SIZE + 1;
// The incremental log file is read only this far, 80 characters of four bytes at most; its
// one line is far shorter.
constexpr int INCREMENTAL_READ_CHARS = INCREMENTAL_TOKEN_CHARS;
constexpr int INCREMENTAL_READ_BYTES = platform::BytesForCharacters(INCREMENTAL_READ_CHARS) - 1;
// The program writes its fields separated by TABs, and a separator or marker may hold a
// blank; a line without TABs was written by hand, and there a blank separates too.
constexpr const char* FIELD_DELIMITERS = "\t\r\n";
constexpr const char* HAND_DELIMITERS = " \t\r\n";
// How far back from the log's end its last line is looked for: the longest line the program
// writes, and the line end before it.
constexpr int LAST_LINE_READ_BYTES = LOG_LINE_SIZE;
// The log's tail is read back in blocks of this size for its recent comments.
constexpr LONGLONG TAIL_BLOCK_BYTES = 64 * 1024;

// A field copied for the log line: cut to its capacity in characters, with TAB, CR and LF
// made blanks, since each would add a field or split the line.
void CopyField(char* field, std::size_t size, std::size_t characters, const char* text) {
    platform::CopyUtf8(field, size, text);
    platform::CutToCharacters(field, characters);
    for (char* c = field; *c; ++c)
        if (*c == '\t' || *c == '\r' || *c == '\n') *c = ' ';
}

void TemporaryName(char* name) {
    wsnprintf(name, TEMPORARY_NAME_SIZE, "%s~", Names.incrementalName);
}

// Copies the token that starts at text into token (it fits: no token is longer than the
// text read) and returns where the search for the next one goes on.
const char* TakeToken(const char* text, const char* delimiters, char* token) {
    text += std::strspn(text, delimiters);
    std::size_t length = std::strcspn(text, delimiters);
    platform::CopyUtf8(token, INCREMENTAL_TOKEN_SIZE, text, length);
    return text + length;
}

// The byte at position of the file; false when it cannot be read.
bool ReadByteAt(const char* name, LONGLONG position, char* byte) {
    OFSTRUCT info;
    HFILE file = OpenFile(name, &info, OF_READ);
    if (file == HFILE_ERROR) return false;
    const bool read = _llseek(file, position, FILE_BEGIN) == position && _lread(file, byte, 1) == 1;
    _lclose(file);
    return read;
}

void ReportLogNotSaved(HWND window) {
    char message[MESSAGE_SIZE];
    wsnprintf(message, sizeof message, "Can't open log file \"%s\" to save date and interval!", Names.logName);
    MessageBox(window, message, nullptr, MB_ICONEXCLAMATION);
}

}  // namespace

void MakeIncrementalName() {
    const char* name = Names.logName;
    int dot = SuffixDot(name);
    std::size_t keep = dot >= 0 ? static_cast<std::size_t>(dot) + 1 : std::strlen(name);
    const char* ending = dot >= 0 ? INCREMENTAL_SUFFIX : ".ILF";
    std::size_t endingLength = std::strlen(ending);
    // logName holds at most 143 bytes, so this cut never happens; it keeps the buffer safe
    // should a caller break that.
    keep = platform::Utf8PrefixLength(name, keep, INCREMENTAL_NAME_SIZE - 1 - endingLength);
    std::memmove(Names.incrementalName, name, keep);
    std::memcpy(Names.incrementalName + keep, ending, endingLength + 1);
}

int FormatIncrementalLine(char* line, int size, const char* date, const char* time, const char* elapsed) {
    return wsnprintf(line, size, "%s\t%s\t%s\r\n", date, time, elapsed);
}

int WriteIncrementalLog() {
    char date[SESSION_TEXT_SIZE], time[SESSION_TEXT_SIZE], elapsed[SESSION_TEXT_SIZE];
    FormatStartStamp(date, time, &Clock.startStamp);
    FormatElapsed(elapsed);
    char line[LOG_LINE_SIZE];
    int length = FormatIncrementalLine(line, sizeof line, date, time, elapsed);

    // Beside the file and renamed over it, so a crash or a full disk leaves either the old line
    // or the new one, never a part of one. The one fixed temporary name means a crash leaves
    // at most one stale temporary, which the next write replaces. Only the user reads it.
    char temporary[TEMPORARY_NAME_SIZE];
    TemporaryName(temporary);
    // A folder that cannot be flushed (1) only risks the rename itself in a crash, after which
    // the old line, still a valid entry, would be read.
    return ReplaceFileAtomically(Names.incrementalName, temporary, line, static_cast<UINT>(length), 0600) < 0 ? -1 : 0;
}

int AppendLogLine(HWND window, const char* date, const char* time, const char* elapsed,
                  const char* comment) {
    // Opened for appending only, which is all that an append-only log (chattr +a) allows; its
    // last byte is read through a handle of its own.
    OFSTRUCT info;
    HFILE file = OpenFile(Names.logName, &info, OF_APPEND);
    if (file == HFILE_ERROR) {
        ReportLogNotSaved(window);
        return 0;
    }
    LONGLONG end = _llseek(file, 0, FILE_END);
    char last = '\n';
    if (end < 0 || (end > 0 && !ReadByteAt(Names.logName, end - 1, &last))) {
        _lclose(file);
        ReportLogNotSaved(window);
        return 0;
    }

    char dateField[INCREMENTAL_TOKEN_SIZE], timeField[INCREMENTAL_TOKEN_SIZE];
    char elapsedField[INCREMENTAL_TOKEN_SIZE], commentField[COMMENT_SIZE];
    CopyField(dateField, sizeof dateField, INCREMENTAL_TOKEN_CHARS, date);
    CopyField(timeField, sizeof timeField, INCREMENTAL_TOKEN_CHARS, time);
    CopyField(elapsedField, sizeof elapsedField, INCREMENTAL_TOKEN_CHARS, elapsed);
    CopyField(commentField, sizeof commentField, COMMENT_CHARS, comment);
    // A last line without its line end (a hand edit) gets one first, so the new line never
    // glues onto it. Only the last byte is read; the log is never read as a whole.
    const char* lineEnd = last != '\n' ? "\r\n" : "";
    char line[LOG_LINE_SIZE + 2];
    int length = wsnprintf(line, sizeof line, "%s%s\t%s\t%s\t%s\r\n", lineEnd, dateField, timeField,
                           elapsedField, commentField);

    // A line that did not fully reach the disk is cut off again, so the log never keeps half
    // a line that the next session's line would be glued to.
    if (_lwrite(file, line, static_cast<UINT>(length)) != length || _lcommit(file) != 0) {
        _lchsize(file, end);
        _lclose(file);
        ReportLogNotSaved(window);
        return 0;
    }
    _lclose(file);
    return 1;
}

IncrementalRead ReadIncrementalLog(IncrementalEntry* entry, const char* name) {
    OFSTRUCT info;
    HFILE file = OpenFile(name ? name : Names.incrementalName, &info, OF_READ);
    if (file == HFILE_ERROR) return IncrementalRead::Absent;
    char text[INCREMENTAL_READ_BYTES + 1];
    int count = _lread(file, text, INCREMENTAL_READ_BYTES);
    _lclose(file);
    if (count < 0) return IncrementalRead::Corrupted;
    const char* firstNul = static_cast<const char*>(std::memchr(text, '\0', static_cast<std::size_t>(count)));
    text[platform::Utf8WholeLength(text, static_cast<std::size_t>(count))] = '\0';
    platform::CutToCharacters(text, INCREMENTAL_READ_CHARS);

    const std::size_t lineLength = std::strcspn(text, "\r\n");
    const bool tabbed = std::count(text, text + lineLength, '\t') >= 2;
    const char* delimiters = tabbed ? FIELD_DELIMITERS : HAND_DELIMITERS;
    char* tokens[] = {entry->date, entry->time, entry->elapsed};
    const char* rest = text;
    for (char* token : tokens) {
        rest = TakeToken(rest, delimiters, token);
        // Bytes that are no text (a control character, a NUL, no UTF-8) are no entry that any
        // session wrote, under any settings: they never become a log line.
        if (token[0] == '\0' || !platform::IsPlainText(token, std::strlen(token))) return IncrementalRead::Corrupted;
    }
    // A NUL in the file ended the third text early: it held more than was read.
    if (firstNul && firstNul <= rest) return IncrementalRead::Corrupted;
    // An elapsed text ends in a digit: blanks after it, before the line's end, are padding.
    for (std::size_t length = std::strlen(entry->elapsed); length > 0 && entry->elapsed[length - 1] == ' ';)
        entry->elapsed[--length] = '\0';
    if (!std::strpbrk(entry->elapsed, "0123456789")) return IncrementalRead::Corrupted;
    return IncrementalRead::Found;
}

bool LogEndsWithEntry(const IncrementalEntry& entry) {
    OFSTRUCT info;
    HFILE file = OpenFile(Names.logName, &info, OF_READ);
    if (file == HFILE_ERROR) return false;
    // The last line only, read backwards from the end: a log line is far shorter than this,
    // and the log is never read as a whole.
    char tail[LAST_LINE_READ_BYTES + 1];
    LONGLONG end = _llseek(file, 0, FILE_END);
    LONGLONG start = end > LAST_LINE_READ_BYTES ? end - LAST_LINE_READ_BYTES : 0;
    int count = end > 0 && _llseek(file, start, FILE_BEGIN) == start ? _lread(file, tail, static_cast<UINT>(end - start)) : 0;
    _lclose(file);
    if (count <= 0) return false;
    std::size_t length = static_cast<std::size_t>(count);
    while (length > 0 && (tail[length - 1] == '\n' || tail[length - 1] == '\r')) --length;
    tail[length] = '\0';
    // By its bytes, not as a text: NULs before the last line (a crash can leave a run of
    // them in a file) would end a text there.
    const char* line = tail;
    for (const char* c = tail + length; c > tail; --c)
        if (c[-1] == '\n') {
            line = c;
            break;
        }
    const char* const lineEnd = tail + length;
    // Date, time and elapsed text, each up to its TAB.
    const char* fields[] = {entry.date, entry.time, entry.elapsed};
    for (const char* field : fields) {
        const std::size_t size = std::strlen(field);
        if (static_cast<std::size_t>(lineEnd - line) <= size || std::memcmp(line, field, size) != 0 || line[size] != '\t')
            return false;
        line += size + 1;
    }
    return true;
}

namespace {

// The comment of a log line (its CR dropped): everything after its third TAB; empty for a
// line with fewer.
std::string_view CommentOf(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (int field = 0; field < 3; ++field) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return {};
        line.remove_prefix(tab + 1);
    }
    return line;
}

}  // namespace

std::vector<std::string> ReadRecentComments(const char* logName, int lines) {
    std::vector<std::string> comments;
    OFSTRUCT info;
    HFILE file = lines > 0 && logName && *logName ? OpenFile(logName, &info, OF_READ) : HFILE_ERROR;
    if (file == HFILE_ERROR) return comments;
    // Blocks from the end, until the line end before the earliest line wanted is in. That
    // many lines of the program's are never longer than this; a longer stretch is no log's.
    const LONGLONG mostBytes = static_cast<LONGLONG>(lines) * LOG_LINE_SIZE;
    const LONGLONG end = _llseek(file, 0, FILE_END);
    LONGLONG from = end < 0 ? 0 : end;
    std::string tail;
    long long lineEnds = 0;
    while (from > 0 && lineEnds <= lines && end - from < mostBytes) {
        const LONGLONG size = std::min({TAIL_BLOCK_BYTES, from, mostBytes - (end - from)});
        std::string block(static_cast<std::size_t>(size), '\0');
        if (_llseek(file, from - size, FILE_BEGIN) != from - size ||
            _lread(file, block.data(), static_cast<UINT>(size)) != static_cast<int>(size))
            break;
        from -= size;
        lineEnds += std::count(block.begin(), block.end(), '\n');
        tail.insert(0, block);
    }
    _lclose(file);

    std::unordered_set<std::string> offered;
    std::string_view rest(tail);
    // The first piece is part of a line the blocks began inside, unless they reach the start.
    const std::size_t firstLineEnd = rest.find('\n');
    if (from > 0) rest.remove_prefix(firstLineEnd == std::string_view::npos ? rest.size() : firstLineEnd + 1);
    if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
    for (int taken = 0; taken < lines && !rest.empty(); ++taken) {
        const std::size_t lineEnd = rest.rfind('\n');
        const std::string_view comment = CommentOf(rest.substr(lineEnd == std::string_view::npos ? 0 : lineEnd + 1));
        rest = rest.substr(0, lineEnd == std::string_view::npos ? 0 : lineEnd);
        // NULs a crash left in the file end no text of the list.
        if (comment.find_first_not_of(' ') == std::string_view::npos || comment.find('\0') != std::string_view::npos)
            continue;
        std::string text(comment.substr(0, platform::Utf8CharactersLength(comment.data(), comment.size(), COMMENT_CHARS)));
        if (offered.insert(text).second) comments.push_back(std::move(text));
    }
    return comments;
}

void DeleteIncrementalLog(const char* name) {
    // The reserved entry is written in place: it has no temporary.
    if (name) {
        crt::remove(name);
        return;
    }
    crt::remove(Names.incrementalName);
    // A temporary left by a crash during a write would otherwise outlive the session.
    char temporary[TEMPORARY_NAME_SIZE];
    TemporaryName(temporary);
    crt::remove(temporary);
}

void DeleteLoggedIncrementalLog(HWND window, const char* name) {
    DeleteIncrementalLog(name);
    if (!name) name = Names.incrementalName;
    // A folder that has turned read-only keeps the file: untold, the next start would offer
    // to merge, as if lost, time that is in the log already.
    crt::stat_t left;
    if (crt::stat(name, &left) != 0) return;
    char text[RESERVED_NAME_SIZE + 128];
    wsnprintf(text, sizeof text,
              "The session is logged, but Intermediate Lock File \"%s\" can't be deleted. Don't merge it "
              "at the next start.",
              name);
    MessageBox(window, text, nullptr, MB_ICONEXCLAMATION);
}
