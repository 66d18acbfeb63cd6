// input.cpp — what a person does to the windows, as the presentation reports it. Menus,
// dialogs and message boxes take their own input in their own files.
#include "platform/core.h"

namespace platform {

using namespace core;

namespace {

WindowRecord* WindowTakingInput(HWND window) {
    WindowRecord* w = FindWindow(window);
    return w && w->enabled ? w : nullptr;
}

void PostToTopLevel(UINT message) {
    for (HWND window : State().creationOrder) {
        WindowRecord* w = FindWindow(window);
        if (w && !w->isDialog) PostMessage(window, message, 0, 0);
    }
}

}  // namespace

bool PressKey(HWND window, WPARAM virtualKey) {
    if (!WindowTakingInput(window)) return false;
    return PostMessage(window, WM_KEYDOWN, virtualKey, 1) != FALSE;
}

bool ScrollAction(HWND window, int bar, WPARAM code, int position) {
    // Only the vertical bar has a message in this layer.
    if (bar != SB_VERT || !WindowTakingInput(window)) return false;
    if (!GetScrollBar(window, bar).visible) return false;
    return PostMessage(window, WM_VSCROLL, code, MAKELONG(static_cast<WORD>(position), 0)) != FALSE;
}

bool SetClientSize(HWND window, int width, int height) {
    WindowRecord* w = FindWindow(window);
    if (!w || width < 0 || height < 0) return false;
    w->pixels.width = width;
    w->pixels.height = height;
    w->pixels.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    w->written = RECT{0, 0, width, height};
    Shown().PixelsFilled(window, RECT{0, 0, width, height});
    w = FindWindow(window);
    if (!w) return false;
    Invalidate(*w, nullptr, true);
    WPARAM kind = w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED;
    SendMessage(window, WM_SIZE, kind, MAKELONG(static_cast<WORD>(width), static_cast<WORD>(height)));
    return true;
}

bool SetWindowPosition(HWND window, int x, int y) {
    WindowRecord* w = FindWindow(window);
    if (!w) return false;
    int width = w->outer.right - w->outer.left;
    int height = w->outer.bottom - w->outer.top;
    w->outer = RECT{x, y, x + width, y + height};
    SendMessage(window, WM_MOVE, 0, MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
    return true;
}

bool DoubleClickIcon(HWND window) {
    if (!WindowTakingInput(window)) return false;
    // A nonzero answer lets the icon open into the normal window.
    if (SendMessage(window, WM_QUERYOPEN, 0, 0)) {
        WindowRecord* w = FindWindow(window);
        if (w && w->minimized) ShowWindow(window, SW_RESTORE);
    }
    return true;
}

bool CloseFromFrame(HWND window) {
    if (!WindowTakingInput(window)) return false;
    return PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE;
}

void EndSession() {
    // A box waits for a person who is leaving: it closes at once, so the request reaches the
    // program's windows whatever question was open.
    State().sessionEnded = true;
    DismissMessageBoxes();
    PostToTopLevel(WM_QUERYENDSESSION);
}

void EndSessionAtOnce() {
    State().sessionEnded = true;
    DismissMessageBoxes();
    // Sent, not posted: the loops that would deliver a posted message never run again.
    for (HWND window : std::vector<HWND>(State().creationOrder)) {
        WindowRecord* w = FindWindow(window);
        if (w && !w->isDialog) SendMessage(window, WM_ENDSESSION, TRUE, 0);
    }
    ReleaseSessionLocks();
    CloseClockChannel();
}

void SettingsChanged() { PostToTopLevel(WM_WININICHANGE); }

}  // namespace platform
