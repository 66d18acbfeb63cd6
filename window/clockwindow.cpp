// clockwindow.cpp — the clock window: it lives as an icon for the whole run, and everything
// after start-up reaches the program here as a message.
#include "window/window.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>

#include "dialogs/dialogs.h"
#include "help/help.h"
#include "logfiles/logfiles.h"
#include "settings/settings.h"
#include "timing/timing.h"

namespace {

// The window text: the program's name, " -- " and the log's name (whose size holds the NUL).
constexpr int TIP_SIZE =
    static_cast<int>(std::string_view(PROGRAM_NAME).size() + std::string_view(" -- ").size()) + LOG_NAME_SIZE;

void OnCreate(HWND window) {
    ReadIntlSettings();
    Program.settingUp = true;
    TellUnreadableSettings(window);
    const int outcome = OpenLogAtStart(window);
    Program.settingUp = false;
    // A set-up that met the end of the desktop session (its question closed as Cancel, its
    // merge logged) ends the program like a failed one: the session that would begin now has
    // no time to log.
    if (outcome == -1 || EndOfSessionRequested(window)) {
        SetLogInUse(false);
        PostMessage(window, WM_CLOSE, 0, 0);
    }
}

// Pointing at the clock answers "how long?": "Hourvex -- 01:15 running -- today 06:40 --
// work.log". It follows each repaint of the face, so it costs no wake-up of its own; the
// window text (the program's name and the log's) is its tail. The line under the fallback
// window's face leaves out the program's name, which its caption shows, and keeps the answer
// whole: what a narrow window cuts is the log's name, at its end.
void ShowElapsedTip(HWND window) {
    char elapsed[SESSION_TEXT_SIZE];
    FormatElapsed(elapsed);
    FollowToday(crt::time(nullptr));
    char today[SESSION_TEXT_SIZE];
    FormatInterval(today, static_cast<std::int32_t>(std::min<std::int64_t>(TodaySeconds(Clock.elapsed), INT32_MAX)));
    char answer[2 * SESSION_TEXT_SIZE + 32];
    wsnprintf(answer, sizeof answer, "%s %s -- today %s", elapsed, Clock.running ? "running" : "stopped", today);
    char title[TIP_SIZE];
    GetWindowText(window, title, sizeof title);
    const std::size_t name = std::strlen(PROGRAM_NAME);
    const char* log = std::strncmp(title, PROGRAM_NAME, name) == 0 ? title + name : "";
    char tip[TIP_SIZE + sizeof answer + 16];
    wsnprintf(tip, sizeof tip, "%s -- %s%s", PROGRAM_NAME, answer, log);
    SetIconTip(window, tip);
    constexpr const char* SEPARATOR = " -- ";
    const bool named = std::strncmp(log, SEPARATOR, std::strlen(SEPARATOR)) == 0;
    SetIconLine(window, answer, named ? log + std::strlen(SEPARATOR) : log);
}

void OnPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, CLOCK_BACKGROUND);
    PaintClockFace(dc);
    ShowElapsedTip(window);
    EndPaint(window, &ps);
}

// WM_CLOSE and the end of the desktop session. Every request is acted on: with nothing open
// it starts the closing entry; during an entry or the set-up it closes the comment dialog as
// Save (what was typed so far is kept) and the program ends once that work is done.
void OnEndRequest(HWND window, bool endOfSession) {
    // Known before the entry is written, which then has no time to wait for space to be
    // freed on a full disk.
    if (endOfSession) Program.endRequested = true;
    if (Program.writingEntry || Program.settingUp) {
        Program.endRequested = true;
        SaveOpenComment();
        return;
    }
    CloseSession(window, Choices.promptChoice == IDC_YES, false);
}

// The desktop is gone at once: nothing can be asked or shown any more, and the process ends
// when this returns, so whatever waits on the stack (an open dialog) never finishes. The
// session is logged without a comment, or the entry being written with what was typed so far.
void OnSessionEnded(HWND window) {
    Program.endRequested = true;
    if (Program.settingUp) {
        // No session has begun; a leftover entry being offered stays for the next start.
    } else if (Program.writingEntry) {
        if (Closing.open && !Closing.logged) {
            SaveOpenComment();
            SaveClosingEntry(window);
        }
    } else {
        CloseSession(window, false, false);
    }
    ReleaseReservedEntry();
}

void OnTimer(HWND window) {
    const crt::time_t now = crt::time(nullptr);
    const TickAnswers due = ClockTick(now, crt::monotonic());
    if (due.repaintDue) InvalidateFaceChange(window);
    if (due.autosaveDue) {
        SaveIncrementalLog(window);
        NoteAutosave(now);
    }
    if (due.questionDue) AskAboutUnseenTime(window);
    if (due.rolloverDue) PostMessage(window, WM_SYSCOMMAND, IDM_RESTART, 0);
}

void OnMidnight(HWND window) {
    FollowToday(crt::time(nullptr));
    InvalidateRect(window, nullptr, TRUE);
    SetMidnightTimer(window);
}

// Between ticks, so the question comes as the person comes back, not up to a minute later.
void OnAwayNotice(HWND window) {
    const std::int32_t before = Clock.elapsed;
    LookForAway(crt::time(nullptr), crt::monotonic());
    if (Clock.elapsed != before) InvalidateFaceChange(window);
    if (UnseenTimeWaits()) AskAboutUnseenTime(window);
}

void TellStatus(CLOCKSTATUS* status) {
    const crt::time_t now = crt::time(nullptr);
    FollowToday(now);
    const std::int32_t elapsed = ElapsedUpTo(now, crt::monotonic());
    const std::int64_t today = TodaySeconds(elapsed);
    status->running = Clock.running ? TRUE : FALSE;
    status->elapsed = elapsed;
    FormatInterval(status->elapsedText, elapsed);
    status->today = today;
    FormatInterval(status->todayText, static_cast<std::int32_t>(std::min<std::int64_t>(today, INT32_MAX)));
    std::tm started = Clock.startStamp;
    started.tm_isdst = -1;
    status->started = static_cast<LONGLONG>(std::mktime(&started));
}

// The user's commands from a shell do what the menu's do, by the same commands; the layer
// answers "busy" for them while a question or dialog is open, as the menu cannot be reached
// then either. The status is told at any time.
LRESULT OnClockRequest(HWND window, WPARAM request, LPARAM lParam) {
    switch (request) {
    case CHANNEL_START:
        return PostMessage(window, WM_SYSCOMMAND, IDM_START, 0);
    case CHANNEL_STOP:
        return PostMessage(window, WM_SYSCOMMAND, IDM_STOP, 0);
    case CHANNEL_TOGGLE:
        return PostMessage(window, WM_SYSCOMMAND, Clock.running ? IDM_STOP : IDM_START, 0);
    case CHANNEL_STATUS:
        TellStatus(reinterpret_cast<CLOCKSTATUS*>(lParam));
        return 1;
    default:
        return 0;
    }
}

void OnSettingsChange(HWND window) {
    ReadIntlSettings();
    InvalidateRect(window, nullptr, TRUE);
}

// Returns false for a command this window leaves to the default handling.
bool OnSystemCommand(HWND window, WPARAM command) {
    switch (command) {
    case IDM_START:
        StartCommand(window);
        return true;
    case IDM_STOP:
        StopCommand(window);
        return true;
    case IDM_LOGCLOSE:
    case IDM_LOGRESTART:
    case IDM_RESTART:
    case SC_CLOSE:
        CloseOrRestartCommand(window, command);
        return true;
    case IDM_EDITLOG:
        EditLogCommand(window);
        return true;
    case IDM_OPTIONS:
        ChangeOptions(window);
        return true;
    case IDM_ABOUT:
        ShowAboutBox(window);
        return true;
    case IDM_HELP:
        OpenHelpWindow();
        return true;
    default:
        return false;
    }
}

}  // namespace

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_DESTROY:
        ReleaseClockResources(window);
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        SetFaceGeometry(lParam);
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_CLOSE:
        OnEndRequest(window, false);
        return 0;
    case WM_QUERYENDSESSION:
        OnEndRequest(window, true);
        return 1;
    case WM_ENDSESSION:
        if (wParam) OnSessionEnded(window);
        return 0;
    case WM_QUERYOPEN:
        return 0;   // the icon is never opened into a normal window
    case WM_WININICHANGE:
        OnSettingsChange(window);
        return 0;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(Program.dragIcon);
    case WM_TIMER:
        if (wParam == MIDNIGHT_TIMER)
            OnMidnight(window);
        else
            OnTimer(window);
        return 0;
    case WM_AWAYNOTICE:
        OnAwayNotice(window);
        return 0;
    case WM_CLOCKREQUEST:
        return OnClockRequest(window, wParam, lParam);
    case WM_SYSCOMMAND:
        if (OnSystemCommand(window, wParam)) return 0;
        return DefWindowProc(window, message, wParam, lParam);
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

void SetMidnightTimer(HWND window) {
    const crt::time_t now = crt::time(nullptr);
    // A second past it, so the tick finds the new day begun; a clock set meanwhile is met at
    // the next midnight, or by the clock's own ticks.
    const std::int64_t wait = (static_cast<std::int64_t>(NextDayStartOf(now)) - now + 1) * 1000;
    SetTimer(window, MIDNIGHT_TIMER, static_cast<UINT>(std::clamp<std::int64_t>(wait, 1000, 25 * 3600 * 1000)), nullptr);
}

bool EndOfSessionRequested(HWND window) {
    MSG waiting;
    return Program.endRequested ||
           PeekMessage(&waiting, window, WM_QUERYENDSESSION, WM_QUERYENDSESSION, PM_NOREMOVE);
}

void SaveIncrementalLog(HWND window) {
    if (WriteIncrementalLog() == 0) return;
    char text[INCREMENTAL_NAME_SIZE + 64];
    wsnprintf(text, sizeof text, "Can't create Intermediate Lock File \"%s\"", Names.incrementalName);
    // Before the message, whose loop goes on delivering ticks: each one would find the next
    // autosave due and open one more message over it. The log itself may still be writable:
    // closing and restarting go on appending lines.
    NoteIncrementalBroken();
    MessageBox(window, text, nullptr, MB_ICONEXCLAMATION);
}

void AskAboutUnseenTime(HWND window) {
    char date[SESSION_TEXT_SIZE];
    char from[SESSION_TEXT_SIZE];
    char to[SESSION_TEXT_SIZE];
    char length[SESSION_TEXT_SIZE];
    FormatStartStamp(date, from, crt::localtime(&Clock.unseenFrom));
    FormatStartStamp(date, to, crt::localtime(&Clock.unseenTo));
    FormatInterval(length, Clock.unseenSeconds);
    char text[192];
    if (Clock.awayAsked) {
        wsnprintf(text, sizeof text, "You were away from %s to %s. Count that time in this session?", from, to);
    } else {
        wsnprintf(text, sizeof text,
                  "The computer was asleep (or its clock jumped) from %s to %s, %s hours. Count that time in "
                  "this session?",
                  from, to, length);
    }
    // Set before the box, whose loop goes on delivering ticks: a stretch they meet joins this
    // question instead of opening one more.
    NoteUnseenTimeAsked();
    const int answer = MessageBox(window, text, PROGRAM_NAME, MB_YESNO | MB_ICONEXCLAMATION);
    // The end of the desktop session closes the box before its request arrives, and a closing
    // entry met while the box was open has counted the time already: then the box's answer
    // judges nothing, and the entry to come (or made) counts the time as the calendar says.
    if (!Clock.asking || EndOfSessionRequested(window)) {
        KeepUnseenTime();
        return;
    }
    if (answer == IDNO) {
        DropUnseenTime();
        InvalidateRect(window, nullptr, TRUE);
    } else {
        KeepUnseenTime();
    }
    // A crash from here on must keep what the user decided.
    SaveSessionNow(window);
}

void SaveSessionNow(HWND window) {
    if (!Clock.logInUse || Clock.incrementalBroken) return;
    SaveIncrementalLog(window);
    NoteAutosave(crt::time(nullptr));
}

int WriteSessionLog(HWND window, bool askComment) {
    Closing = {};
    FormatStartStamp(Closing.date, Closing.time, &Clock.startStamp);
    FormatElapsed(Closing.elapsed);
    Closing.open = true;
    EmptyComment();
    // The incremental log file takes the line's very texts first: a crash while the comment is
    // asked (which may take hours) leaves the session to merge, and one between the append and
    // the delete leaves an entry that the next start knows to be in the log already. Without a
    // dialog a failure here goes untold: the line may still fit where the file did not, and
    // if it does not, the save after it tells.
    if (askComment) {
        if (!Clock.incrementalBroken) SaveIncrementalLog(window);
        AskLogComment(window, Closing.date, Closing.time, Closing.elapsed, ReadRecentComments(Names.logName, RECENT_COMMENT_LINES));
    } else if (!Clock.incrementalBroken) {
        WriteIncrementalLog();
    }
    const int saved = SaveClosingEntry(window);
    Closing.open = false;
    return saved;
}

int SaveClosingEntry(HWND window) {
    if (AppendLogLine(window, Closing.date, Closing.time, Closing.elapsed, CommentDialog.comment)) {
        Closing.logged = true;
        NoteSessionLogged(Clock.elapsed);
        DeleteLoggedIncrementalLog(window);
        return 1;
    }
    // The line is not on the disk: the incremental log file keeps the session, so the next
    // start (or the next close) offers it again.
    if (WriteIncrementalLog() == 0) return 0;
    // The end of the desktop session cannot wait for space to be freed: the room taken at
    // start takes the entry, and an older save of the session must not be offered beside it.
    if (!EndOfSessionRequested(window) || WriteReservedEntry(Closing.date, Closing.time, Closing.elapsed) != 0)
        return -1;
    DeleteIncrementalLog();
    return 0;
}

void ReleaseClockResources(HWND window) {
    EndClock(window);
    KillTimer(window, MIDNIGHT_TIMER);
    CloseClockChannel();
    ReleaseReservedEntry();
    if (Program.clockBackground) {
        DeleteObject(Program.clockBackground);
        Program.clockBackground = nullptr;
    }
    if (Program.helpBackground) {
        DeleteObject(Program.helpBackground);
        Program.helpBackground = nullptr;
    }
}
