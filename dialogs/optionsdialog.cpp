// optionsdialog.cpp — the Options dialog: the four choices and the two texts, taken over and
// written to the settings file only when the dialog ends with Save.
#include "dialogs/dialogs.h"

#include <cstring>
#include <string_view>

#include "platform/utf8.h"
#include "program/program.h"
#include "resources/ids.h"
#include "settings/settings.h"
#include "suffix/suffix.h"
#include "timing/timing.h"

PendingChoices Pending;

namespace {

// Room for the longest name the field gives and the program's name, so the message is
// always formatted whole.
constexpr int REFUSAL_SIZE =
    sizeof SUFFIX_REFUSAL_FORMAT - 4 + (LOG_NAME_SIZE - 1) + static_cast<int>(std::string_view(PROGRAM_NAME).size());
static_assert(REFUSAL_SIZE == 247 + 1);

void FillOptions(HWND dialog) {
    Pending.pendingInitial = Choices.initialChoice;
    CheckRadioButton(dialog, FIRST_INITIAL, LAST_INITIAL, Pending.pendingInitial);
    Pending.pendingAutosave = Choices.autosaveChoice;
    CheckRadioButton(dialog, FIRST_AUTOSAVE, LAST_AUTOSAVE, Pending.pendingAutosave);
    Pending.pendingFormat = Choices.formatChoice;
    CheckRadioButton(dialog, FIRST_FORMAT, LAST_FORMAT, Pending.pendingFormat);
    Pending.pendingPrompt = Choices.promptChoice;
    CheckRadioButton(dialog, FIRST_PROMPT, LAST_PROMPT, Pending.pendingPrompt);
    SetDlgItemText(dialog, IDC_DFLTFILE, Configured.defaultLogName);
    SetDlgItemText(dialog, IDC_EDITOR, Configured.editorName);
    // The editor field takes what Save keeps. The log file name field takes a pasted name
    // whole: cut, it would be the name of another file, so Save refuses one too long instead.
    SendDlgItemMessage(dialog, IDC_EDITOR, EM_LIMITTEXT, EDITOR_CHARS, 0);
}

// The editor text is taken at once, even when the log file name is then refused: it stays in
// use for the run though a Cancel keeps it out of the settings file.
void SaveOptions(HWND dialog) {
    char editor[EDITOR_SIZE];
    if (GetDlgItemText(dialog, IDC_EDITOR, editor, sizeof editor) == 0) editor[0] = '\0';
    SetEditorName(editor);
    // Room for more than the longest name kept, so a longer one is seen as too long even where
    // the field's text is cut at a character's start.
    char name[platform::BytesForCharacters(LOG_NAME_SIZE - 1)];
    if (GetDlgItemText(dialog, IDC_DFLTFILE, name, sizeof name) == 0) name[0] = '\0';
    if (std::strlen(name) > LOG_NAME_SIZE - 1) {
        MessageBox(dialog, LOG_NAME_TOO_LONG_TEXT, nullptr, MB_ICONEXCLAMATION);
        return;
    }
    if (LogNameAcceptable(name)) {
        SetDefaultLogName(name);
        EndDialog(dialog, 1);
        return;
    }
    char message[REFUSAL_SIZE];
    wsnprintf(message, sizeof message, SUFFIX_REFUSAL_FORMAT, name, PROGRAM_NAME);
    MessageBox(dialog, message, nullptr, MB_ICONEXCLAMATION);
}

// A radio button of one of the four groups moves its group's mark; any other control (the
// edit controls' notifications) changes nothing.
void MarkChoice(HWND dialog, WPARAM id) {
    struct Group {
        std::int16_t first, last;
        std::int16_t* pending;
    };
    const Group groups[] = {
        {FIRST_FORMAT, LAST_FORMAT, &Pending.pendingFormat},
        {FIRST_AUTOSAVE, LAST_AUTOSAVE, &Pending.pendingAutosave},
        {FIRST_INITIAL, LAST_INITIAL, &Pending.pendingInitial},
        {FIRST_PROMPT, LAST_PROMPT, &Pending.pendingPrompt},
    };
    for (const Group& group : groups) {
        if (id < static_cast<WPARAM>(group.first) || id > static_cast<WPARAM>(group.last)) continue;
        *group.pending = static_cast<std::int16_t>(id);
        CheckRadioButton(dialog, group.first, group.last, static_cast<int>(id));
        return;
    }
}

// A new period needs a new timer; the stop first counts the seconds since the last tick.
bool ApplyFormat(HWND window) {
    TakeChoice(Pending.pendingFormat);
    if (Clock.running == 1) {
        StopClock(window);
        RunClock(window);
    }
    const bool saved = WriteFormatSetting();
    InvalidateRect(window, nullptr, TRUE);
    return saved;
}

// The live choices have changed all the same; only the next start would lose them.
void ReportOptionsNotSaved(HWND window) {
    char path[LOG_NAME_SIZE * 4];
    GetProfileFileName(path, sizeof path);
    char message[sizeof path + 64];
    wsnprintf(message, sizeof message, "Can't save the options to \"%s\".", path);
    MessageBox(window, message, nullptr, MB_ICONEXCLAMATION);
}

}  // namespace

BOOL OPTIONS(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_INITDIALOG:
        FillOptions(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
            SaveOptions(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            MarkChoice(dialog, wParam);
            return TRUE;
        }
    default:
        return FALSE;
    }
}

void ChangeOptions(HWND window) {
    FARPROC procedure = MakeProcInstance(OPTIONS, Instance.handle);
    const int result = DialogBox(Instance.handle, "Options", window, procedure);
    FreeProcInstance(procedure);
    if (result != 1) return;

    // The keys are written in this order, each right after its choice is taken over.
    HCURSOR kept = BeginWaitCursor();
    bool saved = true;
    TakeChoice(Pending.pendingInitial);
    saved = WriteInitialStateSetting() && saved;
    TakeChoice(Pending.pendingAutosave);
    saved = WriteAutosaveSetting() && saved;
    if (Choices.formatChoice != Pending.pendingFormat) saved = ApplyFormat(window) && saved;
    TakeChoice(Pending.pendingPrompt);
    saved = WritePromptSetting() && saved;
    saved = WriteDefaultLogSetting() && saved;
    saved = WriteEditorSetting() && saved;
    EndWaitCursor(kept);
    if (!saved) ReportOptionsNotSaved(window);
}
