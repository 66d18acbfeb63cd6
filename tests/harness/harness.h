// harness.h — what every test of the layer shares, whichever presentation shows the windows: a
// window procedure and a dialog procedure that record what reaches them (and can be told how
// to answer), the tests' own resources, a person's acts, and one fixture over a presentation.
//
//   class QueueTest : public harness::On<harness::ScriptedStage> {};    // one presentation
//   template <class Stage> class Timers : public harness::On<Stage> {};
//   TYPED_TEST_SUITE(Timers, harness::Presentations);                   // every presentation
//
// A stage is a presentation with a queue of steps: each step runs when the program next waits
// for input, so it sees the state the program settled in. The scripted stage's clock is
// virtual and moves only while an Until waits; the desktop stage's clock is the real one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/presentation.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/scripted/scripted.h"

namespace harness {

struct Delivery {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::int64_t at;   // the presentation's clock when it arrived
};

// What the test program's procedures saw and do; emptied by every fixture.
struct Recorder {
    std::vector<Delivery> log;
    // A window message the test answers itself (a value), or leaves to the default handling.
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> window;
    // The dialog procedure's answer; by default TRUE for WM_INITDIALOG and WM_COMMAND, which
    // ends the dialog on IDOK and IDCANCEL.
    std::function<std::optional<BOOL>(HWND, UINT, WPARAM, LPARAM)> dialog;
    // A program's main window ends the message loop when it is destroyed; the tests that call
    // the layer without a loop of their own turn this off.
    bool quitOnDestroy = true;
};
inline Recorder Recorded;

inline std::vector<Delivery> DeliveriesOf(UINT message) {
    std::vector<Delivery> found;
    for (const Delivery& d : Recorded.log)
        if (d.message == message) found.push_back(d);
    return found;
}

inline int CountOf(UINT message) { return static_cast<int>(DeliveriesOf(message).size()); }

inline LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Recorded.log.push_back({window, message, wParam, lParam, platform::CurrentPresentation()->NowMilliseconds()});
    if (Recorded.window)
        if (std::optional<LRESULT> answer = Recorded.window(window, message, wParam, lParam)) return *answer;
    if (message == WM_DESTROY && Recorded.quitOnDestroy) PostQuitMessage(0);
    return DefWindowProc(window, message, wParam, lParam);
}

inline BOOL RecordingDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Recorded.log.push_back({dialog, message, wParam, lParam, platform::CurrentPresentation()->NowMilliseconds()});
    if (Recorded.dialog)
        if (std::optional<BOOL> answer = Recorded.dialog(dialog, message, wParam, lParam)) return *answer;
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dialog, static_cast<int>(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

inline constexpr const char* TEST_CLASS = "ContractTest";

// Registers the test class (once per platform state: the first background asked for stays)
// and creates a window of it at the top-left corner.
inline HWND MakeWindow(DWORD style = 0, int width = 100, int height = 50, HWND owner = nullptr,
                       HBRUSH background = nullptr, const char* text = "test") {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProcedure;
    wc.hbrBackground = background;
    wc.lpszClassName = TEST_CLASS;
    RegisterClass(&wc);
    return CreateWindow(TEST_CLASS, text, style, 0, 0, width, height, owner, nullptr, nullptr, nullptr);
}

// A window at a place of the screen, on a black background.
inline HWND MakeWindow(DWORD style, const RECT& outer, const char* text) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProcedure;
    wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
    wc.lpszClassName = TEST_CLASS;
    RegisterClass(&wc);
    return CreateWindow(TEST_CLASS, text, style, outer.left, outer.top, outer.right - outer.left,
                        outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
}

// A clock window shown as the icon, as the program shows its own.
inline HWND MakeClock(const char* text = "Test clock") {
    HWND window = MakeWindow(WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, text);
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    return window;
}

inline int MessageLoop() {
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

inline constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;

// PICK: three radio buttons 101 to 103, an edit control 110, OK (default), Cancel, a group
// box 120 and a button 130.
inline constexpr DialogControl PICK_CONTROLS[] = {
    {ControlKind::Static, -1, "Pick one", 4, 4, 80, 8, CHILD | SS_CENTER},
    {ControlKind::Button, 120, "Group", 4, 14, 90, 40, CHILD | BS_GROUPBOX},
    {ControlKind::Button, 101, "&One", 8, 20, 40, 10, CHILD | BS_RADIOBUTTON},
    {ControlKind::Button, 102, "&Two", 8, 30, 40, 10, CHILD | BS_RADIOBUTTON},
    {ControlKind::Button, 103, "T&hree", 8, 40, 40, 10, CHILD | BS_RADIOBUTTON},
    {ControlKind::Edit, 110, "", 4, 60, 90, 12, CHILD | ES_LEFT},
    {ControlKind::Button, 130, "&More", 4, 76, 30, 14, CHILD | BS_PUSHBUTTON},
    {ControlKind::Button, IDOK, "OK", 40, 76, 30, 14, CHILD | BS_DEFPUSHBUTTON},
    {ControlKind::Button, IDCANCEL, "Cancel", 74, 76, 30, 14, CHILD | BS_PUSHBUTTON},
};
// PLAIN: an OK that is not the default push button, and the button 140 that is.
inline constexpr DialogControl PLAIN_CONTROLS[] = {
    {ControlKind::Button, IDOK, "OK", 4, 4, 30, 14, CHILD | BS_PUSHBUTTON},
    {ControlKind::Button, 140, "Go", 40, 4, 30, 14, CHILD | BS_DEFPUSHBUTTON},
};
// RADIOS: plain radio buttons 101 to 103 that only the procedure checks, OK (the default) and
// Cancel. TYPING: an edit control 110 that scrolls sideways, 111 that does not, OK, Cancel.
inline constexpr DialogControl RADIO_CONTROLS[] = {
    {ControlKind::Static, -1, "Pick one", 4, 4, 80, 8, CHILD | SS_CENTER | WS_GROUP},
    {ControlKind::Button, 101, "&One", 8, 16, 40, 12, CHILD | BS_RADIOBUTTON | WS_TABSTOP},
    {ControlKind::Button, 102, "&Two", 8, 30, 40, 12, CHILD | BS_RADIOBUTTON | WS_TABSTOP},
    {ControlKind::Button, 103, "T&hree", 8, 44, 40, 12, CHILD | BS_RADIOBUTTON | WS_TABSTOP},
    {ControlKind::Button, IDOK, "OK", 10, 60, 40, 14, CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {ControlKind::Button, IDCANCEL, "&Cancel", 56, 60, 40, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
};
inline constexpr DialogControl TYPING_CONTROLS[] = {
    {ControlKind::Static, -1, "&Long:", 4, 6, 30, 8, CHILD | SS_LEFT},
    {ControlKind::Edit, 110, "", 36, 4, 100, 12, CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {ControlKind::Static, -1, "&Short:", 4, 22, 30, 8, CHILD | SS_LEFT},
    {ControlKind::Edit, 111, "", 36, 20, 40, 12, CHILD | WS_BORDER | WS_TABSTOP},
    {ControlKind::Button, IDOK, "&Save", 10, 40, 50, 14, CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {ControlKind::Button, IDCANCEL, "Cancel", 70, 40, 50, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
};
inline constexpr DialogTemplate TEST_TEMPLATES[] = {
    {"PICK", WS_POPUP | WS_DLGFRAME, 10, 10, 110, 96, nullptr, PICK_CONTROLS,
     static_cast<int>(std::size(PICK_CONTROLS))},
    {"PLAIN", WS_POPUP | WS_DLGFRAME, 10, 10, 80, 24, "Plain", PLAIN_CONTROLS,
     static_cast<int>(std::size(PLAIN_CONTROLS))},
    {"RADIOS", WS_POPUP | WS_DLGFRAME, 20, 10, 110, 80, "", RADIO_CONTROLS,
     static_cast<int>(std::size(RADIO_CONTROLS))},
    {"TYPING", WS_POPUP | WS_DLGFRAME, 20, 10, 140, 60, "", TYPING_CONTROLS,
     static_cast<int>(std::size(TYPING_CONTROLS))},
};

inline constexpr IconResource TEST_ICONS[] = {
    {"DOT",
     {"Rk", "GB", "W", "w", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
      "", "", "", "", ""}},
};

inline constexpr StringResource TEST_STRINGS[] = {
    {100, "Scroll the text"},
    {101, "caf\xC3\xA9"},
};

inline constexpr ResourceTable TEST_RESOURCES = {
    TEST_ICONS,     static_cast<int>(std::size(TEST_ICONS)),   TEST_TEMPLATES,
    static_cast<int>(std::size(TEST_TEMPLATES)), TEST_STRINGS, static_cast<int>(std::size(TEST_STRINGS)),
};

// A person's acts on what the presentation shows. Each returns false when what it acts on is
// not there (yet), or refuses the act.
class Person {
public:
    virtual ~Person() = default;
    virtual bool Enter() = 0;   // in the open dialog
    virtual bool Escape() = 0;
    virtual bool Down() = 0;   // in the field typed into
    virtual bool Up() = 0;
    virtual bool Click(int id) = 0;
    virtual bool Type(int id, const std::string& text) = 0;   // replaces the field's text
    virtual bool Answer(int answer) = 0;                       // the open message box's button
    virtual bool Choose(HWND window, UINT command) = 0;        // from the window's system menu
};

// The scripted presentation's person: the layer's input calls, as the program tests make them.
class ScriptedPerson final : public Person {
public:
    bool Enter() override { return platform::PressEnter(platform::ActiveDialog()); }
    bool Escape() override { return platform::PressEscape(platform::ActiveDialog()); }
    bool Down() override { return platform::PressDown(platform::ActiveDialog()); }
    bool Up() override { return platform::PressUp(platform::ActiveDialog()); }
    bool Click(int id) override { return platform::ClickControl(platform::ActiveDialog(), id); }
    bool Type(int id, const std::string& text) override { return platform::TypeText(platform::ActiveDialog(), id, text); }
    bool Answer(int answer) override { return platform::AnswerMessageBox(answer); }
    bool Choose(HWND window, UINT command) override { return platform::ChooseMenuCommand(window, command); }
};

// The scripted presentation as a stage: a virtual clock, a temporary folder with the settings
// file, everything shown recorded (scripted::Desk); a test may also run its own scripts.
class ScriptedStage : public scripted::Desk {
public:
    static constexpr const char* NAME = "Scripted";
    using scripted::Desk::Run;

    // Runs at this point of the run.
    void Then(const std::string&, std::function<void()> action) { script_.Then(std::move(action)); }
    // A person's act; it must find what it acts on.
    void Act(const std::string& what, std::function<bool(Person&)> act) {
        script_.Then([this, what, act = std::move(act)] { EXPECT_TRUE(act(person_)) << "nothing to act on: " << what; });
    }
    // The clock moves, timers firing on the way, until the condition holds (within a minute).
    void Until(const std::string& what, std::function<bool()> condition) {
        script_.AdvanceUntil(what, std::move(condition), 60000);
    }
    // Time passes at once, inside a step: what falls due is handled at the next message taken.
    void Elapse(std::int64_t milliseconds) { PassTime(milliseconds); }
    // Runs the program through the steps given so far; they must bring it to its end.
    int Run(const std::function<int()>& program) {
        int code = Run(program, script_);
        script_ = scripted::Script{};
        return code;
    }

private:
    scripted::Script script_;
    ScriptedPerson person_;
};

// The fixture: the stage (`desk`, which makes a fresh platform state and installs itself),
// the test resources installed and the recorder emptied.
template <class Stage>
class On : public ::testing::Test {
protected:
    On() {
        Recorded = Recorder{};
        platform::UseResources(TEST_RESOURCES);
    }
    ~On() override { Recorded = Recorder{}; }

    On& Then(const std::string& what, std::function<void()> action) {
        desk.Then(what, std::move(action));
        return *this;
    }
    On& Act(const std::string& what, std::function<bool(Person&)> act) {
        desk.Act(what, std::move(act));
        return *this;
    }
    On& Until(const std::string& what, std::function<bool()> condition) {
        desk.Until(what, std::move(condition));
        return *this;
    }
    // Runs the program (a function that makes its windows and runs a message loop) through
    // the steps; the steps must bring it to its end.
    int Run(const std::function<int()>& program) { return desk.Run(program); }

    Stage desk;
};

// The tests that call the layer directly, on the scripted presentation; their windows end no
// loop when destroyed.
class CoreTest : public On<ScriptedStage> {
protected:
    CoreTest() { Recorded.quitOnDestroy = false; }
};

}  // namespace harness
