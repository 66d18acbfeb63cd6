// logsetup.cpp — the log chosen and checked while the clock window is created, and the recovery
// of a session that ended abruptly. Every question is asked before the icon shows.
#include "logfiles/logfiles.h"

#include <cerrno>
#include <cstring>

#include "dialogs/dialogs.h"
#include "platform/utf8.h"
#include "program/program.h"
#include "settings/settings.h"
#include "suffix/suffix.h"
#include "timing/timing.h"

namespace {

// The comment dialog shows the tokens read back whole.
static_assert(INCREMENTAL_TOKEN_SIZE <= COMMENT_VALUE_SIZE);
// The recovery question with three tokens of the longest is the longest message.
constexpr int MESSAGE_SIZE = 3 * INCREMENTAL_TOKEN_SIZE + 256;

void ShowError(HWND window, const char* text) {
    MessageBox(window, text, nullptr, MB_ICONEXCLAMATION);
}

int AskYesNoCancel(HWND window, const char* text, const char* caption) {
    return MessageBox(window, text, caption, MB_ICONEXCLAMATION | MB_YESNOCANCEL);
}

void ChooseLogName() {
    if (Names.commandLineCount > 0) {
        // In memory only: it reaches the settings file if the user saves the Options.
        if (Configured.defaultLogName[0] == '\0') SetDefaultLogName(Names.logName);
    } else if (Configured.defaultLogName[0] != '\0') {
        platform::CopyUtf8(Names.logName, LOG_NAME_SIZE, Configured.defaultLogName);
    }
}

// -1: the program must end; 0: no log this run; 1: the log exists and can be written.
int CheckLogFile(HWND window, char* buffer, int size) {
    crt::stat_t info;
    if (crt::stat(Names.logName, &info) != 0) {
        wsnprintf(buffer, size, "Log file \"%s\" is missing. Create it ?", Names.logName);
        switch (AskYesNoCancel(window, buffer, nullptr)) {
        case IDYES: {
            // Made only if still missing: a log that another program (or another Hourvex)
            // made while the question was open keeps its lines, and is checked as any log.
            HFILE file = CreateNewFile(Names.logName, 0666);
            if (file != HFILE_ERROR) {
                _lclose(file);
                return 1;
            }
            if (errno == EEXIST && crt::stat(Names.logName, &info) == 0) break;
            wsnprintf(buffer, size, "Can't create log file \"%s\". Sorry!", Names.logName);
            ShowError(window, buffer);
            return -1;
        }
        case IDNO:
            return 0;
        default:
            return -1;
        }
    }
    if (!info.writable) {
        wsnprintf(buffer, size, "Log file \"%s\" is not writeable!", Names.logName);
        ShowError(window, buffer);
        return -1;
    }
    return 1;
}

// Offers the entry of the incremental log file, or of the file `name` written the same way:
// 0, or -1 when the program must end with the entry kept. An entry of the session that
// `newer` holds too (an earlier save of it) is deleted unasked.
int RecoverEntry(HWND window, char* buffer, int bufferSize, const char* name, const IncrementalEntry* newer);

const char* BaseName(const char* name) {
    if (const char* slash = std::strrchr(name, '\\')) return slash + 1;
    if (const char* slash = std::strrchr(name, '/')) return slash + 1;
    return name;
}

}  // namespace

int OpenLogAtStart(HWND window) {
    if (!ReadDefaultLogSetting()) ShowError(window, LOG_NAME_TOO_LONG_TEXT);
    ChooseLogName();
    if (Names.logName[0] == '\0') return 0;

    char buffer[MESSAGE_SIZE];
    if (!LogNameAcceptable(Names.logName)) {
        wsnprintf(buffer, sizeof buffer, SUFFIX_REFUSAL_FORMAT, Names.logName, PROGRAM_NAME);
        ShowError(window, buffer);
        return -1;
    }

    const int check = CheckLogFile(window, buffer, sizeof buffer);
    if (check <= 0) return check;
    SetLogInUse(true);

    if (RecoverIncrementalLog(window, buffer, sizeof buffer) == -1) {
        SetLogInUse(false);
        return -1;
    }
    ReserveEntryRoom();

    wsnprintf(buffer, sizeof buffer, "%s -- %s", PROGRAM_NAME, BaseName(Names.logName));
    SetWindowText(window, buffer);
    return 0;
}

int RecoverIncrementalLog(HWND window, char* buffer, int bufferSize) {
    MakeIncrementalName();
    // The incremental log file of a running Hourvex is no leftover of a crash: merging it
    // would log its time twice. The log is locked as the file it is (any name of it), its
    // incremental log file by its name (two logs may share one). A lock that cannot be made
    // protects nothing and stops nobody, but the user is told.
    const int logLock = LockFileForSession(Names.logName, TRUE);
    const int incrementalLock = LockFileForSession(Names.incrementalName);
    if (logLock == 0 || incrementalLock == 0) {
        wsnprintf(buffer, bufferSize, "The log file \"%s\" is in use by another Hourvex.", Names.logName);
        ShowError(window, buffer);
        return -1;
    }
    if (logLock < 0 || incrementalLock < 0)
        ShowError(window, "Hourvex can't make sure that no other Hourvex uses this log file.");
    // A session that ended with the desktop session on a full disk waits in the reserved
    // entry; an incremental log file that the end could not delete holds an older save of it.
    MakeReservedName();
    IncrementalEntry reserved;
    const bool held = ReservedEntryHeld() &&
                      ReadIncrementalLog(&reserved, Names.reservedName) == IncrementalRead::Found;
    if (RecoverEntry(window, buffer, bufferSize, nullptr, held ? &reserved : nullptr) == -1) return -1;
    if (ReservedEntryHeld() && RecoverEntry(window, buffer, bufferSize, Names.reservedName, nullptr) == -1)
        return -1;
    return 0;
}

namespace {

bool SameSession(const IncrementalEntry& a, const IncrementalEntry& b) {
    return std::strcmp(a.date, b.date) == 0 && std::strcmp(a.time, b.time) == 0;
}

int RecoverEntry(HWND window, char* buffer, int bufferSize, const char* name, const IncrementalEntry* newer) {
    IncrementalEntry entry;
    switch (ReadIncrementalLog(&entry, name)) {
    case IncrementalRead::Absent:
        return 0;
    case IncrementalRead::Corrupted:
        ShowError(window,
                  "A corrupted incremental log entry from a previous session was found. The session "
                  "apparently ended abruptly before the log entry could be saved. You may wish to edit "
                  "your log file to reflect the missing time.");
        DeleteIncrementalLog(name);
        return 0;
    case IncrementalRead::Found:
        break;
    }
    if (LogEndsWithEntry(entry)) {
        DeleteLoggedIncrementalLog(window, name);
        return 0;
    }
    if (newer && SameSession(entry, *newer)) {
        DeleteIncrementalLog(name);
        return 0;
    }

    wsnprintf(buffer, bufferSize,
              "An incremental log entry from a session starting on %s at %s was found. The session "
              "apparently ended abruptly before the log entry could be saved. It shows %s hours. "
              "Merge with current log file ?",
              entry.date, entry.time, entry.elapsed);
    switch (AskYesNoCancel(window, buffer, "Notice")) {
    case IDYES:
        EmptyComment();   // nothing of an entry merged before this one
        if (Choices.promptChoice == IDC_YES)
            AskLogComment(window, entry.date, entry.time, entry.elapsed,
                          ReadRecentComments(Names.logName, RECENT_COMMENT_LINES));
        // A line that could not be saved keeps its entry for the next start, and this run
        // ends, rather than let the new session's first autosave overwrite it.
        if (!AppendLogLine(window, entry.date, entry.time, entry.elapsed, CommentDialog.comment)) return -1;
        DeleteLoggedIncrementalLog(window, name);
        return 0;
    case IDNO:
        DeleteIncrementalLog(name);
        return 0;
    default:
        // Cancel chose neither to merge nor to drop the entry: it stays for the next start.
        return -1;
    }
}

}  // namespace
