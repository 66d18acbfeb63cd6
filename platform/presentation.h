// presentation.h — the one narrow interface between the headless core and whatever shows it.
//
// The core owns all state (windows, texts, update regions, scroll bars, timers, menus, dialog
// controls, pixels). A presentation shows that state and turns a person's input into the
// calls below; the desktop one lives in platform/qt/, the scripted one in tests/scripted/.
// Nothing here includes Qt.
//
// Threading: everything runs on the program's one thread. The core calls the presentation
// only from inside its calls; the presentation calls the input functions below only from
// inside Presentation::WaitForInput (or from a notification), never from another thread.
#pragma once

#include "platform/win.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A window's pixels: 0x00RRGGBB per pixel, rows top to bottom. The presentation may read
// them at any time (the tray icon, the mini window, the help window all show them).
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// What the core tells a presentation about a window.
struct WindowInfo {
    HWND handle = nullptr;
    std::string className;
    std::string text;
    std::string iconTip;   // what pointing at the icon shows; empty: the text
    // The line under the fallback window's face: lineWhole always whole, then lineTail, cut at
    // its end where the window is too narrow; both empty: the icon tip, or else the text.
    std::string lineWhole;
    std::string lineTail;
    DWORD style = 0;
    RECT outer{};          // the rectangle given to CreateWindow (the presentation may move it)
    bool visible = false;
    bool minimized = false;   // shown as the icon (SW_SHOWMINNOACTIVE and friends)
    bool enabled = true;
    bool isDialog = false;
    HWND owner = nullptr;     // a dialog's or message box's owner
};

struct ScrollBarInfo {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    bool visible = false;   // hidden while the range is 0 to 0
};

struct MenuItemInfo {
    UINT id = 0;           // the command; 0 for a separator
    std::string text;      // with its & mnemonic and any \t shortcut text
    bool separator = false;
    bool checked = false;
    bool grayed = false;
};

struct ControlInfo {
    ControlKind kind = ControlKind::Static;
    int id = -1;
    std::string text;
    RECT rect{};           // in dialog units, as the template gives it
    DWORD style = 0;
    bool checked = false;
    int limit = 0;         // an edit control's most characters (EM_LIMITTEXT); 0: none
    // The list of completions that shows under an edit control (SetDlgItemCompletions), in
    // its order; empty: none shows.
    std::vector<std::string> completions;
    int chosen = -1;       // the item of the list chosen with Down and Up; -1: none
};

struct MessageBoxInfo {
    int serial = 0;        // counts every box of the run from 1
    HWND owner = nullptr;
    std::string text;
    std::string caption;   // the default caption "Error" when the program gave none
    UINT style = 0;
};

class Presentation {
public:
    virtual ~Presentation() = default;

    // The calendar time in milliseconds since 1970: the one clock of time(), localtime() and
    // the window timers.
    virtual std::int64_t NowMilliseconds() = 0;
    // The monotonic clock in milliseconds (crt::monotonic): it stands still while the computer
    // sleeps and does not move when the calendar time is set. A presentation whose clock knows
    // neither may leave it following NowMilliseconds, which then never shows a gap.
    virtual std::int64_t MonotonicMilliseconds() { return NowMilliseconds(); }

    // What the desktop tells of the person at the computer (GetLastInputInfo): the monotonic
    // moment of the last keyboard or pointer input, and whether the session is locked. The
    // default tells neither. One that learns of input only by the idle time watched may tell
    // an input less than that long ago as now.
    struct InputState {
        bool inputKnown = false;
        std::int64_t lastInput = 0;   // MonotonicMilliseconds() at the last input
        bool lockKnown = false;
        bool locked = false;
    };
    virtual InputState LastInput() { return {}; }
    // From now on, call platform::InputStateChanged when the input has been idle for
    // idleMilliseconds (0: never), at the first input after that, and at each lock and unlock;
    // watch false: no more. Events of the desktop, never a poll.
    virtual void WatchInput(bool /*watch*/, std::int64_t /*idleMilliseconds*/) {}
    // From now on, call platform::ServeClockChannel whenever the descriptor (a listening
    // socket) is readable; -1: no more. A presentation that never does leaves the channel
    // unserved (a test serves it itself).
    virtual void WatchChannel(int /*descriptor*/) {}

    // Called by the core when it has nothing to do: returns once input may have arrived (an
    // input call below was made), or once the clock reaches dueMilliseconds (-1: no timer).
    // Never busy-waits.
    virtual void WaitForInput(std::int64_t dueMilliseconds) = 0;

    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    virtual int IconSize() { return 32; }

    // The system font.
    virtual TEXTMETRIC FontMetrics() = 0;
    // Draws text into the window's pixels at (x, y) (top-left corner), clipped to clip.
    virtual void DrawText(HWND window, Framebuffer& pixels, int x, int y, const std::string& text,
                          COLORREF color, const RECT& clip) = 0;

    // Notifications; the default does nothing.
    virtual void WindowCreated(HWND) {}
    virtual void WindowChanged(HWND) {}   // text, visibility, enabled state, style
    // The icon tip or the line under the face alone changed, as each tick changes them.
    virtual void IconTextsChanged(HWND window) { WindowChanged(window); }
    virtual void WindowDestroyed(HWND) {}
    // A paint ended: changed bounds the pixels that differ from those of the window's previous
    // notification (the whole client area after a resize), empty when the paint changed none.
    virtual void WindowPainted(HWND, const RECT& /*changed*/) {}
    // A rectangle of the pixels was filled (FillRect, erasing, a resize's clearing): text
    // drawn there is gone. ScrollWindow moved the pixels, and the text on them, by (dx, dy).
    virtual void PixelsFilled(HWND, const RECT& /*filled*/) {}
    virtual void PixelsScrolled(HWND, int /*dx*/, int /*dy*/) {}
    virtual void ScrollBarChanged(HWND) {}
    virtual void MenuChanged(HMENU) {}
    virtual void MessageBoxOpened(const MessageBoxInfo&) {}
    virtual void MessageBoxClosed(int /*serial*/, int /*answer*/) {}
    virtual void DialogOpened(HWND) {}    // after WM_INITDIALOG
    virtual void DialogClosed(HWND) {}
    virtual void ControlChanged(HWND /*dialog*/, int /*id*/) {}
    virtual void CursorChanged(HCURSOR, int /*showCount*/) {}
    // SC_MOVE reached DefWindowProc: the presentation may let the person move the window.
    virtual void MoveRequested(HWND) {}
    // WinExec started a program: its argument vector, the program first.
    virtual void Launched(const std::vector<std::string>& /*argv*/) {}
};

// Installs the presentation (not owned) that the core uses from now on.
void UsePresentation(Presentation* presentation);
// Never NULL: until a presentation is installed, a headless one on the system clock.
Presentation* CurrentPresentation();

// Installs the resources that LoadIcon, LoadString and the dialogs look things up in.
void UseResources(const ResourceTable& resources);

// ---- State a presentation reads --------------------------------------------------------------

std::vector<HWND> TopLevelWindows();              // in creation order
WindowInfo GetWindowInfo(HWND window);            // a default record for no window
// What pointing at the icon shows (its tip, or else the window text), read in place: a tick
// looks at it without copying the record. Empty for no window.
const std::string& GetIconTip(HWND window);
// The window text, the icon tip and the line's parts, read in place, as GetWindowInfo has
// them; valid until the window's texts next change. All empty for no window.
struct IconTexts {
    std::string_view text;
    std::string_view iconTip;
    std::string_view lineWhole;
    std::string_view lineTail;
};
IconTexts GetIconTexts(HWND window);
const Framebuffer* GetFramebuffer(HWND window);   // NULL for no window
// Whether a BeginPaint of the window has not ended yet: its EndPaint tells WindowPainted, so
// what changes meanwhile can be shown with the paint's pixels.
bool PaintOpen(HWND window);
// The window painted as it would look with a client area of width x height, into *pixels,
// the window itself left as it was: its size, pixels, update region and what the
// presentation was last told of. Its procedure gets WM_SIZE with that size, the erase and
// WM_PAINT of the whole area, then WM_SIZE with its own size again, so a procedure whose
// WM_SIZE only notes the size paints exactly what a resize to that size would show. The
// presentation is told of none of it, except that a change the paint made to the window's
// text or icon tip is told once, at the end. False, with *pixels untouched, for no window,
// a side outside 1 to 32767, or a call made from inside such a paint.
bool PaintAtSize(HWND window, int width, int height, Framebuffer* pixels);
ScrollBarInfo GetScrollBar(HWND window, int bar);
HMENU SystemMenuOf(HWND window);                  // NULL until GetSystemMenu made it
std::vector<MenuItemInfo> GetMenuItems(HMENU menu);
// The innermost open modal dialog, or NULL.
HWND ActiveDialog();
const DialogTemplate* GetDialogTemplate(HWND dialog);
std::vector<ControlInfo> GetDialogControls(HWND dialog);   // in template (tab) order
// The open message box, if any (innermost).
bool GetOpenMessageBox(MessageBoxInfo* info);
HICON GetWindowIcon(HWND window);                 // the class icon
// The pixels of an icon resource, 32 x 32.
const Framebuffer* GetIconPixels(HICON icon);
// Tells apart the cursor shapes that LoadCursor gives: true for the hourglass.
bool IsWaitCursor(HCURSOR cursor);
// The settings file's path, as the profile calls use it now (the desktop watches it).
std::string ProfilePath();

// ---- Input: what a person does --------------------------------------------------------------
// Each returns false (and does nothing) when there is nothing to act on: no such window,
// item or control, a greyed item, or a window disabled by an open dialog or message box.

// Chooses a command of the window's system menu: posts WM_SYSCOMMAND with it.
bool ChooseMenuCommand(HWND window, UINT command);
// Answers the open message box (IDOK, IDYES, IDNO, IDCANCEL; a box with only OK takes
// IDOK or IDCANCEL).
bool AnswerMessageBox(int answer);
// A click on a button or radio button of the open dialog: WM_COMMAND with its identifier.
bool ClickControl(HWND dialog, int id);
// Replaces the text of an edit control, as typing it would: a text beyond the control's
// limit keeps its first characters up to the limit.
bool TypeText(HWND dialog, int id, const std::string& text);
// Enter (the default push button) and Escape (IDCANCEL) in the open dialog; while a list of
// completions shows, Enter takes the item chosen into its field (none chosen: the field keeps
// what was typed) and Escape closes the list, and neither reaches the dialog procedure.
bool PressEnter(HWND dialog);
bool PressEscape(HWND dialog);
// Down and Up in the open dialog: they choose in the list of completions that shows, the
// choice going round from none to the first item, down to the last, and back to none (Up the
// other way). False when no list shows.
bool PressDown(HWND dialog);
bool PressUp(HWND dialog);
// A click on an item of the list under the edit control: the item goes into the field as
// Enter would take it. False when no list shows or it has no such item.
bool ChooseCompletion(HWND dialog, int id, int index);
// The list under the edit control closes without taking anything (the field lost the focus);
// false when none showed.
bool CloseCompletions(HWND dialog, int id);
// A key pressed in a window: WM_KEYDOWN with the virtual key.
bool PressKey(HWND window, WPARAM virtualKey);
// The scroll bar of a window acted on: WM_VSCROLL (bar SB_VERT) with the code; position
// for SB_THUMBTRACK and SB_THUMBPOSITION.
bool ScrollAction(HWND window, int bar, WPARAM code, int position);
// The presentation gives the window its client size: the pixels are resized and cleared,
// the whole window is invalidated, and WM_SIZE is sent with the size.
bool SetClientSize(HWND window, int width, int height);
// The window moved on the screen (its outer rectangle's new top-left corner).
bool SetWindowPosition(HWND window, int x, int y);
// The part of a window that the presentation needs painted again (uncovered).
bool InvalidateFromPresentation(HWND window);
// A double click on the icon: sends WM_QUERYOPEN.
bool DoubleClickIcon(HWND window);
// The window manager's close or Alt+F4: WM_SYSCOMMAND SC_CLOSE (refused while disabled).
bool CloseFromFrame(HWND window);
// The desktop session ends: every open message box closes as dismissed (Cancel where it has
// one, else No or OK), and so does every box opened from now on, at once and unseen; then
// WM_QUERYENDSESSION is posted to every top-level window. Each request does both, however
// many arrive; what an open dialog does is the program's choice.
void EndSession();
// The desktop is gone at once (the connection to the display broke): nothing can be shown or
// asked any more. Every open message box closes as dismissed, later ones answer as dismissed
// unseen, WM_ENDSESSION (wParam TRUE) is sent to every top-level window, so that each saves
// its work within that message, and the locks and the clock channel are let go. The caller
// ends the process as soon as this returns: nothing the program left waiting on its stack (an
// open dialog's loop, say) may run again.
void EndSessionAtOnce();
// The settings file changed on disk: WM_WININICHANGE posted to every top-level window.
void SettingsChanged();
// The input went idle for the watched time, came back after it, or the session was locked or
// unlocked: the message NotifyLastInput asked for is posted, unless one already waits.
void InputStateChanged();

}  // namespace platform

namespace platform {

// The entry point's work, shared by every main(): calls WinMain with a copy of the command line
// (the program's own root makes it from the arguments). A command line longer than
// LOG_NAME_SIZE - 1 bytes (143, the capacity of the log name) is refused with the message box
// "The log file name is too long." and the exit code 1, rather than cut to another file's
// name. The presentation and the resources must be installed first.
int RunWinMain(const char* commandLine);

}  // namespace platform
