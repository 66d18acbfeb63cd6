// desk.h — runs small programs of the tests' own on the core, with the desktop presentation
// installed: their windows and dialogs record what reaches them, and the test acts on the
// widgets in steps, each run when the program next waits for input.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/presentation.h"
#include "platform/qt/desktop.h"
#include "platform/testing.h"
#include "platform/win.h"

namespace qt_test {

struct Delivery {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the test program's procedures do; reset by every test.
struct TestProgram {
    std::vector<Delivery> log;
    // A window message the test answers itself (a value), or leaves to DefWindowProc.
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> window;
    // The dialog procedure's answer; by default TRUE for WM_INITDIALOG and WM_COMMAND, which
    // ends the dialog on IDOK and IDCANCEL.
    std::function<std::optional<BOOL>(HWND, UINT, WPARAM, LPARAM)> dialog;
};
inline TestProgram Program;

inline std::vector<Delivery> DeliveriesOf(UINT message) {
    std::vector<Delivery> found;
    for (const Delivery& d : Program.log)
        if (d.message == message) found.push_back(d);
    return found;
}

inline LRESULT TestWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Program.log.push_back({window, message, wParam, lParam});
    if (Program.window)
        if (std::optional<LRESULT> answer = Program.window(window, message, wParam, lParam)) return *answer;
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProc(window, message, wParam, lParam);
}

inline BOOL TestDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Program.log.push_back({dialog, message, wParam, lParam});
    if (Program.dialog)
        if (std::optional<BOOL> answer = Program.dialog(dialog, message, wParam, lParam)) return *answer;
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

inline constexpr const char* TEST_CLASS = "QtTest";

// Registers the test class (once per platform state) and creates a window of it.
inline HWND MakeWindow(DWORD style, const RECT& outer, const char* text = "Test clock") {
    WNDCLASS wc{};
    wc.lpfnWndProc = TestWindowProcedure;
    wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
    wc.lpszClassName = TEST_CLASS;
    RegisterClass(&wc);
    return CreateWindow(TEST_CLASS, text, style, outer.left, outer.top, outer.right - outer.left,
                        outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
}

// A clock window shown as the icon: the desktop shows it as the fallback window offscreen.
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

// RADIOS: plain radio buttons 101 to 103 that only the procedure checks, OK (the default) and
// Cancel. TYPING: an edit control 110 that scrolls sideways, 111 that does not, OK, Cancel.
inline constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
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
    {"RADIOS", WS_POPUP | WS_DLGFRAME, 20, 10, 110, 80, "", RADIO_CONTROLS, 6},
    {"TYPING", WS_POPUP | WS_DLGFRAME, 20, 10, 140, 60, "", TYPING_CONTROLS, 6},
};
inline constexpr ResourceTable TEST_RESOURCES = {nullptr, 0, TEST_TEMPLATES, 2, nullptr, 0};

// The presentation with the test's steps in its wait.
class StepDesk : public desktop::DesktopPresentation {
public:
    // A step returns false to be tried again at the next wait.
    std::deque<std::pair<std::string, std::function<bool()>>> steps;
    QElapsedTimer running;
    qint64 limitMs = 10000;
    bool timedOut = false;

    void WaitForInput(std::int64_t dueMilliseconds) override {
        if (running.isValid() && running.elapsed() > limitMs) {
            if (!timedOut) {
                timedOut = true;
                ADD_FAILURE() << "the program still waits"
                              << (steps.empty() ? std::string(" after the last step") : " at: " + steps.front().first);
            }
            PostQuitMessage(-1);
            return;
        }
        std::int64_t now = NowMilliseconds();
        // What a person acts on must first be on the screen; a step that finds nothing yet
        // waits a little and looks again.
        constexpr std::int64_t RETRY_MS = 10;
        if (!steps.empty()) {
            QCoreApplication::processEvents();
            if (steps.front().second()) {
                steps.pop_front();
                return;
            }
            std::int64_t retry = now + RETRY_MS;
            DesktopPresentation::WaitForInput(dueMilliseconds < 0 ? retry : std::min(dueMilliseconds, retry));
            return;
        }
        std::int64_t limit = now + (limitMs - running.elapsed());
        DesktopPresentation::WaitForInput(dueMilliseconds < 0 ? limit : std::min(dueMilliseconds, limit));
    }
};

class DesktopTest : public ::testing::Test {
protected:
    DesktopTest() {
        platform::ResetPlatformState();
        Program = TestProgram{};
        platform::UsePresentation(&desk);
        platform::UseResources(TEST_RESOURCES);
    }
    ~DesktopTest() override {
        platform::ResetPlatformState();
        platform::UsePresentation(nullptr);
    }

    // A step: an action on the widgets, after which the program handles what followed.
    DesktopTest& Then(const std::string& what, std::function<void()> action) {
        desk.steps.emplace_back(what, [action] {
            action();
            return true;
        });
        return *this;
    }
    // A step that waits until the condition holds.
    DesktopTest& Until(const std::string& what, std::function<bool()> condition) {
        desk.steps.emplace_back(what, std::move(condition));
        return *this;
    }
    // Runs the program (a function that makes its windows and runs a message loop) through
    // the steps; the steps must bring it to its end.
    int Run(const std::function<int()>& program) {
        desk.running.start();
        int code = program();
        EXPECT_TRUE(desk.steps.empty()) << "steps left over, the first: " << desk.steps.front().first;
        return code;
    }

    StepDesk desk;
};

}  // namespace qt_test
