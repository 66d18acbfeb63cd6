// window.h — start-up, the clock window and its commands, and the clock face.
#pragma once

#include <cstdint>

#include "platform/win.h"
#include "program/program.h"
#include "timing/timing.h"

// ---- winmain.cpp: start-up and the objects kept for the run ---------------------------------

// The clock window's objects, kept for the run.
struct ProgramObjects {
    HWND clockWindow;
    HBRUSH clockBackground;   // RGB(0, 0, 0)
    HBRUSH helpBackground;    // RGB(0, 255, 128)
    HICON dragIcon;           // HOURVEX
    HMENU systemMenu;
    // A closing or restart entry is being written: a command that arrives meanwhile (the
    // roll-over's restart from a message box's loop) is ignored, so one session never gives
    // two lines.
    bool writingEntry;
    // The log set-up of the window's creation runs (its questions run the message loop):
    // there is no session to close yet, and closing one would delete the leftover entry
    // that the set-up is asking about.
    bool settingUp;
    // The desktop session ended while an entry was written or the set-up ran: the program
    // ends as soon as that is done, and starts no new session.
    bool endRequested;
};
extern ProgramObjects Program;

// The closing entry being written: its texts, made once at its start, and whether its line
// is in the log. A desktop that is gone at once saves it from here, since the code that
// writes it, waiting in the comment dialog, never runs again.
struct ClosingEntry {
    bool open;
    bool logged;
    char date[SESSION_TEXT_SIZE];
    char time[SESSION_TEXT_SIZE];
    char elapsed[SESSION_TEXT_SIZE];
};
extern ClosingEntry Closing;

// Rebuilds the system menu into the command menu.
void BuildSystemMenu(HWND window);
// Every program-wide record as at process start; the tests run WinMain many times.
void ResetProgramState();

// ---- clockwindow.cpp: the clock window procedure --------------------------------------------

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The desktop's notice that the input went idle or came back, or the session was locked or
// unlocked (NotifyLastInput).
inline constexpr UINT WM_AWAYNOTICE = WM_USER + 1;
// A command of the user's from a shell (OpenClockChannel): wParam the request.
inline constexpr UINT WM_CLOCKREQUEST = WM_USER + 2;
// Rings at each local midnight, so that today's total starts again in the tooltip also while
// the clock is stopped and nothing else repaints the face.
inline constexpr UINT MIDNIGHT_TIMER = 2;
void SetMidnightTimer(HWND window);
// The desktop session has asked the program to end: noted during an entry or the set-up, or
// still waiting in the queue (a question closed for it returned first).
bool EndOfSessionRequested(HWND window);
// The closing log entry; 1 when its line was saved, 0 when it was not but the session is kept
// for the next start (in the incremental log file, or at the end of the desktop session in
// the reserved entry), -1 when nothing of it could be saved.
int WriteSessionLog(HWND window, bool askComment);
// The closing entry's line, else the session kept for the next start; as WriteSessionLog.
int SaveClosingEntry(HWND window);
void ReleaseClockResources(HWND window);
// Rewrites the incremental log file; on failure the message, and no more autosaves or saves
// on Stop for the rest of the run.
void SaveIncrementalLog(HWND window);
// Rewrites the incremental log file now when a log is in use and the file can still be
// written; the autosave interval counts from here.
void SaveSessionNow(HWND window);
// The question about time the running clock did not see, or about time away from the desk
// (Yes counts it, No takes it out), then the incremental log file rewritten with the answer.
void AskAboutUnseenTime(HWND window);

// ---- commands.cpp: the clock and log commands -----------------------------------------------

void StartCommand(HWND window);
void StopCommand(HWND window);
// IDM_LOGCLOSE, IDM_LOGRESTART, IDM_RESTART, SC_CLOSE.
void CloseOrRestartCommand(HWND window, WPARAM command);
// The closing entry, the one way a session ends: stops the clock, logs the session (asking
// for a comment when askComment), then destroys the window, or with restart begins the next
// session at the moment this one was closed. A restart that meets the end of the desktop
// session closes instead. A session of which nothing could be saved goes on as it was before
// the command, and the user is told, unless the desktop session ends. Does nothing while
// another entry is written or the set-up runs.
void CloseSession(HWND window, bool askComment, bool restart);
void EditLogCommand(HWND window);

// ---- face.cpp: the clock face ---------------------------------------------------------------

// The 32 x 32 grid in pixels: column i spans columnLeft[i] to columnLeft[i + 1] - 1 and row j
// rowTop[j] to rowTop[j + 1] - 1. A side of 32 pixels or more has cells of cellWidth or
// cellHeight pixels; a side of 16 to 31 pixels (a tray icon) gives each stroke, gap and the
// frame one pixel and the rest to margins and the digits' insides, so nothing thins away.
inline constexpr int FACE_GRID = 32;
inline constexpr int SMALLEST_COMPACT_FACE = 16;
struct FaceGeometry {
    std::int16_t clientWidth;
    std::int16_t clientHeight;
    std::int16_t cellWidth;
    std::int16_t cellHeight;
    std::int16_t columnLeft[FACE_GRID + 1];
    std::int16_t rowTop[FACE_GRID + 1];
};
extern FaceGeometry Face;

// A segment in cells, relative to the top-left cell of a digit box of 5 x 10 cells.
struct Segment {
    std::int16_t x, y, width, height;
};
extern const Segment SegmentRects[12];
// Each row: references (1 to 12) into SegmentRects in drawing order, ended by 0.
extern const std::int16_t DigitSegments[10][8];

inline constexpr COLORREF RUNNING_COLOR = RGB(0, 255, 0);
inline constexpr COLORREF STOPPED_COLOR = RGB(255, 0, 0);
inline constexpr COLORREF CLOCK_BACKGROUND = RGB(0, 0, 0);

void SetFaceGeometry(LPARAM size);
// The columns of the grid for a face that shows the hours tens digit or not: a narrow face
// spends no pixels on a digit it does not show.
void LayOutFaceColumns(bool hoursTens);
// Draws nothing for a digit outside 0 to 9.
void DrawDigit(HDC dc, HBRUSH brush, std::int16_t column, std::int16_t row, std::int16_t digit);
void PaintClockFace(HDC dc);
// Invalidates what the face would change if it were painted now: the boxes of the digits
// that moved since its last paint, or all of it when its colour, format or layout differs.
void InvalidateFaceChange(HWND window);
