// queue.cpp — the message queue and the one loop that GetMessage, modal dialogs and message
// boxes all run.
#include "platform/core.h"

#include <algorithm>

namespace platform::core {

namespace {

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(Shown().NowMilliseconds());
    return msg;
}

// WM_PAINT is made on demand from whatever window WindowToPaint gives, rather than taken from the
// queue; msg is left untouched when there is none.
bool TakePaint(MSG* msg) {
    HWND window = WindowToPaint();
    if (!window) return false;
    *msg = MakeMessage(window, WM_PAINT, 0, 0);
    return true;
}

}  // namespace

// Sources are tried in a fixed order: queued messages, quit, paint, due timers, and only then a
// wait. Each wake starts again from the top unless done says to stop, and on Taken::Done msg has
// not been written.
Taken TakeMessage(MSG* msg, const std::function<bool()>& done) {
    for (;;) {
        CoreState& s = State();
        if (!s.queue.empty()) {
            *msg = s.queue.front();
            s.queue.pop_front();
            return Taken::Message;
        }
        // Quit is looked at only once the queue is empty, so messages posted even after
        // PostQuitMessage still come first. Clearing the flag makes one request yield one WM_QUIT.
        if (s.quitPosted) {
            s.quitPosted = false;
            *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
            return Taken::Quit;
        }
        if (TakePaint(msg)) return Taken::Message;
        if (TakeDueTimer(msg, Shown().NowMilliseconds())) return Taken::Message;
        std::int64_t due = -1;
        // Without a next timer the wait is given -1, whatever the call left in due.
        if (!NextTimerDue(&due)) due = -1;
        Shown().WaitForInput(due);
        // Input such as an answer to a message box changes state without posting anything.
        if (done && done()) return Taken::Done;
    }
}

// done is asked before each take as well, since a dispatched message may have ended the dialog.
void RunModalLoop(const std::function<bool()>& done) {
    while (!done()) {
        MSG msg;
        switch (TakeMessage(&msg, done)) {
        case Taken::Done:
            return;
        case Taken::Quit:
            // Taking WM_QUIT cleared the flag, so it is posted again for the loop outside: with
            // exit code 3, each nested modal loop returns in turn and the outer GetMessage still
            // gets WM_QUIT with wParam 3.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        case Taken::Message:
            DispatchMessage(&msg);
            break;
        }
    }
}

void DropQueuedMessages(HWND window) {
    std::erase_if(State().queue, [window](const MSG& m) { return m.hwnd == window; });
}

}  // namespace platform::core

using namespace platform::core;

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!FindWindow(window)) return FALSE;
    State().queue.push_back(MakeMessage(window, message, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* w = FindWindow(window);
    if (!w || !w->procedure) return 0;
    // The record may be gone when the procedure returns; nothing of it is used afterwards.
    WindowProcedure procedure = w->procedure;
    return procedure(window, message, wParam, lParam);
}

BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
    MSG taken;
    // With no done to ask, Taken::Done cannot come back, so taken is always filled.
    Taken t = TakeMessage(&taken, nullptr);
    if (msg) *msg = taken;
    return t == Taken::Quit ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Only the queue is searched, without waiting: a pending quit, paint or timer is not seen here.
// The first match may lie behind other messages, which keep their order.
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    auto& queue = State().queue;
    const bool anyNumber = filterMin == 0 && filterMax == 0;
    auto found = std::find_if(queue.begin(), queue.end(), [&](const MSG& m) {
        return (!window || m.hwnd == window) && (anyNumber || (m.message >= filterMin && m.message <= filterMax));
    });
    if (found == queue.end()) return FALSE;
    if (msg) *msg = *found;
    if (remove & PM_REMOVE) queue.erase(found);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    CoreState& s = State();
    s.quitPosted = true;
    s.quitCode = exitCode;
}
