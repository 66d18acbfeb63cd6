// lastinput.cpp — the desktop's last input and its lock, as the presentation tells them, and
// the message that tells the program to look again.
#include "platform/core.h"

using namespace platform::core;

DWORD GetTickCount() { return static_cast<DWORD>(Shown().MonotonicMilliseconds()); }

BOOL GetLastInputInfo(LASTINPUTINFO* info) {
    if (!info || info->cbSize != sizeof(LASTINPUTINFO)) return FALSE;
    const platform::Presentation::InputState state = Shown().LastInput();
    if (!state.inputKnown && !state.lockKnown) return FALSE;
    info->dwTime = static_cast<DWORD>(state.inputKnown ? state.lastInput : Shown().MonotonicMilliseconds());
    info->fLocked = state.lockKnown && state.locked ? TRUE : FALSE;
    return TRUE;
}

BOOL NotifyLastInput(HWND window, UINT message, DWORD idleMilliseconds) {
    CoreState& s = State();
    if (!window) {
        s.inputWindow = nullptr;
        s.inputMessage = 0;
        Shown().WatchInput(false, 0);
        return TRUE;
    }
    if (!FindWindow(window)) return FALSE;
    s.inputWindow = window;
    s.inputMessage = message;
    Shown().WatchInput(true, idleMilliseconds);
    return TRUE;
}

namespace platform {

void InputStateChanged() {
    const CoreState& s = State();
    if (!s.inputWindow) return;
    // Each message only says "look again": one waiting says it for all that come after it.
    MSG waiting;
    if (PeekMessage(&waiting, s.inputWindow, s.inputMessage, s.inputMessage, PM_NOREMOVE)) return;
    PostMessage(s.inputWindow, s.inputMessage, 0, 0);
}

}  // namespace platform
