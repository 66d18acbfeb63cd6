// commentdialog.cpp — the log comment dialog: shows a session's date, time and interval and
// takes a one-line comment for its log line.
#include "dialogs/dialogs.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "program/program.h"
#include "resources/ids.h"

CommentDialogState CommentDialog;

void ResetDialogRecords() {
    Pending = {};
    CommentDialog = {};
}

namespace {

// The same tasks come back day after day: earlier comments are offered as a person types, as
// many as a glance takes in.
constexpr int SHOWN_COMMENTS = 10;

void OfferEarlierComments(HWND dialog) {
    if (!CommentDialog.earlierComments) return;
    std::vector<LPCSTR> texts;
    texts.reserve(CommentDialog.earlierComments->size());
    for (const std::string& comment : *CommentDialog.earlierComments) texts.push_back(comment.c_str());
    SetDlgItemCompletions(dialog, IDC_COMMENT, texts.data(), static_cast<int>(texts.size()), SHOWN_COMMENTS);
}

// The three values travel as one text of TAB-separated pieces, since a marker or a separator
// may hold a blank (" AM"). A text without two TABs is split at blanks, so runs of blanks give
// no empty pieces.
void ShowSessionValues(HWND dialog, const char* parameter) {
    char copy[COMMENT_PARAMETER_SIZE];
    platform::CopyUtf8(copy, sizeof copy, parameter);
    const char* first = std::strchr(copy, '\t');
    const char* separators = first && std::strchr(first + 1, '\t') ? "\t" : " ";
    char* rest = nullptr;
    const int fields[] = {IDC_DATE, IDC_TIME, IDC_INTERVAL};
    char* piece = strtok_r(copy, separators, &rest);
    for (int field : fields) {
        if (piece == nullptr) break;
        SetDlgItemText(dialog, field, piece);
        piece = strtok_r(nullptr, separators, &rest);
    }
}

void SaveComment(HWND dialog) {
    if (GetDlgItemText(dialog, IDC_COMMENT, CommentDialog.comment, COMMENT_SIZE) == 0) CommentDialog.comment[0] = '\0';
    platform::CutToCharacters(CommentDialog.comment, COMMENT_CHARS);
    EndDialog(dialog, 1);
}

void CancelComment(HWND dialog) {
    CommentDialog.comment[0] = '\0';
    EndDialog(dialog, 0);
}

}  // namespace

BOOL LOGCOMMENT(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        CommentDialog.window = dialog;
        ShowSessionValues(dialog, reinterpret_cast<const char*>(lParam));
        // The field takes no more than the log line keeps, so what is seen is what is logged.
        SendDlgItemMessage(dialog, IDC_COMMENT, EM_LIMITTEXT, COMMENT_CHARS, 0);
        OfferEarlierComments(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
            SaveComment(dialog);
            return TRUE;
        case IDCANCEL:
            CancelComment(dialog);
            return TRUE;
        default:
            return TRUE;   // notifications of the edit control
        }
    default:
        return FALSE;
    }
}

int AskLogComment(HWND parent, const char* date, const char* time, const char* elapsed,
                  const std::vector<std::string>& earlierComments) {
    FARPROC procedure = MakeProcInstance(LOGCOMMENT, Instance.handle);
    char parameter[COMMENT_PARAMETER_SIZE];
    wsnprintf(parameter, sizeof parameter, "%s\t%s\t%s", date, time, elapsed);
    CommentDialog.earlierComments = &earlierComments;
    const int result = DialogBoxParam(Instance.handle, "LOGCMMNT", parent, procedure,
                                      reinterpret_cast<LPARAM>(parameter));
    CommentDialog.window = nullptr;
    CommentDialog.earlierComments = nullptr;
    FreeProcInstance(procedure);
    return result;
}

void SaveOpenComment() {
    if (CommentDialog.window) SendMessage(CommentDialog.window, WM_COMMAND, IDOK, 0);
}

void EmptyComment() { CommentDialog.comment[0] = '\0'; }
