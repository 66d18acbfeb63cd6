// input_test.cpp — what a person's input turns into: the messages each input call posts or
// sends, and the refusals while a window is disabled.
#include "tests/harness/harness.h"

namespace {

using harness::CoreTest;
using harness::MakeWindow;
using harness::Recorded;

// Drives the platform's input calls and checks which messages they put in the queue or deliver to
// the window procedure. The recording procedure logs what arrives, and a test may set its own
// answer to stop default handling or to open a box in the middle of a loop. Posted messages show
// up in the log only after the test takes them from the queue and dispatches them. Session end and
// settings changes are checked in the queue itself.
class InputTest : public CoreTest {};

struct InputRow {
    const char* name;
    // Returns whether the input was accepted; it must be false for a disabled window and for a
    // null one.
    std::function<bool(HWND)> act;
    UINT message;
    WPARAM wParam;
};

// The message and wParam are what must reach the procedure, whether the call posts or sends it.
const InputRow kInputRows[] = {
    {"close from the frame", platform::CloseFromFrame, WM_SYSCOMMAND, SC_CLOSE},
    {"a key", [](HWND w) { return platform::PressKey(w, VK_NEXT); }, WM_KEYDOWN, VK_NEXT},
    {"a double click on the icon", platform::DoubleClickIcon, WM_QUERYOPEN, 0},
};

TEST_F(InputTest, InputReachesAnEnabledWindowOnly) {
    // Recorded, not acted on: a close would take the window away before the check.
    Recorded.window = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Answering here keeps SC_CLOSE from the default handling, which would start closing the
        // window.
        if (message == WM_SYSCOMMAND) return 0;
        return std::nullopt;
    };
    for (const InputRow& row : kInputRows) {
        Recorded.log.clear();
        HWND window = MakeWindow();
        EnableWindow(window, FALSE);
        EXPECT_FALSE(row.act(window)) << row.name << " while disabled";
        EnableWindow(window, TRUE);
        EXPECT_TRUE(row.act(window)) << row.name;
        EXPECT_FALSE(row.act(nullptr)) << row.name << " without a window";
        // Posted input arrives through the queue; sent input has arrived already.
        PostMessage(window, WM_NULL, 0, 0);
        // The WM_NULL was posted after the input, so everything the input queued comes out first.
        // It also ends the loop, as GetMessage would wait on an empty queue.
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0) && msg.message != WM_NULL) DispatchMessage(&msg);
        bool arrived = false;
        // The handle is compared too, so a message for some other window does not count.
        for (const auto& d : Recorded.log)
            if (d.window == window && d.message == row.message && d.wParam == row.wParam) arrived = true;
        EXPECT_TRUE(arrived) << row.name;
        DestroyWindow(window);
    }
}

TEST_F(InputTest, SessionEndAndSettingsChangesReachEveryTopLevelWindow) {
    HWND first = MakeWindow();
    HWND second = MakeWindow();
    EnableWindow(second, FALSE);
    platform::EndSession();
    platform::SettingsChanged();
    std::vector<std::pair<HWND, UINT>> posted;
    // Two events for two windows make four messages. They are taken without dispatching, so no
    // default handling can add to them.
    for (int i = 0; i < 4; ++i) {
        MSG msg;
        GetMessage(&msg, nullptr, 0, 0);
        posted.emplace_back(msg.hwnd, msg.message);
    }
    // Each event goes to both windows before the next one follows, and the disabled window is not
    // passed over.
    std::vector<std::pair<HWND, UINT>> expected = {
        {first, WM_QUERYENDSESSION}, {second, WM_QUERYENDSESSION}, {first, WM_WININICHANGE}, {second, WM_WININICHANGE},
    };
    EXPECT_EQ(posted, expected);
}

TEST_F(InputTest, SessionEndClosesEveryOpenBoxAsDismissedAndTheRequestWaitsInTheQueue) {
    HWND window = MakeWindow();
    // Zero is neither of the answers expected below, so a box that never returned would show.
    int outer = 0, inner = 0;
    bool waitingAfterTheBoxes = false;
    scripted::Script script;
    script.EndSession();
    desk.Run(
        [&] {
            // A question whose loop opens an error message, as a tick may while it is asked.
            PostMessage(window, WM_USER, 0, 0);
            // Setting this after the post is early enough: WM_USER is dispatched only once the
            // outer box runs its loop. The inner box then opens inside that loop and has to close
            // first.
            Recorded.window = [&](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (message == WM_USER) inner = MessageBox(w, "Error", nullptr, MB_ICONEXCLAMATION);
                return std::nullopt;
            };
            outer = MessageBox(window, "Merge?", "Notice", MB_ICONEXCLAMATION | MB_YESNOCANCEL);
            MSG msg;
            // The filter and PM_NOREMOVE only look, so the next call can still take the same
            // message.
            waitingAfterTheBoxes = PeekMessage(&msg, window, WM_QUERYENDSESSION, WM_QUERYENDSESSION, PM_NOREMOVE);
            EXPECT_TRUE(PeekMessage(&msg, window, 0, 0, PM_REMOVE));
            EXPECT_EQ(msg.message, WM_QUERYENDSESSION);
            EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "taken by PM_REMOVE";
            return 0;
        },
        script);
    // One session end closes both boxes. A box with just OK reports IDOK when dismissed, while one
    // with a Cancel button reports IDCANCEL.
    EXPECT_EQ(inner, IDOK);
    EXPECT_EQ(outer, IDCANCEL);
    EXPECT_TRUE(waitingAfterTheBoxes);
}

TEST_F(InputTest, MovingTheWindowKeepsItsSizeAndTheSystemMenuMoveAsksThePresentation) {
    HWND window = MakeWindow(0, 120, 80);
    EXPECT_TRUE(platform::SetWindowPosition(window, 300, 200));
    RECT outer = platform::GetWindowInfo(window).outer;
    EXPECT_EQ(outer.left, 300);
    EXPECT_EQ(outer.top, 200);
    // The far edges move with the near ones: 300 + 120 is 420, and 200 + 80 is 280.
    EXPECT_EQ(outer.right, 420);
    EXPECT_EQ(outer.bottom, 280);
    EXPECT_FALSE(platform::SetWindowPosition(nullptr, 0, 0));
    EXPECT_EQ(DefWindowProc(window, WM_SYSCOMMAND, SC_MOVE, 0), 0);
    EXPECT_TRUE(IsWindow(window));
}

}  // namespace
