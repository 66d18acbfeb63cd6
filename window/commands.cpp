// commands.cpp — the clock and log commands of the system menu.
#include "window/window.h"

#include "logfiles/logfiles.h"
#include "settings/settings.h"
#include "timing/timing.h"

namespace {

void ShowRunningMarks(bool running) {
    CheckMenuItem(Program.systemMenu, IDM_START, running ? MF_CHECKED : MF_UNCHECKED);
    CheckMenuItem(Program.systemMenu, IDM_STOP, running ? MF_UNCHECKED : MF_CHECKED);
}

// A session whose line could not be saved goes on: the same start and every second counted,
// also those while its entry was written.
void ResumeSession(HWND window, const ClockMoment& closedAt) {
    if (RunClock(window)) {
        CountFrom(closedAt);
        ShowRunningMarks(true);
    }
    InvalidateRect(window, nullptr, TRUE);
}

// Neither the line nor the incremental log file could be written: the session goes on as it
// was before the command, every second kept, until the user has freed some space.
void KeepSessionNotSaved(HWND window, const ClockMoment& closedAt, bool wasRunning) {
    if (wasRunning) ResumeSession(window, closedAt);
    char text[LOG_NAME_SIZE + 96];
    wsnprintf(text, sizeof text,
              "Can't save the session: the disk holding %s is full. Free some space and close again.",
              Names.logName);
    MessageBox(window, text, nullptr, MB_ICONEXCLAMATION);
}

void BeginNewSession(HWND window, const ClockMoment& closedAt) {
    RestartClock(window, closedAt);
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
    RunClock(window);
}

void StopCommand(HWND window) {
    if (!Clock.running) return;
    StopClock(window);
    ShowRunningMarks(false);
    SaveSessionNow(window);   // the only save when autosave is Never
    InvalidateRect(window, nullptr, TRUE);
    // The last stretch may hold time the clock did not see; no tick will come to ask.
    if (UnseenTimeWaits()) AskAboutUnseenTime(window);
}

void CloseOrRestartCommand(HWND window, WPARAM command) {
    const bool askComment = command == IDM_LOGCLOSE || command == IDM_LOGRESTART;
    const bool restart = command == IDM_LOGRESTART || command == IDM_RESTART;
    CloseSession(window, askComment, restart);
}

void CloseSession(HWND window, bool askComment, bool restart) {
    if (Program.writingEntry || Program.settingUp) return;
    Program.writingEntry = true;
    // The entry includes every second up to now; the next session starts from here, so no
    // second falls between the two, however long the comment takes.
    const ClockMoment closedAt = CurrentMoment();
    const bool wasRunning = Clock.running != 0;
    StopClock(window);
    // Unseen time the entry meets is counted, as the calendar says, and no question about it
    // outlives the session.
    KeepUnseenTime();
    ShowRunningMarks(false);
    InvalidateRect(window, nullptr, TRUE);   // red while the entry is written
    const int saved = Clock.logInUse ? WriteSessionLog(window, askComment) : 1;
    Program.writingEntry = false;
    if (saved < 0 && !EndOfSessionRequested(window)) {
        KeepSessionNotSaved(window, closedAt, wasRunning);
    } else if (!restart || EndOfSessionRequested(window)) {
        DestroyWindow(window);
    } else if (saved > 0) {
        BeginNewSession(window, closedAt);
    } else {
        ResumeSession(window, closedAt);
    }
}

void EditLogCommand(HWND window) {
    if (!Clock.logInUse) return;
    HCURSOR kept = BeginWaitCursor();
    // The log name travels apart from the editor's words, so no character in it can become
    // an argument or a command of its own.
    const UINT result = WinExec(Configured.editorName, Names.logName, SW_SHOWNORMAL);
    EndWaitCursor(kept);
    if (result <= 32) {
        // The program's own words, then what the platform tried in its place: the default
        // editor stands for several.
        char tried[512];
        GetLaunchAttempts(tried, sizeof tried);
        char message[sizeof tried + 80];
        wsnprintf(message, sizeof message, "Exec of editor failed. Check editor program name and PATH.\nTried: %s.",
                  tried);
        MessageBox(window, message, nullptr, MB_ICONEXCLAMATION);
    }
}
