// logfiles.h — the log file (one line per session, appended) and the incremental log file
// (the running session, rewritten atomically), and the choice of the log at start.
#pragma once

#include <string>
#include <vector>

#include "platform/utf8.h"
#include "platform/win.h"

// ---- names.cpp: the log's names -------------------------------------------------------------

// File names are counted in bytes, as the file system counts them (LOG_NAME_SIZE of the
// layer, which the entry point holds the command line to).
inline constexpr int INCREMENTAL_NAME_SIZE = LOG_NAME_SIZE + 4;

struct LogNames {
    char logName[LOG_NAME_SIZE];
    char incrementalName[INCREMENTAL_NAME_SIZE];
    int commandLineCount;    // bytes of the command line copied into logName at start-up
};
extern LogNames Names;
// As at process start: the tests run the program many times in one process.
void ResetLogNames();

// Start-up's copy of its command line into logName: the whole text, not split at blanks and
// not unquoted, since a name may hold blanks.
void TakeCommandLine(const char* commandLine);

// ---- logfile.cpp: the two files -------------------------------------------------------------

// incrementalName = logName with its suffix replaced by (or extended with) ILF.
void MakeIncrementalName();
// Replaces the incremental log file with the current session's line; 0 or -1 (the old file
// then stays as it was).
int WriteIncrementalLog();
// Appends one line to the log; on failure shows the message and the line is not saved.
// Returns 1 when the line is on the disk, 0 when not.
int AppendLogLine(HWND window, const char* date, const char* time, const char* elapsed,
                  const char* comment);

enum class IncrementalRead { Absent, Corrupted, Found };
// The most characters of each text read back (a token of the 80 characters read).
inline constexpr int INCREMENTAL_TOKEN_CHARS = 80;
inline constexpr int INCREMENTAL_TOKEN_SIZE = platform::BytesForCharacters(INCREMENTAL_TOKEN_CHARS);
struct IncrementalEntry {
    char date[INCREMENTAL_TOKEN_SIZE];
    char time[INCREMENTAL_TOKEN_SIZE];
    char elapsed[INCREMENTAL_TOKEN_SIZE];
};
IncrementalRead ReadIncrementalLog(IncrementalEntry* entry);
// True when the log's last line has the entry's date, time and elapsed text: the entry is
// logged already (a crash came between the append and the delete).
bool LogEndsWithEntry(const IncrementalEntry& entry);
// The comments of the log's last `lines` lines, newest first, each text once, cut to
// COMMENT_CHARS; a line without a comment, or one that is no log line, gives none. The log
// is read back from its end, never as a whole; a log that cannot be read gives none.
std::vector<std::string> ReadRecentComments(const char* logName, int lines);
// How far back the comment dialog's earlier comments reach.
inline constexpr int RECENT_COMMENT_LINES = 1000;
void DeleteIncrementalLog();
// Deletes the incremental log file of a session that is in the log; tells when the file
// stays (a read-only folder), so that nobody merges it again.
void DeleteLoggedIncrementalLog(HWND window);

// ---- logsetup.cpp: the log chosen and checked at start, with crash recovery -----------------

// 0: carry on (with or without a log); -1: the program must end.
int OpenLogAtStart(HWND window);
// 0, or -1 when the user cancelled, a merged line could not be saved, or another running
// Hourvex uses the log (its incremental log file is then left alone).
int RecoverIncrementalLog(HWND window, char* buffer, int bufferSize);
