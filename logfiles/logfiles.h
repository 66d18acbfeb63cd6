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
// The reserved entry's name is a path in the user's state folder, whose length the log's
// name does not bound.
inline constexpr int RESERVED_NAME_SIZE = 1024;

struct LogNames {
    char logName[LOG_NAME_SIZE];
    char incrementalName[INCREMENTAL_NAME_SIZE];
    char reservedName[RESERVED_NAME_SIZE];   // empty while the log has no reserved entry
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
// The incremental log file's one line, of the three texts; returns its length.
int FormatIncrementalLine(char* line, int size, const char* date, const char* time, const char* elapsed);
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
// Reads the incremental log file, or the file `name` written the same way.
IncrementalRead ReadIncrementalLog(IncrementalEntry* entry, const char* name = nullptr);
// True when the log's last line has the entry's date, time and elapsed text: the entry is
// logged already (a crash came between the append and the delete).
bool LogEndsWithEntry(const IncrementalEntry& entry);
// The comments of the log's last `lines` lines, newest first, each text once, cut to
// COMMENT_CHARS; a line without a comment, or one that is no log line, gives none. The log
// is read back from its end, never as a whole; a log that cannot be read gives none.
std::vector<std::string> ReadRecentComments(const char* logName, int lines);
// How far back the comment dialog's earlier comments reach.
inline constexpr int RECENT_COMMENT_LINES = 1000;
// Each deletes the incremental log file, or the file `name` that holds an entry as it does.
void DeleteIncrementalLog(const char* name = nullptr);
// Deletes the incremental log file of a session that is in the log; tells when the file
// stays (a read-only folder), so that nobody merges it again.
void DeleteLoggedIncrementalLog(HWND window, const char* name = nullptr);

// ---- reserved.cpp: the reserved entry ------------------------------------------------------

// The last place a session goes to: a file of the log's own in the user's state folder,
// whose room is taken at start, so that an end of the desktop session (which cannot wait for
// space to be freed) can save the entry when neither the log nor the incremental log file
// can be written, on a disk that is often the same and full. It holds the incremental log
// file's line followed by zero bytes, or only zero bytes while it holds no entry; the next
// start offers it as any incremental log file.

// reservedName for logName (the log must exist); empty when no state folder can be had.
void MakeReservedName();
// True when the reserved entry holds a session's entry.
bool ReservedEntryHeld();
// Takes the reserved entry's room, unless it holds an entry (that waits to be offered).
void ReserveEntryRoom();
// Writes the entry of the three texts into the room taken; 0, or -1 when there is none.
int WriteReservedEntry(const char* date, const char* time, const char* elapsed);
// At the end of the run: the file goes unless it holds an entry.
void ReleaseReservedEntry();

// ---- logsetup.cpp: the log chosen and checked at start, with crash recovery -----------------

// 0: carry on (with or without a log); -1: the program must end.
int OpenLogAtStart(HWND window);
// 0, or -1 when the user cancelled, a merged line could not be saved, or another running
// Hourvex uses the log (its incremental log file is then left alone).
int RecoverIncrementalLog(HWND window, char* buffer, int bufferSize);
