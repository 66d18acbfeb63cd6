// core.h — the headless core's own records and the helpers its source files share. Not for the
// program: the program sees only win.h, a presentation only presentation.h.
//
// Every handle the core gives out is a number from one counter, cast to the handle type and
// looked up in the maps below; a handle is never dereferenced, so a stale one simply finds
// nothing. All state lives in one CoreState record that ResetPlatformState replaces whole.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/presentation.h"
#include "platform/testing.h"
#include "platform/win.h"

namespace platform::core {

using Handle = std::uintptr_t;

template <typename H>
Handle Id(H handle) { return reinterpret_cast<Handle>(handle); }
template <typename H>
H As(Handle id) { return reinterpret_cast<H>(id); }

struct ClassRecord {
    std::string name;
    WindowProcedure procedure = nullptr;
    UINT style = 0;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

struct ScrollBarRecord {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
};

// The update region is kept as its bounding rectangle, which is all BeginPaint reports.
struct UpdateRegion {
    bool invalid = false;
    RECT bounds{};
    bool erase = false;
    std::uint64_t since = 0;   // orders WM_PAINT: the oldest invalidation first
};

struct WindowRecord {
    HWND handle = nullptr;
    std::string className;
    WindowProcedure procedure = nullptr;
    std::string text;
    std::string iconTip;
    std::string lineWhole;
    std::string lineTail;
    DWORD style = 0;
    RECT outer{};
    bool visible = false;
    bool minimized = false;
    bool enabled = true;
    bool isDialog = false;
    bool destroying = false;
    HWND owner = nullptr;
    Framebuffer pixels;
    RECT written{};        // bounds the pixels written since they were last told
    UpdateRegion region;   // only update.cpp changes it
    Framebuffer shown;     // the pixels last told to the presentation; only update.cpp changes it
    ScrollBarRecord vertical;
    ScrollBarRecord horizontal;
    HMENU systemMenu = nullptr;
};

struct MenuItem {
    UINT id = 0;
    std::string text;
    UINT flags = 0;   // MF_SEPARATOR, MF_CHECKED, MF_GRAYED, MF_DISABLED
};

struct MenuRecord {
    HWND window = nullptr;
    std::vector<MenuItem> items;
};

struct TimerRecord {
    HWND window = nullptr;
    UINT id = 0;
    UINT period = 0;
    std::int64_t due = 0;
    std::uint64_t order = 0;   // breaks ties between timers due at the same moment
};

struct BrushRecord {
    COLORREF color = 0;
    bool stock = false;   // the default brush of every context; never deleted
};

struct ContextRecord {
    HWND window = nullptr;
    RECT clip{};
    bool fromPaint = false;
    HGDIOBJ brush = nullptr;
    int backgroundMode = OPAQUE;
    COLORREF backgroundColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
};

struct IconRecord {
    std::string name;
    Framebuffer pixels;
};

enum class CursorShape { Arrow, Wait };

// What an edit control offers as a person types (SetDlgItemCompletions).
struct CompletionSource {
    std::vector<std::string> texts;
    int shown = 0;
};

struct DialogRecord {
    HWND window = nullptr;
    const DialogTemplate* dialogTemplate = nullptr;
    DialogProcedure procedure = nullptr;
    std::vector<ControlInfo> controls;
    bool ended = false;
    int result = 0;
    std::map<int, CompletionSource> completionSources;   // by edit control
};

struct MessageBoxRecord {
    MessageBoxInfo info;
    bool answered = false;
    int answer = 0;
};

// Orders names as strcmpi compares them, so that a name is found in any letter case.
struct NameOrder {
    bool operator()(const std::string& a, const std::string& b) const { return strcmpi(a.c_str(), b.c_str()) < 0; }
};

struct CoreState {
    Handle nextHandle = 0x100;
    ATOM nextAtom = 0xC000;
    std::uint64_t nextOrder = 1;

    std::map<std::string, ClassRecord, NameOrder> classes;
    std::map<Handle, WindowRecord> windows;
    std::vector<HWND> creationOrder;

    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;

    std::vector<TimerRecord> timers;
    bool refuseTimers = false;

    std::map<Handle, MenuRecord> menus;
    std::map<Handle, BrushRecord> brushes;
    HGDIOBJ stockBrush = nullptr;
    std::map<Handle, ContextRecord> contexts;
    std::map<Handle, IconRecord> icons;
    std::map<Handle, CursorShape> cursors;
    HCURSOR cursor = nullptr;   // NULL until SetCursor: the arrow
    int cursorShowCount = 0;

    std::map<Handle, DialogRecord> dialogs;   // by dialog window
    std::vector<HWND> openDialogs;           // innermost last
    std::vector<MessageBoxRecord> openBoxes; // innermost last
    int boxSerial = 0;

    std::string profileFile;   // UseProfileFile's; empty: the environment chooses
    bool paintingAside = false;   // PaintAtSize is under way

    // NotifyLastInput's request: where its message goes (NULL: nowhere) and which it is.
    HWND inputWindow = nullptr;
    UINT inputMessage = 0;
    // The desktop session has ended: nobody is left to answer a message box.
    bool sessionEnded = false;
};

// What stays installed across ResetPlatformState.
struct Installation {
    Presentation* presentation = nullptr;
    ResourceTable resources{};
};

CoreState& State();
Installation& Installed();
// The installed presentation, or a headless one on the system clock when none is.
Presentation& Shown();

Handle NewHandle();
WindowRecord* FindWindow(HWND window);
MenuRecord* FindMenu(HMENU menu);
DialogRecord* FindDialog(HWND dialog);
ContextRecord* FindContext(HDC dc);

// A resource name given as MAKEINTRESOURCE(number) is no text; such names are never found.
bool IsTextName(LPCSTR name);

// Inline: every fill and paint of a tick goes through them several times.
inline std::uint32_t PixelOf(COLORREF color) {   // 0x00RRGGBB
    return (static_cast<std::uint32_t>(GetRValue(color)) << 16) | (static_cast<std::uint32_t>(GetGValue(color)) << 8) |
           GetBValue(color);
}
inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline RECT Intersection(const RECT& a, const RECT& b) {
    const RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
                 a.bottom < b.bottom ? a.bottom : b.bottom};
    return IsEmpty(r) ? RECT{0, 0, 0, 0} : r;
}
RECT Union(const RECT& a, const RECT& b);
inline RECT ClientRect(const WindowRecord& window) { return RECT{0, 0, window.pixels.width, window.pixels.height}; }

// windows.cpp
void SetEnabled(HWND window, bool enabled);   // notifies only on a change
const ClassRecord* ClassOf(const WindowRecord& window);

// update.cpp
// Adds the rectangle (NULL: the whole client area), clipped to the client area, to the
// update region.
void Invalidate(WindowRecord& window, const RECT* rect, bool erase);
// What a paint covers (empty when nothing was invalid) and whether it erases first; the
// window is valid afterwards.
struct PaintArea {
    RECT rect{0, 0, 0, 0};
    bool erase = false;
};
PaintArea Validate(WindowRecord& window);
// The pixels moved by (dx, dy): what waited to be painted moves with them, and the band
// they uncovered is added, with erasing. The shift comes before the presentation is told of
// the scroll, the band after.
void ShiftUpdate(WindowRecord& window, int dx, int dy);
void InvalidateUncovered(WindowRecord& window, int dx, int dy);
// The window the next WM_PAINT goes to, or NULL: the visible one invalidated longest ago.
HWND WindowToPaint();
// The bounds of the pixels that differ from those the presentation was last told of (the
// whole client area after a resize; empty when none differ); the pixels as they are now
// become the ones told of.
RECT TakeChangedPixels(WindowRecord& window);

// dialogs.cpp
LRESULT DialogWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// queue.cpp
enum class Taken { Message, Quit, Done };
// Takes the next message as GetMessage does; with a `done` predicate, gives up (Done) as soon
// as it holds, checked each time the presentation returns from waiting.
Taken TakeMessage(MSG* msg, const std::function<bool()>& done);
// The loop of every modal dialog and message box: the ordinary loop until `done`. Meeting
// WM_QUIT it posts the quit again and returns, so the loop outside ends as well.
void RunModalLoop(const std::function<bool()>& done);
void DropQueuedMessages(HWND window);

// timers.cpp
bool NextTimerDue(std::int64_t* due);
bool TakeDueTimer(MSG* msg, std::int64_t now);
void DropTimers(HWND window);

// menus.cpp
void DropMenu(HWND window);
// The index of an item by command (separators never match) or by position; -1 for none.
int FindMenuItem(const MenuRecord& menu, UINT item, UINT flags);
std::vector<MenuItem> PlatformSystemMenu();

// gdi.cpp
void DropContexts(HWND window);
// Fills rect within clip and the client area; tells the presentation what was covered.
void FillClipped(WindowRecord& window, const RECT& rect, const RECT& clip, COLORREF color);

// files.cpp
// The folder that holds a path ("." for a bare name, "/" at the root) and the path's last
// component.
std::string FolderOf(const std::string& path);
std::string LastComponentOf(const std::string& path);

// format.cpp
// Whether text begins with prefix, the letters A to Z folded as strcmpi folds them.
bool StartsWithFolded(std::string_view text, std::string_view prefix);

// reserved.cpp
// $HOME, else the user's home folder from the password database, else ".".
std::string HomeFolder();
// Makes the folder and every missing one above it (mode 0700); true when it is a folder.
bool MakeFolders(const std::string& folder);

// profile.cpp
// The profile calls over the settings file's text in memory: GetProfileString, GetProfileInt
// and the edit WriteProfileString makes, which the calls themselves wrap in reading the file
// and replacing it.
int ProfileStringIn(std::string_view text, LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
int ProfileIntIn(std::string_view text, LPCSTR section, LPCSTR key, int defaultValue);
// False for an entry WriteProfileString refuses before it touches the file.
bool ProfileEntryAcceptable(LPCSTR section, LPCSTR key, LPCSTR value);
// The text with the key set to the value, for an acceptable entry; every other line is kept.
std::string WithProfileValue(std::string_view text, LPCSTR section, LPCSTR key, LPCSTR value);

// messagebox.cpp
MessageBoxRecord* FindBox(int serial);
// Closes every open box as if dismissed (Cancel where it has one, else No or OK).
void DismissMessageBoxes();

// sessionlock.cpp
// Lets go of every lock LockFileForSession took, as the end of the process would.
void ReleaseSessionLocks();
// The user's own folder for what all of the user's processes must find at run time (the
// session locks): /run/user/<uid>/hourvex where /run/user/<uid> is a folder of the user's,
// else /tmp/hourvex-<uid>. Chosen from the uid alone, never from the environment
// (XDG_RUNTIME_DIR, TMPDIR), so that every process of the user finds the same one. Made 0700
// when missing, and used only while it is the user's own, of mode 0700, and no symbolic link.
// Returns a descriptor of it (O_DIRECTORY, close-on-exec; the caller closes it) and sets
// *path (when not NULL), or -1 when neither place is usable.
int OpenUserRuntimeFolder(std::string* path);

}  // namespace platform::core
