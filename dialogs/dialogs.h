// dialogs.h — the Options dialog, the log comment dialog and the About box.
#pragma once

#include <cstdint>

#include "logfiles/logfiles.h"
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

// Room for the three longest texts the callers pass (tokens read back from an incremental
// log file) and their two blanks.
inline constexpr int COMMENT_PARAMETER_SIZE = 3 * INCREMENTAL_TOKEN_SIZE + 2;

// The open log comment dialog, which the end of the session closes; NULL when none.
struct CommentDialogState {
    HWND window;
};
extern CommentDialogState CommentDialog;

BOOL LOGCOMMENT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 1 after Save, 0 after Cancel, -1 when the dialog could not be made; sets Names.comment.
int AskLogComment(HWND parent, const char* date, const char* time, const char* elapsed);
// Ends the open comment dialog as Save does, with what was typed so far; nothing when none
// is open.
void SaveOpenComment();

// ---- aboutbox.cpp ---------------------------------------------------------------------------

BOOL ABOUT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void ShowAboutBox(HWND window);
