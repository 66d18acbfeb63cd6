// windows.cpp — window classes, windows, their texts, visibility and enabled state, and the
// default handling of messages.
#include "platform/core.h"

#include <algorithm>
#include <string_view>

#include "platform/utf8.h"

namespace platform::core {

// The enabled flag and the WS_DISABLED style bit say the same thing, so they change here together.
// An unknown handle or an unchanged state returns before the presentation is told.
void SetEnabled(HWND window, bool enabled) {
    WindowRecord* w = FindWindow(window);
    if (!w || w->enabled == enabled) return;
    w->enabled = enabled;
    w->style = enabled ? (w->style & ~WS_DISABLED) : (w->style | WS_DISABLED);
    Shown().WindowChanged(window);
}

// Finds the class by name on each call. The result is null when no such class is registered, so
// callers test it before use.
const ClassRecord* ClassOf(const WindowRecord& window) {
    auto& classes = State().classes;
    auto it = classes.find(window.className);
    return it == classes.end() ? nullptr : &it->second;
}

namespace {

RECT OuterRect(int x, int y, int width, int height) {
    // CW_USEDEFAULT in x places the window at the screen's corner (y is then ignored); in
    // width it gives half the screen each way.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = Shown().ScreenWidth() / 2;
        height = Shown().ScreenHeight() / 2;
    }
    // A negative size counts as zero, so the right edge never lies left of the left one: x 10 with
    // width 300 gives 310, with width -5 it gives 10.
    return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

// Returns 1 only when the class brush really filled the client area. An unknown window, a class
// without a background or a failed fill gives 0, which means the background is not erased.
LRESULT EraseBackground(HWND window, HDC dc) {
    WindowRecord* w = FindWindow(window);
    if (!w) return 0;
    const ClassRecord* c = ClassOf(*w);
    if (!c || !c->background) return 0;
    RECT client = ClientRect(*w);
    return FillRect(dc, &client, c->background) ? 1 : 0;
}

LRESULT ValidateByPainting(HWND window) {
    PAINTSTRUCT ps;
    // EndPaint runs only after a BeginPaint that succeeded, since it needs the ps filled in by
    // that call.
    if (BeginPaint(window, &ps)) EndPaint(window, &ps);
    return 0;
}

LRESULT SystemCommand(HWND window, WPARAM command) {
    // The low four bits of a system command are reserved for the system, so they are masked off
    // before comparing: 0xF012 is handled as 0xF010.
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        // Goes through the window's own procedure instead of destroying directly, so the program
        // can handle WM_CLOSE itself. If it passes the message on, DefWindowProc destroys the
        // window.
        SendMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case SC_MOVE:
        Shown().MoveRequested(window);
        return 0;
    default:
        return 0;
    }
}

}  // namespace

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

// Returns 0 for a missing or empty name and for a name already registered, whose first record
// stays as it was. A null procedure is accepted here, but CreateWindow then refuses the class.
ATOM RegisterClass(const WNDCLASS* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName) return 0;
    CoreState& s = State();
    std::string key = windowClass->lpszClassName;
    if (s.classes.count(key)) return 0;
    ClassRecord c;
    c.name = windowClass->lpszClassName;
    c.procedure = windowClass->lpfnWndProc;
    c.style = windowClass->style;
    c.icon = windowClass->hIcon;
    c.cursor = windowClass->hCursor;
    c.background = windowClass->hbrBackground;
    s.classes.emplace(key, c);
    return s.nextAtom++;
}

// Stores the record and announces it before sending WM_CREATE, so the procedure can already use
// its handle with the other functions here. The menu and instance arguments are ignored.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU, HINSTANCE, void* param) {
    CoreState& s = State();
    if (!className) return nullptr;
    auto c = s.classes.find(className);
    if (c == s.classes.end() || !c->second.procedure) return nullptr;

    Handle id = NewHandle();
    HWND window = As<HWND>(id);
    WindowRecord w;
    w.handle = window;
    w.className = c->second.name;
    w.procedure = c->second.procedure;
    w.text = windowName ? windowName : "";
    w.style = style;
    w.outer = OuterRect(x, y, width, height);
    // The three flags start from the style bits, and SetEnabled and ShowWindow keep both in step
    // later. WS_VISIBLE with WS_DISABLED gives visible true, enabled false.
    w.visible = (style & WS_VISIBLE) != 0;
    w.minimized = (style & WS_MINIMIZE) != 0;
    w.enabled = (style & WS_DISABLED) == 0;
    // A parent handle that names no existing window leaves the new window without an owner.
    w.owner = FindWindow(parent) ? parent : nullptr;
    // The record is moved away here, so from now on it must be reached through FindWindow and not
    // through w.
    s.windows.emplace(id, std::move(w));
    s.creationOrder.push_back(window);
    Shown().WindowCreated(window);

    // An answer of -1 refuses the creation. The full DestroyWindow path then runs, so the
    // procedure also gets WM_DESTROY; if the window is already gone, that call does nothing.
    if (SendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // WM_CREATE may have destroyed the window on its own.
    if (!FindWindow(window)) return nullptr;
    // Visibility is read afresh because the WM_CREATE handler may have called ShowWindow.
    if (FindWindow(window)->visible) Shown().WindowChanged(window);
    return window;
}

BOOL DestroyWindow(HWND window) {
    WindowRecord* w = FindWindow(window);
    if (!w) return FALSE;
    // A handler that calls DestroyWindow again during WM_DESTROY ends here, so the message is not
    // sent twice; the outer call finishes the work.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Sent while the record still exists, so the handler can still read the window's text and
    // state. The pointer w is not used after this call.
    SendMessage(window, WM_DESTROY, 0, 0);
    // These follow the handler, so that whatever it still set up for this window is dropped as
    // well.
    DropTimers(window);
    DropQueuedMessages(window);
    DropMenu(window);
    DropContexts(window);
    CoreState& s = State();
    s.windows.erase(Id(window));
    std::erase(s.creationOrder, window);
    // Told last, when the handle is no longer found or listed in the creation order.
    Shown().WindowDestroyed(window);
    return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindow(window) ? TRUE : FALSE; }

BOOL SetWindowText(HWND window, LPCSTR text) {
    WindowRecord* w = FindWindow(window);
    if (!w) return FALSE;
    w->text = text ? text : "";
    Shown().WindowChanged(window);
    return TRUE;
}

// A null text counts as empty, and setting the same tip again tells the presentation nothing. With
// an empty tip, GetIconTip falls back to the window's text.
BOOL SetIconTip(HWND window, LPCSTR text) {
    WindowRecord* w = FindWindow(window);
    if (!w) return FALSE;
    const std::string_view tip = text ? text : "";
    if (tip == w->iconTip) return TRUE;
    w->iconTip = tip;
    Shown().IconTextsChanged(window);
    return TRUE;
}

BOOL SetIconLine(HWND window, LPCSTR whole, LPCSTR tail) {
    WindowRecord* w = FindWindow(window);
    if (!w) return FALSE;
    const std::string_view first = whole ? whole : "";
    const std::string_view last = tail ? tail : "";
    // Both parts are compared before either is stored, so a change to one or both gives a single
    // notification.
    if (first == w->lineWhole && last == w->lineTail) return TRUE;
    w->lineWhole = first;
    w->lineTail = last;
    Shown().IconTextsChanged(window);
    return TRUE;
}

// For an unknown window the buffer still becomes an empty string. A null buffer or a size below 1
// returns 0 with nothing written.
int GetWindowText(HWND window, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    WindowRecord* w = FindWindow(window);
    if (!w) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int>(CopyUtf8(buffer, static_cast<std::size_t>(size), w->text.c_str(), w->text.size()));
}

// Returns whether the window was visible before, not whether the call succeeded, so FALSE also
// comes back for a window that was hidden until now.
BOOL ShowWindow(HWND window, int command) {
    WindowRecord* w = FindWindow(window);
    if (!w) return FALSE;
    bool wasVisible = w->visible;
    bool wasMinimized = w->minimized;
    switch (command) {
    case SW_HIDE:
        // The minimized flag stays as it is, so a minimized window that is hidden and then shown
        // by the default case comes back minimized.
        w->visible = false;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        w->visible = true;
        w->minimized = true;
        break;
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_RESTORE:
        w->visible = true;
        w->minimized = false;
        break;
    default:
        w->visible = true;
        break;
    }
    w->style = w->visible ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
    w->style = w->minimized ? (w->style | WS_MINIMIZE) : (w->style & ~WS_MINIMIZE);
    // Repeating the current state causes no repaint and no notification.
    if (w->visible != wasVisible || w->minimized != wasMinimized) {
        // Newly shown pixels need painting, whatever size the presentation gives them next.
        if (w->visible) Invalidate(*w, nullptr, true);
        Shown().WindowChanged(window);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    WindowRecord* w = FindWindow(window);
    if (!w || !rect) return FALSE;
    *rect = ClientRect(*w);
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    WindowRecord* w = FindWindow(window);
    if (!w) return FALSE;
    // Read before SetEnabled changes it, because the result reports the earlier state.
    bool wasDisabled = !w->enabled;
    SetEnabled(window, enable != FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    WindowRecord* w = FindWindow(window);
    return w && w->enabled ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return Shown().ScreenWidth();
    case SM_CYSCREEN: return Shown().ScreenHeight();
    case SM_CXICON:
    case SM_CYICON: return Shown().IconSize();
    default: return 0;
    }
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_ERASEBKGND:
        return EraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
        // A procedure that leaves WM_PAINT to us must not get it again and again.
        return ValidateByPainting(window);
    case WM_SYSCOMMAND:
        return SystemCommand(window, wParam);
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

namespace platform {

// Returns a copy in creation order, hidden windows included, so a caller can destroy windows while
// walking it.
std::vector<HWND> TopLevelWindows() { return State().creationOrder; }

WindowInfo GetWindowInfo(HWND window) {
    WindowInfo info;
    WindowRecord* w = FindWindow(window);
    if (!w) return info;
    info.handle = w->handle;
    info.className = w->className;
    info.text = w->text;
    info.iconTip = w->iconTip;
    info.lineWhole = w->lineWhole;
    info.lineTail = w->lineTail;
    info.style = w->style;
    info.outer = w->outer;
    info.visible = w->visible;
    info.minimized = w->minimized;
    info.enabled = w->enabled;
    info.isDialog = w->isDialog;
    info.owner = w->owner;
    return info;
}

// Gives the tip as stored, without the fallback to the window's text that GetIconTip makes.
IconTexts GetIconTexts(HWND window) {
    const WindowRecord* w = FindWindow(window);
    if (!w) return {};
    return {w->text, w->iconTip, w->lineWhole, w->lineTail};
}

const std::string& GetIconTip(HWND window) {
    // The function returns a reference, so an unknown window needs an empty string that outlives
    // the call.
    static const std::string none;
    const WindowRecord* w = FindWindow(window);
    if (!w) return none;
    return w->iconTip.empty() ? w->text : w->iconTip;
}

// Points into the window's record, so the pointer must not be used after DestroyWindow.
const Framebuffer* GetFramebuffer(HWND window) {
    WindowRecord* w = FindWindow(window);
    return w ? &w->pixels : nullptr;
}

HICON GetWindowIcon(HWND window) {
    WindowRecord* w = FindWindow(window);
    if (!w) return nullptr;
    const ClassRecord* c = ClassOf(*w);
    return c ? c->icon : nullptr;
}

}  // namespace platform
