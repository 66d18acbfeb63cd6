// dialogs.h — the Options dialog, the log comment dialog and the About box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "platform/win.h"

// ---- optionsdialog.cpp ----------------------------------------------------------------------

// The dialog's copies of the four choices, taken over only after Save.
struct PendingChoices {
    std::int16_t pendingFormat;
    std::int16_t pendingAutosave;
    std::int16_t pendingInitial;
    std::int16_t pendingPrompt;
};
extern PendingChoices Pending;

BOOL OPTIONS(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ChangeOptions(HWND window);

// ---- commentdialog.cpp ----------------------------------------------------------------------

// The comment is a text a person types, counted in characters with four bytes a character in
// its buffer.
inline constexpr int COMMENT_CHARS = 79;
inline constexpr int COMMENT_SIZE = platform::BytesForCharacters(COMMENT_CHARS);
// The longest date, time or elapsed text the dialog shows whole (the callers' longest are
// tokens read back from an incremental log file), and room for three and their two TABs.
inline constexpr int COMMENT_VALUE_CHARS = 80;
inline constexpr int COMMENT_VALUE_SIZE = platform::BytesForCharacters(COMMENT_VALUE_CHARS);
inline constexpr int COMMENT_PARAMETER_SIZE = 3 * COMMENT_VALUE_SIZE + 2;

struct CommentDialogState {
    // The open log comment dialog, which the end of the session closes; NULL when none.
    HWND window;
    // The comment for the log line: set by Save, emptied by Cancel; empty at start.
    char comment[COMMENT_SIZE];
    // While the dialog is open: the earlier comments it offers as a person types.
    const std::vector<std::string>* earlierComments;
};
extern CommentDialogState CommentDialog;
// Pending and CommentDialog as at process start: the tests run the program many times in one
// process.
void ResetDialogRecords();

BOOL LOGCOMMENT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 1 after Save, 0 after Cancel, -1 when the dialog could not be made; sets the comment. The
// field offers those of `earlierComments` (newest first) that begin with what is typed.
int AskLogComment(HWND parent, const char* date, const char* time, const char* elapsed,
                  const std::vector<std::string>& earlierComments = {});
// Ends the open comment dialog as Save does, with what was typed so far; nothing when none
// is open.
void SaveOpenComment();
// The closing entry's comment starts empty: the line takes it also when no dialog is shown.
void EmptyComment();

// ---- aboutbox.cpp ---------------------------------------------------------------------------

BOOL ABOUT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ShowAboutBox(HWND window);
