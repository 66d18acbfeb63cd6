// winmain.cpp — start-up: the command line becomes the log name, the settings are read in the
// order the log set-up depends on, and the clock window lives as an icon until the message loop
// ends.
#include "window/window.h"

#include <cstring>
#include <initializer_list>

#include "dialogs/dialogs.h"
#include "help/help.h"
#include "logfiles/logfiles.h"
#include "platform/utf8.h"
#include "report/report.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "timing/timing.h"

ProgramObjects Program;
ClosingEntry Closing;

namespace {

// Today's sessions already in the log, read from its end.
void BeginTodayFromLog(crt::time_t now) {
    const std::tm* local = crt::localtime(&now);
    const DayNumber day = DayOfDate(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
    BeginToday(now, Clock.logInUse ? SecondsLoggedOnDay(Names.logName, day) : 0);
}

bool RegisterWindowClasses(HINSTANCE instance) {
    WNDCLASS clockClass{};
    clockClass.style = CS_HREDRAW | CS_VREDRAW;
    clockClass.lpfnWndProc = WNDPROC;
    clockClass.hInstance = instance;
    clockClass.hIcon = nullptr;   // no class icon: the program paints its icon itself
    clockClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    clockClass.hbrBackground = Program.clockBackground;
    clockClass.lpszClassName = CLOCK_CLASS;
    if (!RegisterClass(&clockClass)) return false;

    WNDCLASS helpClass = clockClass;
    helpClass.lpfnWndProc = HELPWNDPROC;
    helpClass.hbrBackground = Program.helpBackground;
    helpClass.lpszClassName = HELP_CLASS;
    return RegisterClass(&helpClass) != 0;
}

struct MenuEntry {
    UINT id;            // 0 for a separator
    const char* text;
};

// The command menu appended after the platform's own items.
constexpr MenuEntry CommandMenu[] = {
    {0, nullptr},
    {IDM_START, "&Start Clock!"},
    {IDM_STOP, "S&top Clock!"},
    {0, nullptr},
    {IDM_OPTIONS, "&Options..."},
    {0, nullptr},
    {IDM_EDITLOG, "&Edit/view log file"},
    {0, nullptr},
    {static_cast<UINT>(SC_CLOSE), "&Close without logging comment\tAlt+F4"},
    {IDM_RESTART, "&Restart without logging comment"},
    {IDM_LOGCLOSE, "&Log comment and Close ..."},
    {IDM_LOGRESTART, "Log comment and R&estart ..."},
    {0, nullptr},
    {IDM_ABOUT, "A&bout Hourvex..."},
    {IDM_HELP, "&Help"},
};

UINT InitialMenuState(UINT id) {
    switch (id) {
    case IDM_START:
        return Clock.running ? MF_CHECKED : MF_UNCHECKED;
    case IDM_STOP:
        return Clock.running ? MF_UNCHECKED : MF_CHECKED;
    case IDM_EDITLOG:
    case IDM_LOGCLOSE:
    case IDM_LOGRESTART:
        // Fixed for the run: the commands themselves check logInUse again.
        return Clock.logInUse ? MF_ENABLED : MF_GRAYED;
    default:
        return MF_ENABLED;
    }
}

// The platform's separators around the deleted items and the appended ones must never stand
// twice in a row.
void RemoveDoubledSeparators(HMENU menu) {
    bool previousWasSeparator = false;
    for (int position = 0; position < GetMenuItemCount(menu);) {
        const bool separator = (GetMenuState(menu, position, MF_BYPOSITION) & MF_SEPARATOR) != 0;
        if (separator && previousWasSeparator) {
            DeleteMenu(menu, position, MF_BYPOSITION);
            continue;
        }
        previousWasSeparator = separator;
        ++position;
    }
}

}  // namespace

void BuildSystemMenu(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    Program.systemMenu = menu;
    for (WPARAM command : {SC_MAXIMIZE, SC_MINIMIZE, SC_CLOSE, SC_RESTORE, SC_SIZE}) {
        DeleteMenu(menu, static_cast<UINT>(command), MF_BYCOMMAND);
    }
    for (const MenuEntry& entry : CommandMenu) {
        if (entry.id == 0) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenu(menu, MF_STRING | InitialMenuState(entry.id), entry.id, entry.text);
        }
    }
    RemoveDoubledSeparators(menu);
}

void ResetProgramState() {
    Program = {};
    Closing = {};
    Face = {};
    ResetInstance();
    ResetTimingRecords();
    ResetSettingsRecords();
    ResetLogNames();
    ResetDialogRecords();
    ResetHelpView();
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int /*nCmdShow*/) {
    TakeInstance(hInstance);
    TakeCommandLine(lpCmdLine);

    Program.clockBackground = CreateSolidBrush(CLOCK_BACKGROUND);
    Program.helpBackground = CreateSolidBrush(RGB(0, 255, 128));
    Program.dragIcon = LoadIcon(hInstance, ICON_NAME);

    if (hPrevInstance == nullptr && !RegisterWindowClasses(hInstance)) return 0;

    StampSessionStart(crt::time(nullptr));
    ReadScreenSize();

    // Before the window exists: its creation may merge a leftover entry and ask for a comment.
    ReadPromptSetting();

    HWND window = CreateWindow(CLOCK_CLASS, PROGRAM_NAME, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0,
                               CW_USEDEFAULT, 0, nullptr, nullptr, hInstance, nullptr);
    Program.clockWindow = window;
    if (window == nullptr) return 0;

    ReadEditorSetting();
    ReadInitialStateSetting();
    ReadAutosaveSetting();
    // Read before the clock starts, so the first timer period follows the saved format.
    ReadFormatSetting();
    ReadSleepTimeSetting();
    ReadIdleTimeSetting();
    ReadIdleMinutesSetting();
    // Where the desktop tells neither input nor lock, nothing ever comes, and nothing is said.
    NotifyLastInput(window, WM_AWAYNOTICE, static_cast<DWORD>(Choices.idleMinutes) * 60000);

    if (Choices.initialChoice == IDC_ON) {
        if (!RunClock(window)) return 0;
    }

    LoadWaitCursor();
    BuildSystemMenu(window);
    // After the set-up, whose merge may have logged a session of today's.
    BeginTodayFromLog(crt::time(nullptr));
    SetMidnightTimer(window);

    ShowWindow(window, SW_SHOWMINNOACTIVE);
    UpdateWindow(window);
    // Once the clock is on the screen: a command sent before then finds no clock yet, as one
    // sent a moment before the program started would. A clock that cannot listen still
    // counts; its commands come from the menu alone.
    OpenClockChannel(window, WM_CLOCKREQUEST, Names.logName);

    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}
