// The clock and log commands of the system menu.
#include "window/window.h"

#include "logfiles/logfiles.h"
#include "timing/timing.h"

namespace {

void ShowRunningMarks(bool running) {
    CheckMenuItem(Program.systemMenu, IDM_START, running ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(Program.systemMenu, IDM_STOP, running ? MF_UNCHECKED : MF_CHECKED);
}

// A session whose line could not be saved goes on: the same start and every second counted,
// logged at the next close or restart.
void ResumeSession(HWND window) {
    Clock.running = static_cast<std::int16_t>(StartClock(window));
    if (Clock.running) ShowRunningMarks(true);
    InvalidateRect(window, nullptr, TRUE);
}

void BeginNewSession(HWND window) {
    RestartClock(window);
    if (!Clock.running) return;   // the timer warning has been shown; marks and face stay
    ShowRunningMarks(true);
    InvalidateRect(window, nullptr, TRUE);
}

}  // namespace

void StartCommand(HWND window) {
    if (Clock.running) return;
    // The marks show started even if the timer is then refused, as the warning explains.
    ShowRunningMarks(true);
    InvalidateRect(window, nullptr, TRUE);
    Clock.running = static_cast<std::int16_t>(StartClock(window));
}

void StopCommand(HWND window) {
    if (!Clock.running) return;
    StopClock(window);
    ShowRunningMarks(false);
    // The only save when autosave is Never.
    if (Clock.logInUse && !Clock.incrementalBroken) {
        SaveIncrementalLog(window);
        NoteAutosave(crt::time(nullptr));
    }
    InvalidateRect(window, nullptr, TRUE);
}

void CloseOrRestartCommand(HWND window, WPARAM command) {
    if (Program.writingEntry) return;
    Program.writingEntry = true;
    StopClock(window);   // the entry includes every second up to now
    const bool askComment = command == IDM_LOGCLOSE || command == IDM_LOGRESTART;
    const bool saved = Clock.logInUse ? WriteSessionLog(window, askComment) != 0 : true;
    if (command == IDM_LOGCLOSE || command == SC_CLOSE) {
        DestroyWindow(window);
        return;
    }
    if (saved) {
        BeginNewSession(window);
    } else {
        ResumeSession(window);
    }
    Program.writingEntry = false;
}

void EditLogCommand(HWND window) {
    if (!Clock.logInUse) return;
    HCURSOR kept = BeginWaitCursor();
    // The log name travels apart from the editor's words, so no character in it can become
    // an argument or a command of its own.
    const UINT result = WinExec(Names.editorName, Names.logName, SW_SHOWNORMAL);
    EndWaitCursor(kept);
    if (result <= 32) {
        MessageBox(window, "Exec of editor failed. Check editor program name and PATH.", nullptr,
                   MB_ICONEXCLAMATION);
    }
}
