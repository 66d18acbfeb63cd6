// harness.h — what the contract tests of the core share: a window procedure that records what
// reaches it (and can be told how to answer), and a small resource table.
#pragma once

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
    std::int64_t at;   // the clock when it arrived
};

// The state of the recording procedure; reset by every test through the fixture.
struct Recorder {
    std::vector<Delivery> log;
    // Answers a message itself when it returns a value; otherwise the default handling runs.
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;
};
inline Recorder Recorded;

inline std::vector<UINT> MessagesOf(UINT message) {
    std::vector<UINT> found;
    for (const Delivery& d : Recorded.log)
        if (d.message == message) found.push_back(message);
    return found;
}

inline int CountOf(UINT message) { return static_cast<int>(MessagesOf(message).size()); }

inline LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Recorded.log.push_back(Delivery{window, message, wParam, lParam, platform::CurrentPresentation()->NowMilliseconds()});
    if (Recorded.answer)
        if (auto result = Recorded.answer(window, message, wParam, lParam)) return *result;
    return DefWindowProc(window, message, wParam, lParam);
}

inline constexpr const char* kTestClass = "ContractTest";

// Registers the test class (once per platform state) and creates a window of it.
inline HWND MakeWindow(DWORD style = 0, int width = 100, int height = 50, HWND owner = nullptr,
                       HBRUSH background = nullptr) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProcedure;
    wc.hbrBackground = background;
    wc.lpszClassName = kTestClass;
    RegisterClass(&wc);
    return CreateWindow(kTestClass, "test", style, 0, 0, width, height, owner, nullptr, nullptr, nullptr);
}

// Dialog PICK: three radio buttons 101 to 103, an edit control 110, OK (default), Cancel, a
// group box 120 and a button 130.
inline constexpr DialogControl kPickControls[] = {
    {ControlKind::Static, -1, "Pick one", 4, 4, 80, 8, WS_CHILD | WS_VISIBLE | SS_CENTER},
    {ControlKind::Button, 120, "Group", 4, 14, 90, 40, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
    {ControlKind::Button, 101, "&One", 8, 20, 40, 10, WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON},
    {ControlKind::Button, 102, "&Two", 8, 30, 40, 10, WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON},
    {ControlKind::Button, 103, "T&hree", 8, 40, 40, 10, WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON},
    {ControlKind::Edit, 110, "", 4, 60, 90, 12, WS_CHILD | WS_VISIBLE | ES_LEFT},
    {ControlKind::Button, 130, "&More", 4, 76, 30, 14, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
    {ControlKind::Button, IDOK, "OK", 40, 76, 30, 14, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON},
    {ControlKind::Button, IDCANCEL, "Cancel", 74, 76, 30, 14, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
};
// Dialog PLAIN: an OK that is not the default push button, and the button 140 that is.
inline constexpr DialogControl kPlainControls[] = {
    {ControlKind::Button, IDOK, "OK", 4, 4, 30, 14, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON},
    {ControlKind::Button, 140, "Go", 40, 4, 30, 14, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON},
};
inline constexpr DialogTemplate kDialogs[] = {
    {"PICK", WS_POPUP | WS_DLGFRAME, 10, 10, 110, 96, nullptr, kPickControls,
     static_cast<int>(std::size(kPickControls))},
    {"PLAIN", WS_POPUP | WS_DLGFRAME, 10, 10, 80, 24, "Plain", kPlainControls,
     static_cast<int>(std::size(kPlainControls))},
};

inline constexpr IconResource kIcons[] = {
    {"DOT",
     {"Rk", "GB", "W", "w", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
      "", "", "", "", ""}},
};

inline constexpr StringResource kStrings[] = {
    {100, "Scroll the text"},
    {101, "caf\xC3\xA9"},
};

inline constexpr ResourceTable kResources = {
    kIcons, static_cast<int>(std::size(kIcons)), kDialogs, static_cast<int>(std::size(kDialogs)),
    kStrings, static_cast<int>(std::size(kStrings)),
};

// A fresh desk with the test resources installed and the recorder emptied.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Recorded = Recorder{};
        platform::UseResources(kResources);
    }
    void TearDown() override { Recorded = Recorder{}; }

    scripted::Desk desk;
};

}  // namespace harness
