// win.h — the windowing, drawing, profile, file and run-time calls Hourvex is written against.
//
// The program was designed for a small message-driven windowing system; this header offers
// exactly the calls it uses, with the semantics it relies on, implemented headless by the
// core in platform/ and shown on screen by a presentation (platform/qt/ on the desktop, the
// scripted one in tests/). No Qt header is ever included here.
//
// Conventions of the whole header:
// - Every text is NUL-terminated UTF-8. Every capacity counts bytes, and no call that cuts a
//   text to a capacity ever cuts inside a character. The one limit that counts characters is
//   an edit control's (EM_LIMITTEXT), which is what a person typing sees.
// - Handles are opaque. A handle of a window, menu or object that no longer exists is
//   ignored by every call (it fails as the call describes), never dereferenced.
// - Calendar time is 64-bit seconds (a signed 32-bit count overflows in January 2038);
//   intervals measured from it are the program's business. Beside it runs a monotonic clock
//   (crt::monotonic) that sleep and clock changes do not move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

typedef int BOOL;
typedef unsigned int UINT;
typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::int64_t LONGLONG;   // file positions and lengths, which outgrow 2 GiB
typedef std::uintptr_t WPARAM;  // a word parameter; wide enough for every value the program passes
typedef std::intptr_t LPARAM;   // a long parameter; wide enough to carry a pointer
typedef std::intptr_t LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;         // 0x00BBGGRR
typedef char* LPSTR;
typedef const char* LPCSTR;

typedef struct HWND__* HWND;
typedef struct HMENU__* HMENU;
typedef struct HDC__* HDC;
typedef struct HGDIOBJ__* HGDIOBJ;
typedef HGDIOBJ HBRUSH;         // brushes are GDI objects, selectable and deletable as such
typedef struct HICON__* HICON;
typedef struct HCURSOR__* HCURSOR;
typedef struct HINSTANCE__* HINSTANCE;
typedef int HFILE;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr HFILE HFILE_ERROR = -1;

// Procedure types. The program's own procedures carry the upper-case names WNDPROC, ABOUT,
// OPTIONS, ... so the types have names of their own.
typedef LRESULT (*WindowProcedure)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DialogProcedure)(HWND, UINT, WPARAM, LPARAM);
typedef DialogProcedure FARPROC;  // a procedure instance of a dialog procedure
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);

struct POINT { int x; int y; };
// Right and bottom edges are excluded, as FillRect takes them.
struct RECT { int left; int top; int right; int bottom; };

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;   // milliseconds of the layer's clock, low 32 bits
    POINT pt;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;  // the update rectangle; painting through hdc is clipped to it
};

struct TEXTMETRIC {
    int tmHeight;
    int tmAscent;
    int tmDescent;
    int tmInternalLeading;
    int tmExternalLeading;
    int tmAveCharWidth;
    int tmMaxCharWidth;
};

struct WNDCLASS {
    UINT style;
    WindowProcedure lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;          // the errno of a failed open
    char szPathName[260];   // the name as opened
};

inline constexpr WORD LOWORD(LPARAM l) { return static_cast<WORD>(static_cast<DWORD>(l) & 0xFFFF); }
inline constexpr WORD HIWORD(LPARAM l) { return static_cast<WORD>((static_cast<DWORD>(l) >> 16) & 0xFFFF); }
inline constexpr LPARAM MAKELONG(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<LONG>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16)));
}
inline constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
inline LPCSTR MAKEINTRESOURCE(std::uintptr_t id) { return reinterpret_cast<LPCSTR>(id); }

// ---------------------------------------------------------------------------------------------
// Messages, codes and styles (the numbers the program was written with, kept as they were)
// ---------------------------------------------------------------------------------------------

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_QUERYOPEN = 0x0013;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_WININICHANGE = 0x001A;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT EM_LIMITTEXT = WM_USER + 21;

// PeekMessage
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// WM_SIZE word parameter
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;

// WM_SYSCOMMAND word parameters of the platform's own system menu
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_TASKLIST = 0xF130;

// Window styles
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Class styles
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;

inline constexpr int CW_USEDEFAULT = -32768;

// Control styles
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD SS_ICON = 0x0003;
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;

// ShowWindow commands
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// Message boxes
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_ICONEXCLAMATION = 0x0030;
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONMASK = 0x00F0;

// Dialog and message box answers
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Menus
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_APPEND = 0x0100;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// System metrics
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;

// Scroll bars and scroll codes
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr WPARAM SB_LINEUP = 0;
inline constexpr WPARAM SB_LINEDOWN = 1;
inline constexpr WPARAM SB_PAGEUP = 2;
inline constexpr WPARAM SB_PAGEDOWN = 3;
inline constexpr WPARAM SB_THUMBPOSITION = 4;
inline constexpr WPARAM SB_THUMBTRACK = 5;
inline constexpr WPARAM SB_TOP = 6;
inline constexpr WPARAM SB_BOTTOM = 7;
inline constexpr WPARAM SB_ENDSCROLL = 8;

// Virtual keys
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_PRIOR = 0x21;
inline constexpr WPARAM VK_NEXT = 0x22;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;

// Background modes
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Stock cursors
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);

// OpenFile styles
inline constexpr UINT OF_READ = 0x0000;
inline constexpr UINT OF_WRITE = 0x0001;
inline constexpr UINT OF_READWRITE = 0x0002;
// The layer's own: writing only, every write at the end, which is all that an append-only file
// (chattr +a) lets anyone open it for.
inline constexpr UINT OF_APPEND = 0x0004;

// _llseek origins
inline constexpr int FILE_BEGIN = 0;
inline constexpr int FILE_CURRENT = 1;
inline constexpr int FILE_END = 2;
// The layer's own: the first position at or after the offset that holds data. A hole of a
// sparse file (or one a crash left) reads as NULs without being kept on the disk.
inline constexpr int FILE_DATA = 3;

// ---------------------------------------------------------------------------------------------
// The program's entry point. The program defines WinMain; the layer's RunWinMain calls it with
// the command line (the arguments joined by single blanks) and returns its result.
// ---------------------------------------------------------------------------------------------

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// The log name's capacity, 143 bytes and the NUL. The program takes its whole command line as
// the log name, so the entry point refuses a longer command line rather than cut it.
inline constexpr int LOG_NAME_SIZE = 144;
// What the entry point says of a longer command line; the program says the same of a longer
// name from anywhere else, which it refuses too.
inline constexpr char LOG_NAME_TOO_LONG_TEXT[] = "The log file name is too long.";

// ---------------------------------------------------------------------------------------------
// Window classes and windows
// ---------------------------------------------------------------------------------------------

// Registers a window class for this process. Returns a nonzero atom, or 0 when the name is
// empty or already registered. Each process registers its own classes (hPrevInstance is 0).
ATOM RegisterClass(const WNDCLASS* windowClass);

// Creates a window of a registered class; sends WM_CREATE before returning. Returns 0 when
// the class is unknown or the procedure answers WM_CREATE with -1 (the window is then
// destroyed). WM_CREATE's lParam is `param`. x, y, width, height are the outer rectangle
// (CW_USEDEFAULT in x: the screen's corner; in width: half the screen each way); the
// presentation gives the client size later through WM_SIZE. A new window is hidden unless
// the style has WS_VISIBLE.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);

// Sends WM_DESTROY, then removes the window, its timers, its queued messages, its menu and
// its device contexts. TRUE also for a window already being destroyed (nothing more is done);
// FALSE for a window that does not exist.
BOOL DestroyWindow(HWND window);
// TRUE while the window exists (from CreateWindow until DestroyWindow removes it).
BOOL IsWindow(HWND window);

// Sets the window text (NULL: empty), which the presentation shows as the tooltip or the
// fallback window's caption. FALSE for no window.
BOOL SetWindowText(HWND window, LPCSTR text);
// Sets what a person sees when pointing at the window shown as an icon: the tray icon's
// tooltip and the line under the fallback window, in place of the window text (NULL or
// empty: the window text again). The window text, its caption, is left as it is. FALSE for
// no window.
BOOL SetIconTip(HWND window, LPCSTR text);
// Sets the line under the fallback window's face in place of the icon tip: `whole`, always
// shown whole, then " -- " and `tail`, cut at its end with "…" where the window is too narrow
// (both NULL or empty: the icon tip again). The window keeps room for `whole` with any digits
// in its places, so a `whole` whose digits change never resizes it. FALSE for no window.
BOOL SetIconLine(HWND window, LPCSTR whole, LPCSTR tail);
// Copies at most size - 1 bytes of the window text, never cutting a character, always
// terminated (for size > 0). Returns the count copied; 0 and an empty text for no window.
int GetWindowText(HWND window, LPSTR buffer, int size);

// Shows, hides or minimizes the window. SW_SHOWMINNOACTIVE shows it as the icon; a window
// newly shown is invalidated whole, with erasing. Returns whether it was visible before
// (FALSE also for no window).
BOOL ShowWindow(HWND window, int command);
// Sends WM_PAINT at once when the window is visible and has an update region; otherwise does
// nothing. FALSE for no window.
BOOL UpdateWindow(HWND window);
// Adds the rectangle (the whole client area for NULL), clipped to the client area, to the
// update region; with erase, the next BeginPaint sends WM_ERASEBKGND first. WM_PAINT comes
// from GetMessage once the queue is empty. FALSE for no window.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// The client area as {0, 0, width, height}, the size the presentation last gave (all zero
// before the first WM_SIZE). FALSE for no window or a NULL rect.
BOOL GetClientRect(HWND window, RECT* rect);

// A window that is disabled takes no input: its system menu cannot be opened or chosen from.
// Returns TRUE when the window was disabled before the call (FALSE also for no window).
BOOL EnableWindow(HWND window, BOOL enable);
// TRUE for an enabled window; FALSE for a disabled one or no window.
BOOL IsWindowEnabled(HWND window);

// The screen size the presentation reports; SM_CXICON/SM_CYICON: the icon area's size;
// 0 for any other index.
int GetSystemMetrics(int index);

// A device context of the whole client area, drawing into the window's pixels; NULL for no
// window. Each one is given back with ReleaseDC.
HDC GetDC(HWND window);
// Gives back a context from GetDC and lets the presentation show the new pixels. Returns 1,
// or 0 when the context is unknown, belongs to another window or came from BeginPaint.
int ReleaseDC(HWND window, HDC dc);

// Starts a paint: validates the window first (so what the paint invalidates again is painted
// by the next WM_PAINT), then sends WM_ERASEBKGND when the invalidation asked for erasing
// (ps->fErase is TRUE when that was left undone), and returns a device context clipped to the
// update rectangle (ps->rcPaint, empty when nothing was invalid). NULL for no window or a
// NULL ps.
HDC BeginPaint(HWND window, PAINTSTRUCT* ps);
// Ends the paint BeginPaint started and lets the presentation show the new pixels. FALSE
// when ps holds no context of this window's paint.
BOOL EndPaint(HWND window, const PAINTSTRUCT* ps);

// The default handling of a message:
// - WM_ERASEBKGND fills the context's area (the update rectangle during a paint) with the
//   class background brush and returns 1; 0 for a class without one;
// - WM_PAINT validates the window through BeginPaint and EndPaint (erasing as they do), so
//   that WM_PAINT does not come again and again;
// - WM_SYSCOMMAND SC_CLOSE (the system menu's Close, or Alt+F4) sends WM_CLOSE;
//   SC_MOVE lets the presentation move the window;
// - WM_CLOSE destroys the window;
// - every other message does nothing and returns 0.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------------------
// The message queue
// ---------------------------------------------------------------------------------------------

// Queues a message for the window; FALSE for a window that does not exist.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once and returns its result (0 for no window). The window
// may be destroyed by the time it returns.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Takes the next message: posted messages first, in order; then WM_QUIT once
// PostQuitMessage was called; then WM_PAINT for a window with an update region; then
// WM_TIMER for a due timer (at most one pending message per timer, however late). With
// nothing to give it sleeps until the next timer is due or input arrives. Returns 0 for
// WM_QUIT, nonzero otherwise. The filter arguments must be NULL, 0, 0.
BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// Keyboard translation; nothing to translate in this layer, kept for the loop's shape.
BOOL TranslateMessage(const MSG* msg);
// Calls the procedure of msg->hwnd with the message; returns its result.
LRESULT DispatchMessage(const MSG* msg);
// Looks for a posted message for the window (NULL: any) numbered filterMin to filterMax
// (both 0: any) without waiting; paints and timers are not looked at. TRUE and the message
// when one is queued, removed from the queue with PM_REMOVE, left there with PM_NOREMOVE.
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Makes GetMessage return WM_QUIT with the exit code as its word parameter, once the queue
// of posted messages is empty.
void PostQuitMessage(int exitCode);

// ---------------------------------------------------------------------------------------------
// Timers
// ---------------------------------------------------------------------------------------------

// Sets (or resets) timer id of the window to fire every period milliseconds as WM_TIMER
// with wParam id. The callback must be NULL. Returns id (nonzero), or 0 when the platform
// refuses the timer (no window, period 0, or refusal asked for by a test).
UINT SetTimer(HWND window, UINT id, UINT period, TIMERPROC callback);
// Removes the timer and any WM_TIMER of it not yet taken; FALSE when it did not exist.
BOOL KillTimer(HWND window, UINT id);

// ---------------------------------------------------------------------------------------------
// The person at the computer: the desktop's last keyboard or pointer input, and its lock
// ---------------------------------------------------------------------------------------------

// The monotonic clock (crt::monotonic) in milliseconds, low 32 bits: it wraps after 49.7 days,
// so only the difference of two readings taken less than that apart means anything. Like the
// clock it reads, it stands still while the computer sleeps.
DWORD GetTickCount();

struct LASTINPUTINFO {
    UINT cbSize;    // sizeof(LASTINPUTINFO), set by the caller
    DWORD dwTime;   // GetTickCount() at the desktop's last keyboard or pointer input
    BOOL fLocked;   // the desktop session is locked (its screen locker is up)
};
// What the desktop tells of its input and its lock. Where it tells no input times, dwTime is
// now (no idleness is ever seen); where it tells them only by the idle time NotifyLastInput
// watches, an input less than that long ago reads as now; where it tells no lock, fLocked is
// FALSE. FALSE, with info
// untouched, when it tells neither (away from the desk cannot be seen), for a NULL info or a
// wrong cbSize.
BOOL GetLastInputInfo(LASTINPUTINFO* info);
// Asks that `message` (wParam and lParam 0) be posted to the window when the input has been
// idle for idleMilliseconds (0: never), again at the first input after that, and at each
// lock and unlock of the session, so that no one has to look at GetLastInputInfo more often
// than the minute. It only says "look again": at most one such message waits in the queue,
// and none comes where the desktop tells neither. A later call replaces the request; a NULL
// window ends it. FALSE for a window that does not exist.
BOOL NotifyLastInput(HWND window, UINT message, DWORD idleMilliseconds);

// ---------------------------------------------------------------------------------------------
// The clock channel: the user's own commands from a shell (a keyboard shortcut, a status bar)
// ---------------------------------------------------------------------------------------------

// The requests that reach the window, in wParam of the channel's message.
inline constexpr UINT CHANNEL_START = 1;
inline constexpr UINT CHANNEL_STOP = 2;
inline constexpr UINT CHANNEL_TOGGLE = 3;
inline constexpr UINT CHANNEL_STATUS = 4;

// What the window tells of its clock for CHANNEL_STATUS.
struct CLOCKSTATUS {
    BOOL running;
    LONGLONG elapsed;         // seconds of the session, up to now
    char elapsedText[32];     // as the clock shows it
    LONGLONG today;           // seconds counted today (from local midnight), this session's included
    char todayText[32];
    LONGLONG started;         // the session's start, in seconds since 1970
};

// Listens for the user's commands to the clock running on logName (empty: the clock without a
// log): a socket in the user's runtime folder that only the user's own processes may use. A
// socket left there by a process that ended is replaced; one that a live program answers on
// is left to it (FALSE). Each request is sent to the window as `message`: CHANNEL_START,
// CHANNEL_STOP and CHANNEL_TOGGLE with lParam 0, answered nonzero when taken; CHANNEL_STATUS
// with lParam a CLOCKSTATUS* to fill. Start, stop and toggle are answered "busy" without
// reaching the window while it is disabled by an open dialog or message box; the status is
// asked for all the same. A later call replaces the channel. FALSE when no socket can be had.
BOOL OpenClockChannel(HWND window, UINT message, LPCSTR logName);
// Removes the socket and stops listening; the end of the process (EndProcess,
// EndSessionAtOnce) does it too.
void CloseClockChannel();

// ---------------------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------------------

// The window's system menu, made on the first call and the same handle afterwards. The
// platform's menu holds "&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", a separator
// and "&Close\tAlt+F4"; deleting the first five and Close leaves "&Move" and a separator.
// revert TRUE restores the platform's menu and returns NULL. NULL for no window.
HMENU GetSystemMenu(HWND window, BOOL revert);
// Appends an item: MF_SEPARATOR, or a text with MF_CHECKED / MF_GRAYED; id is the command.
// FALSE for no menu.
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text);
// The older form of the same; only MF_APPEND is offered (FALSE without it).
BOOL ChangeMenu(HMENU menu, UINT command, LPCSTR newItem, UINT newId, UINT flags);
// Deletes an item by command (MF_BYCOMMAND) or by position from 0 (MF_BYPOSITION). FALSE
// when there is no such menu or item.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
// Sets or clears the check mark of an item (by command unless MF_BYPOSITION); returns the
// previous check state, or (UINT)-1 when there is no such item.
UINT CheckMenuItem(HMENU menu, UINT item, UINT check);
// The state flags of an item (MF_CHECKED, MF_GRAYED, MF_SEPARATOR), or (UINT)-1.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The count of items, separators included; -1 for no menu.
int GetMenuItemCount(HMENU menu);
// The command of the item at a position; (UINT)-1 for a separator or no item.
UINT GetMenuItemID(HMENU menu, int position);
// Copies at most size - 1 bytes of an item's text, never cutting a character, always
// terminated (for size > 0); returns the count, 0 and an empty text for no such item.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);

// ---------------------------------------------------------------------------------------------
// Message boxes and dialogs
// ---------------------------------------------------------------------------------------------

// Shows a modal message box with text, caption (NULL: the platform's default caption
// "Error") and style, disabling its owner while open. Runs the ordinary message loop, so
// timers keep firing. Returns IDOK, IDYES, IDNO or IDCANCEL. A box whose loop meets WM_QUIT
// before an answer closes as its Cancel (IDNO for Yes/No, IDOK for OK), and the quit goes on
// to the loop outside. Once the desktop session has ended, a box is not shown and returns
// that answer at once.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// A procedure instance is the procedure itself here; kept for the calls' shape. Make returns
// the procedure; Free does nothing.
FARPROC MakeProcInstance(DialogProcedure procedure, HINSTANCE instance);
void FreeProcInstance(FARPROC procedure);

// Runs a modal dialog from the template of that name (found without regard to letter case),
// with the owner disabled while it is open. Sends WM_INITDIALOG with the parameter, then runs
// the ordinary message loop until EndDialog. A click on a button or radio button, Enter (the
// default push button, IDOK unless the template says otherwise) and Escape (IDCANCEL) send
// WM_COMMAND with the control's identifier. Returns EndDialog's result, or -1 when the
// template is missing, or IDCANCEL when WM_QUIT ended the loop first (the quit goes on to the
// loop outside).
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC procedure);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC procedure,
                   LPARAM param);
// Ends the modal dialog with the result; DialogBox returns once the procedure returns.
// FALSE for no dialog.
BOOL EndDialog(HWND dialog, int result);

// Checks control `check` and removes the check of every other identifier from first to last;
// the presentation shows each mark that changed. FALSE for no dialog.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// 1 when the control carries a check mark, 0 when it does not or there is no such control.
UINT IsDlgButtonChecked(HWND dialog, int id);
// Sets a control's text (NULL: empty), whole, whatever its length. FALSE for no such control.
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
// Sends a message to a control of the dialog. The one message controls take is EM_LIMITTEXT
// to an edit control: from then on it takes at most wParam characters (0: no limit) from the
// keyboard, and a paste only as much of its text as fits. Characters, not bytes, because the
// limit is what a person sees; SetDlgItemText is not limited. Returns TRUE when the control
// took the message, 0 for no such control or a message it does not take.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Copies at most size - 1 bytes of the control's text, never cutting a character; always
// terminated (for size > 0). Returns the count of bytes copied, 0 for no such control.
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
// Gives an edit control the texts it offers a person as they type, the likeliest first
// (copied; count 0 offers none). Each time the person changes the field's text, a list opens
// under the field with the first `shown` of the texts that begin with what the field holds
// (the letters A to Z folded), leaving out one that is the field's text exactly; an empty
// field, or no text that fits, shows none. While the list shows, Down and Up choose in it,
// Enter puts the text chosen in the field (as typing it would: an edit limit cuts it) and
// closes the list, and Escape closes it; neither sends WM_COMMAND. With no list shown they
// are what they always are. FALSE for no such edit control.
BOOL SetDlgItemCompletions(HWND dialog, int id, const LPCSTR* texts, int count, int shown);

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

// A brush of the colour (its top byte dropped), owned by the caller until DeleteObject. Never
// fails.
HBRUSH CreateSolidBrush(COLORREF color);
// Selects a brush into the device context; returns the one it replaces (a new context holds
// a white stock brush), or NULL for an unknown context or brush.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a brush; FALSE for an unknown object or one selected into a live context. The
// stock brush is never deleted (TRUE all the same).
BOOL DeleteObject(HGDIOBJ object);
// Fills the rectangle with the brush, clipped to the context's area; an empty or inverted
// rectangle fills nothing. Returns 1, or 0 for a bad context or brush.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// The background mode (TRANSPARENT or OPAQUE; OPAQUE for a new context) and colours of a
// context. Each returns the previous value, or 0 for an unknown context (and SetBkMode for a
// mode that is neither).
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF color);   // white for a new context
COLORREF SetTextColor(HDC dc, COLORREF color); // black for a new context
// Draws the first length bytes of text (fewer when a NUL comes first) with its top-left
// corner at (x, y) in the system font and the text colour, clipped to the context's area.
// FALSE for an unknown context, a NULL text or a negative length.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
// The system font's measures, as the presentation reports them. FALSE for an unknown context
// or a NULL metrics.
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);

// Moves the client area's pixels by (dx, dy) (rect and clip must be NULL): the update region
// moves with them, and the band they uncovered is added to it, with erasing. Does nothing
// for no window or no movement.
void ScrollWindow(HWND window, int dx, int dy, const RECT* rect, const RECT* clip);
// Sets the range of the window's scroll bar (SB_VERT or SB_HORZ); a range of 0 to 0 hides
// the bar, and the thumb is kept within the new range. Here and in SetScrollPos the
// presentation redraws the bar only when redraw is TRUE. No window or bar: nothing is done.
void SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
// Sets the thumb position, kept within the range; returns the previous position (0 for no
// window or bar).
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
// The thumb position, and the range (each pointer may be NULL); 0 for no window or bar.
int GetScrollPos(HWND window, int bar);
void GetScrollRange(HWND window, int bar, int* minimum, int* maximum);

// ---------------------------------------------------------------------------------------------
// Resources, cursors and texts
// ---------------------------------------------------------------------------------------------

// The icon resource of that name (letter case ignored), or NULL.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// A stock cursor (instance NULL, IDC_ARROW or IDC_WAIT), or NULL.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Makes the cursor the one shown over the program's windows (NULL: the arrow); returns the
// previous one (the arrow before any call).
HCURSOR SetCursor(HCURSOR cursor);
// Raises (TRUE) or lowers (FALSE) the cursor's show count; returns the new count.
int ShowCursor(BOOL show);

// Copies string resource id into the buffer, at most size - 1 bytes, never cutting a
// character. Returns the count; 0 and an empty text for a missing string.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// printf-style formatting into buffer of `size` bytes, never cutting a character, always
// terminated; conversions %s %c %d %u %x %ld %lu %lx with flags 0 and -, a width and a
// precision for %s. Returns the length written. wsprintf assumes a buffer of 1024 bytes; use
// wsnprintf wherever the texts can be long.
int wsnprintf(LPSTR buffer, int size, LPCSTR format, ...) __attribute__((format(printf, 3, 4)));
int wsprintf(LPSTR buffer, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));

// Compares two whole texts, folding only the letters A to Z (never the locale's rules).
// Returns <0, 0 or >0 like strcmp.
int strcmpi(LPCSTR a, LPCSTR b);

// ---------------------------------------------------------------------------------------------
// The profile: the settings file $HOURVEX_WININI, else $XDG_CONFIG_HOME/hourvex/win.ini
// (an absolute XDG_CONFIG_HOME only), else ~/.config/hourvex/win.ini. Section and key names
// match without regard to the letters A to Z and to blanks at their ends; the first section
// of a name and its first key of a name count. A file that is missing or cannot be read (not
// a regular file, larger than 64 MiB, a read error) reads as one with no keys.
// ---------------------------------------------------------------------------------------------

// The key's value, or the default (NULL: empty) when the key or section is absent or a name
// is NULL; a key present with an empty value reads as empty. Blanks around the value are
// dropped; a value in double quotes is read without them; a NUL in the file ends the value.
// At most size - 1 bytes are stored, never cutting a character, always terminated. Returns
// the count stored (0 for a NULL buffer or a size of 0 or less).
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
// The key's value read as an optional minus sign and leading decimal digits (saturated at
// INT_MIN and INT_MAX), or the default when the key is absent or has no digits.
int GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
// Sets the key (creating section and key as needed), keeping every other line of the file
// (lines end at LF, CR LF or a lone CR), its line endings and the spelling of the key's own line, and replaces the file atomically
// (a link is followed, so it survives); creates a missing folder. A value with blanks at its
// ends or a leading double quote is written quoted, so it reads back as it was. FALSE, with
// the file as it was, for a NULL argument, a line break in any of them, an empty name, a ']'
// in the section or a '=' in the key, a key that begins with '[', ';' or '#', a file that
// exists but cannot be read, or a folder or file that cannot be written.
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
// FALSE when the settings file is there but is no text the profile calls read: UTF-16 (with or
// without a byte-order mark: a NUL beside its first character), or NUL bytes before its first
// section. The calls then read it
// as a file without keys, and WriteProfileString replaces it with a text file of its key
// alone. TRUE otherwise (also for a missing file).
BOOL ProfileFileReadable();
// The settings file's name as the profile calls use it now, for messages: at most size - 1
// bytes, never cutting a character, always terminated. Returns the count stored.
int GetProfileFileName(LPSTR buffer, int size);
// Makes the profile calls use the settings file `name` from now on, in place of the choice
// above, for the rest of the process (NULL or empty: that choice again), so that a log
// another machine wrote is read with that machine's settings. Nothing is read or checked
// here: a file that is missing reads as one with no keys, as above.
void UseProfileFile(LPCSTR name);

// ---------------------------------------------------------------------------------------------
// The user's locale: the facts of the settings file's [intl] section (date order, separators,
// markers, the decimal sign), as the locale the environment names gives them (LC_ALL, else LC_TIME or
// LC_NUMERIC, else LANG). A locale that is not installed reads as the C locale.
// ---------------------------------------------------------------------------------------------

inline constexpr UINT LOCALE_TIME_NAME = 0;       // the LC_TIME locale's name: "de_DE.UTF-8", "C.UTF-8"; POSIX reads as "C"
inline constexpr UINT LOCALE_DATE_PICTURE = 1;    // its date in strftime conversions: "%d.%m.%Y"
inline constexpr UINT LOCALE_TIME_PICTURE = 2;    // its time: "%H:%M:%S", "%T", "%r"
inline constexpr UINT LOCALE_12HOUR_PICTURE = 3;  // its 12-hour time, which "%r" stands for; may be empty
inline constexpr UINT LOCALE_AM = 4;              // its morning marker; may be empty
inline constexpr UINT LOCALE_PM = 5;              // its afternoon marker; may be empty
inline constexpr UINT LOCALE_DECIMAL = 6;         // the LC_NUMERIC locale's decimal separator

// Copies the locale's text of that item, in UTF-8, into buffer: at most size - 1 bytes,
// never cutting a character, always terminated (for size > 0). Returns the count copied; 0
// and an empty text for an unknown item or a text the locale's code set cannot give.
int GetLocaleText(UINT item, LPSTR buffer, int size);

// ---------------------------------------------------------------------------------------------
// Files. Names are relative to the current folder unless absolute. Every call fails with -1
// (HFILE_ERROR) and leaves errno set.
// ---------------------------------------------------------------------------------------------

// Opens an existing file with OF_READ, OF_WRITE, OF_READWRITE or OF_APPEND. Never waits: a FIFO or a
// device with nothing to give reads as empty (or fails) rather than blocking.
HFILE OpenFile(LPCSTR name, OFSTRUCT* info, UINT style);
// Creates the file, or truncates an existing one, for reading and writing; attribute 0.
HFILE _lcreat(LPCSTR name, int attribute);
// Creates a new file for reading and writing, never touching an existing one: fails with
// EEXIST when anything has the name, a symbolic link included (which is not followed). The
// mode's permission bits are applied less the umask.
HFILE CreateNewFile(LPCSTR name, unsigned mode);
// Replaces the file `name` with count bytes atomically, so it holds either all of its old
// bytes or all of the new: they go to `temporary` (in the same folder; whatever has that name
// is removed first, then it is made with CreateNewFile, so a planted link is never written
// through), are flushed, and the temporary is renamed over `name`; then the folder is
// flushed. mode: the new file's permission bits, applied exactly; KEEP_UMASK_MODE for those
// of a new file (0666 less the umask). 0 when done; -1 with errno set, the temporary removed
// and `name` untouched when the data could not be put in place; 1 when it is in place but
// the folder could not be flushed (a crash may then bring back the old bytes).
int ReplaceFileAtomically(LPCSTR name, LPCSTR temporary, const void* bytes, UINT count, int mode);
inline constexpr int KEEP_UMASK_MODE = -1;
// Read and write return the count of bytes moved (a short count is not an error; 0 from
// _lread is the end of the file), or -1. A count above INT_MAX moves at most INT_MAX.
int _lread(HFILE file, void* buffer, UINT count);
int _lwrite(HFILE file, const void* buffer, UINT count);
// Moves to offset from FILE_BEGIN, FILE_CURRENT or FILE_END, or to the first data at or after
// offset (FILE_DATA: the end of the file when none follows; offset itself where the file
// system keeps no holes); returns the new position, or -1 (EINVAL for a position before the
// start). Unlike the 16-bit original, whose positions
// were a LONG, positions here are 64 bits: a log grows past 2 GiB.
LONGLONG _llseek(HFILE file, LONGLONG offset, int origin);
// Closes the file: 0, or -1 when the close reported an error; the handle is gone either way.
HFILE _lclose(HFILE file);
// Flushes the file's data to the disk; 0 or -1.
int _lcommit(HFILE file);
// Cuts (or extends) the file to length bytes, a 64-bit length as _llseek's; 0 or -1 (EINVAL
// for a negative length).
int _lchsize(HFILE file, LONGLONG length);

// ---------------------------------------------------------------------------------------------
// The session lock: one running program per file
// ---------------------------------------------------------------------------------------------

// Takes the lock of the file `name` (which need not exist) for the rest of the process, so
// that no second program works on the same file, however the two were started. Every name of
// one file takes the same lock: it is named after the device and inode of the file's folder
// and the file's last path component; with asTheFile, when the file exists, also after the
// file's own device and inode, so that a link to it elsewhere, under another name, is the same
// file (only for a file that stays for the run: the inode of a file deleted meanwhile may be
// given to another), and the file itself is locked too (an open file description lock, on a
// descriptor opened for reading and kept for the run), which holds where no lock folder can
// be made. The name's locks are kept (flock) on files in the user's runtime folder, chosen
// from the uid alone (/run/user/<uid>/hourvex, else /tmp/hourvex-<uid>; never from the
// environment), so they still hold when a new file is renamed over the name. Returns 1 when
// taken (held until the process ends, when RunWinMain returns; the lock files are then
// removed), 0 when another process holds it (or another holder in this process: each call is
// a holder of its own), -1 when the name's locks could not be made (no such folder, no usable
// runtime folder); what could be taken is then held all the same.
int LockFileForSession(LPCSTR name, BOOL asTheFile = FALSE);

// ---------------------------------------------------------------------------------------------
// Reserved files: room taken on the disk in advance, for what must be saved when it is full
// ---------------------------------------------------------------------------------------------

// The name of the reserved file that belongs to the existing file `name`, in the program's
// state folder: $XDG_STATE_HOME/hourvex (an absolute XDG_STATE_HOME only), else
// ~/.local/state/hourvex, made when missing and used only while it is the user's own and no
// symbolic link (its mode is made 0700). Every name of one file (a link, a relative name)
// gives the same reserved file, every other file another. Copies it into buffer; returns its
// length, or 0 (an empty text) when no state folder can be had or the name does not fit.
int GetReservedFileName(LPCSTR name, LPSTR buffer, int size);
// Makes the file `name` (created with mode 0600 when missing, never through a symbolic link)
// hold exactly count zero bytes, written and flushed, so that a later WriteReservedFile of
// up to count bytes needs no room the disk may no longer have. 0 or -1.
int ReserveFile(LPCSTR name, UINT count);
// Writes count bytes over the start of the existing file `name`, in place, and flushes them:
// within a file that ReserveFile made at least that long no new block is needed (on a file
// system that writes in place). -1 when the file is missing, no regular file, shorter than
// count (ENOSPC), or the write fails.
int WriteReservedFile(LPCSTR name, const void* bytes, UINT count);

// ---------------------------------------------------------------------------------------------
// Program launch
// ---------------------------------------------------------------------------------------------

// Starts a program without a shell: `command` is split into words at blanks (a word in
// double quotes may hold blanks; the quotes are dropped), the first word is the program,
// found on PATH; `file`, when not NULL, is passed whole as one more argument (as ./name when
// it begins with '-'). The editor "notepad.exe" or "notepad", when no such program is on
// PATH, is the desktop's text editor: the opener for text files (xdg-open), waited on for up
// to 3 seconds; where it is missing or exits with a failure meanwhile, $VISUAL, then $EDITOR,
// each in the first terminal emulator on PATH (x-terminal-emulator, then the common ones),
// then the first common text editor on PATH (gedit, kate, mousepad, xed, gnome-text-editor,
// ...). Returns a value above 32 when a program started, 32 or less when none could be (an
// empty command included). Children are reaped.
UINT WinExec(LPCSTR command, LPCSTR file, UINT show);

// What the last WinExec tried, for a person: each program in order with why it did not start,
// such as "xdg-open (exit status 4), $VISUAL (not set)". Copies it into buffer, cut to `size`
// bytes with its NUL at a character's end; returns its length in bytes.
int GetLaunchAttempts(LPSTR buffer, int size);

// ---------------------------------------------------------------------------------------------
// The run-time library calls whose names clash with the C library's: the program calls them
// as crt::time, crt::localtime, crt::stat and crt::remove; crt::monotonic keeps them company.
// ---------------------------------------------------------------------------------------------

// <sys/stat.h> defines S_IWRITE as a macro, which would turn crt::S_IWRITE into a number
// wherever it is included; it is included here once, and its macro dropped, so the order of
// includes does not matter.
#include <sys/stat.h>
#undef S_IWRITE

namespace crt {

typedef std::int64_t time_t;   // seconds since 1970, 64 bits

// The layer's one clock (the system clock, or the tests' virtual clock).
time_t time(time_t* result);
// The local broken-down time of t (the platform's time zone); a pointer to one record that
// the next call overwrites.
const std::tm* localtime(const time_t* t);
// The monotonic clock in milliseconds from a zero of its own: it never goes back, setting the
// calendar time does not move it, and it stands still while the computer sleeps
// (CLOCK_MONOTONIC; the tests' virtual clock). Only the difference of two readings means
// anything: calendar time that passed beyond it is time the program did not see.
std::int64_t monotonic();

inline constexpr unsigned S_IWRITE = 0200;   // the owner's write bit: not read-only
struct stat_t {
    unsigned st_mode;       // the file's permission bits
    std::int64_t st_size;
    bool writable;          // the owner's write bit is set and this user may write it; never
                            // for a folder, which is no file to write into
};
// 0 and the record for an existing file, -1 (errno ENOENT) for none.
int stat(LPCSTR name, stat_t* info);
// Deletes a file; 0 or -1.
int remove(LPCSTR name);
// Renames from over to, atomically; 0 or -1.
int rename(LPCSTR from, LPCSTR to);
// Flushes the folder that holds `name` (so a rename in it is on the disk); 0 when done or
// when the file system does not offer it, -1 when it failed.
int syncfolder(LPCSTR name);

}  // namespace crt

// ---------------------------------------------------------------------------------------------
// Resources, as plain tables (resources/ defines the program's own)
// ---------------------------------------------------------------------------------------------

// An icon: 32 rows of 32 palette letters, one per pixel, in the 16 colours of a VGA
// display: 'k' black, 'r' dark red, 'g' dark green, 'y' dark yellow, 'b' dark blue,
// 'm' dark magenta, 'c' dark cyan, 'w' light grey, 'K' dark grey, 'R' red, 'G' bright green,
// 'Y' yellow, 'B' blue, 'M' magenta, 'C' cyan, 'W' white.
struct IconResource {
    LPCSTR name;
    LPCSTR rows[32];
};
COLORREF PaletteColor(char letter);   // black for an unknown letter

enum class ControlKind { Static, Button, Edit };

struct DialogControl {
    ControlKind kind;
    int id;           // -1 for the controls the program never addresses
    LPCSTR text;      // for an SS_ICON static: the icon's name
    int x, y, width, height;   // dialog units
    DWORD style;      // WS_CHILD | WS_VISIBLE | the control's own styles
};

struct DialogTemplate {
    LPCSTR name;
    DWORD style;
    int x, y, width, height;   // dialog units, counted from the owner's client area
    LPCSTR caption;
    const DialogControl* controls;
    int controlCount;
};

struct StringResource {
    UINT id;
    LPCSTR text;
};

struct ResourceTable {
    const IconResource* icons;
    int iconCount;
    const DialogTemplate* dialogs;
    int dialogCount;
    const StringResource* strings;
    int stringCount;
};
