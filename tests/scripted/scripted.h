// scripted.h — a presentation that a test drives: a virtual clock, a temporary working folder
// and settings file, scripted answers and actions, and everything shown recorded for reading
// back.
//
//   scripted::Desk desk;                       // fresh folder, settings file, clock, state
//   desk.WriteFile("WORK.LOG", "");
//   scripted::Script script;
//   script.Advance(60).Choose(IDM_LOGCLOSE).Type(IDC_COMMENT, "report").Enter();
//   int code = desk.Run([] { return RunTheProgram(); }, script);
//   EXPECT_EQ(desk.ReadFile("WORK.LOG"), "...");
//
// Steps run in order, each when the program has nothing left to do and waits for input. A
// step that finds nothing to act on, a script that runs out while the program still waits, or
// a message box or dialog left open with no step to answer it fails the test with a message
// that says what was open, and ends the run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "platform/win.h"

namespace scripted {

// Finds the window a step acts on, when the step runs.
using WindowFinder = std::function<HWND()>;
// The n-th (from 0) visible top-level window of that class, or NULL.
WindowFinder WindowOfClass(const std::string& className, int index = 0);
// The first top-level window that is not a dialog (the program's main window).
WindowFinder MainWindow();

class Script {
public:
    // Moves the virtual clock forward; every timer that falls due on the way fires at its
    // due moment, and the program handles what follows before the clock moves on.
    Script& Advance(std::int64_t seconds);
    Script& AdvanceMilliseconds(std::int64_t milliseconds);
    // The calendar time jumps by that many seconds (back for a negative count) while the
    // monotonic clock stands still, as across a suspend or a clock step. A timer that fell due
    // in the jump fires once, right after it, as it does when the computer wakes.
    Script& JumpCalendar(std::int64_t seconds);
    // The clock moves as Advance moves it until the condition holds, checked each time the
    // program waits for input; a condition that does not hold within the limit fails the run.
    // The program may end while the condition holds.
    Script& AdvanceUntil(const std::string& what, std::function<bool()> condition, std::int64_t limitMilliseconds);
    // Answers the open message box.
    Script& Answer(int answer);
    // Chooses a command of a window's system menu (the main window by default).
    Script& Choose(UINT command, WindowFinder window = MainWindow());
    // In the open dialog.
    Script& Type(int controlId, const std::string& text);
    Script& Click(int controlId);
    Script& Enter();
    Script& Escape();
    // Down and Up in the list of completions under the field typed into.
    Script& Down();
    Script& Up();
    // A key or a scroll bar action in a window.
    Script& Key(WPARAM virtualKey, WindowFinder window);
    Script& Scroll(WPARAM code, int position, WindowFinder window);
    // The presentation gives a window a client size (WM_SIZE).
    Script& Resize(int width, int height, WindowFinder window = MainWindow());
    Script& DoubleClick(WindowFinder window = MainWindow());
    Script& CloseFromFrame(WindowFinder window);
    Script& EndSession();
    // The display goes away at once: the layer's EndSessionAtOnce, then the run ends there as
    // the process does, with status 0. Anything shown from then on (a message box, a paint)
    // fails the test.
    Script& LoseDisplay();
    Script& SettingsChanged();
    // The person touches the keyboard or the pointer, and locks or unlocks the session; what
    // the program hears of them as the desktop tells it (Desk::ReportPerson).
    Script& Input();
    Script& Lock();
    Script& Unlock();
    // Runs a check (or any action of the test) at this point of the run.
    Script& Then(std::function<void()> action);

    struct Step {
        std::string description;
        std::function<bool(std::string& failure)> act;   // false: the step failed
        std::int64_t advanceMilliseconds = 0;               // for Advance steps
        std::int64_t jumpMilliseconds = 0;                  // for JumpCalendar steps
        std::function<bool()> until{};                      // for AdvanceUntil steps
    };
    const std::vector<Step>& Steps() const { return steps_; }

private:
    std::vector<Step> steps_;
};

struct BoxRecord {
    std::string text;
    std::string caption;
    UINT style = 0;
    int answer = 0;
};

struct TextRun {
    int x = 0;
    int y = 0;
    std::string text;
};

struct LaunchRecord {
    std::vector<std::string> argv;
};

class Desk {
public:
    // Makes a temporary working folder (the current folder during Run) with the settings
    // file win.ini in it, and another as $XDG_STATE_HOME; resets the platform's state,
    // installs this presentation.
    Desk();
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // ---- set-up ----
    std::string Folder() const;                    // absolute path, without a final '/'
    std::string StateFolder() const;               // $XDG_STATE_HOME/hourvex, absolute
    std::string PathOf(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& bytes);
    std::string ReadFile(const std::string& name) const;   // "" when missing
    bool FileExists(const std::string& name) const;
    void WriteSettings(const std::string& iniText);
    std::string ReadSettings() const;
    // The virtual clock, as local time in the desk's time zone (TZ is set to UTC during a
    // desk's life unless SetTimeZone changes it).
    void SetLocalTime(int year, int month, int day, int hour, int minute, int second = 0);
    void SetTimeZone(const std::string& tz);
    std::int64_t NowMilliseconds() const;
    // The monotonic clock: it moves with every Advance and stands still in a JumpCalendar.
    std::int64_t MonotonicMilliseconds() const;
    // Time passes at once, outside any step (in a Then, say): both clocks move on, and what
    // fell due on the way is handled when the program next takes a message.
    void PassTime(std::int64_t milliseconds);
    void SetScreenSize(int width, int height);     // 640 x 480 by default
    void SetFont(const TEXTMETRIC& metrics);        // 16 high (+0), 8 wide by default
    void SetIconSize(int pixels);                   // 32 by default: the clock's client size
    // Answers the next message boxes as they open, in order, before any step.
    void QueueAnswer(int answer);
    // What the desktop tells of the person (GetLastInputInfo): the time of the last input
    // (Script::Input; the desk's creation until then) and whether the session is locked. By
    // default neither, as on a desktop that cannot tell.
    void ReportPerson(bool inputTimes, bool lockState);

    // ---- the run ----
    // Runs the program (WinMain through the entry point, or any function) on the script;
    // returns its exit code, or -1 when the run was ended by a failed step.
    int Run(const std::function<int()>& program, const Script& script);
    bool RunFailed() const;

    // ---- what was shown ----
    const std::vector<BoxRecord>& Boxes() const;
    std::vector<std::string> BoxTexts() const;
    const std::vector<LaunchRecord>& Launches() const;
    // Valid during the run (in Then steps) and after it for windows still alive.
    std::vector<TextRun> TextRunsOf(HWND window) const;
    // Counts of notifications, by window: paints shown, scroll bar updates.
    int PaintCount(HWND window) const;
    // The changed pixels that the window's latest paint notification gave (empty: none).
    RECT LastPaintChanged(HWND window) const;
    // The bounds of the pixels that the window's latest paint filled (empty: none).
    RECT LastPaintFilled(HWND window) const;
    int ScrollBarUpdates(HWND window) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace scripted
