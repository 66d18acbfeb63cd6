// helpwindow.cpp — the help window: the help text, read from the string table line by line as
// it paints, scrolled by line, by page, to either end and by the thumb.
#include "help/help.h"

#include <algorithm>

#include "program/program.h"
#include "resources/resources.h"

HelpViewState HelpView;

void ResetHelpView() { HelpView = {}; }

const HelpKey HelpKeys[8] = {
    {VK_HOME, WM_VSCROLL, SB_TOP},
    {VK_END, WM_VSCROLL, SB_BOTTOM},
    {VK_PRIOR, WM_VSCROLL, SB_PAGEUP},
    {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN},
    {VK_UP, WM_VSCROLL, SB_LINEUP},
    {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
    {VK_RETURN, WM_CLOSE, 0},
    {VK_ESCAPE, WM_CLOSE, 0},
};

namespace {

constexpr DWORD HELP_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL;
static_assert(HELP_STYLE == 0x80E80000);

// Every help window measures the font anew and starts at the top; the scroll state is shared,
// so a second window moves the first one's reference too.
void OnCreate(HWND window) {
    HelpView.topLine = 0;
    TEXTMETRIC metrics{};
    HDC dc = GetDC(window);
    GetTextMetrics(dc, &metrics);
    ReleaseDC(window, dc);
    HelpView.charWidth = static_cast<std::int16_t>(metrics.tmAveCharWidth);
    // Rows, pages and paint ranges divide by the line height: a font reported without any
    // height is taken as one pixel high rather than dividing by zero.
    HelpView.lineHeight = static_cast<std::int16_t>(std::max(1, metrics.tmHeight + metrics.tmExternalLeading));
}

void OnSize(HWND window, LPARAM size) {
    HelpView.viewHeight = static_cast<std::int16_t>(std::min<int>(HIWORD(size), INT16_MAX));
    const int wholeRows = HelpView.viewHeight / HelpView.lineHeight;
    HelpView.maxTopLine = static_cast<std::int16_t>(std::max(0, HELP_DOCUMENT_LINES - wholeRows));
    if (HelpView.topLine > HelpView.maxTopLine) HelpView.topLine = HelpView.maxTopLine;
    // Only the second call redraws the bar.
    SetScrollRange(window, SB_VERT, 0, HelpView.maxTopLine, FALSE);
    SetScrollPos(window, SB_VERT, HelpView.topLine, TRUE);
}

// The text is never held in memory: only the lines whose rows meet the update rectangle are
// loaded, one at a time. Line n stands on row n - topLine + 1, below one empty row.
void OnPaint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    SetBkMode(dc, TRANSPARENT);
    const int lineHeight = HelpView.lineHeight;
    const int last = std::min(ps.rcPaint.bottom / lineHeight + HelpView.topLine, HELP_TEXT_LINES);
    const int first = std::max(ps.rcPaint.top / lineHeight + HelpView.topLine - 1, 0);
    char line[HELP_LINE_SIZE];
    for (int n = first; n < last; ++n) {
        const int length = LoadString(Instance.handle, HELP_FIRST_STRING + n, line, sizeof line);
        if (length > 0) TextOut(dc, HelpView.charWidth, (n - HelpView.topLine + 1) * lineHeight, line, length);
    }
    EndPaint(window, &ps);
}

int ScrollStep(WPARAM code, LPARAM lParam) {
    const int page = std::max(1, HelpView.viewHeight / HelpView.lineHeight);
    switch (code) {
    case SB_LINEUP:
        return -1;
    case SB_LINEDOWN:
        return 1;
    case SB_PAGEUP:
        return -page;
    case SB_PAGEDOWN:
        return page;
    case SB_THUMBPOSITION:
        return static_cast<std::int16_t>(LOWORD(lParam)) - HelpView.topLine;
    case SB_TOP:
        return -HelpView.topLine;
    case SB_BOTTOM:
        return HelpView.maxTopLine - HelpView.topLine;
    default:
        return 0;   // SB_THUMBTRACK among them: the text moves once, when the thumb is let go
    }
}

// The pixels already drawn are moved and only the uncovered band is painted, at once. A step
// that clamps to nothing touches neither the pixels nor the scroll bar.
void OnVScroll(HWND window, WPARAM code, LPARAM lParam) {
    int step = ScrollStep(code, lParam);
    step = std::min(step, HelpView.maxTopLine - HelpView.topLine);
    step = std::max(step, -HelpView.topLine);
    if (step == 0) return;
    HelpView.topLine = static_cast<std::int16_t>(HelpView.topLine + step);
    ScrollWindow(window, 0, -step * HelpView.lineHeight, nullptr, nullptr);
    SetScrollPos(window, SB_VERT, HelpView.topLine, TRUE);
    UpdateWindow(window);
}

// A key outside the table is ignored, not passed on to the default handling.
void OnKeyDown(HWND window, WPARAM key) {
    for (const HelpKey& row : HelpKeys) {
        if (row.virtualKey != key) continue;
        SendMessage(window, row.message, row.wParam, 0);
        return;
    }
}

}  // namespace

LRESULT HELPWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_SIZE:
        OnSize(window, lParam);
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_VSCROLL:
        OnVScroll(window, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(window, wParam);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// Each Help command opens one more window; none is looked for first. It has no owner, so it
// stays beside the clock until it is closed or the program ends.
void OpenHelpWindow() {
    const int width = Instance.screenWidth;
    const int height = Instance.screenHeight;
    HWND window = CreateWindow(HELP_CLASS, "Hourvex -- Help", HELP_STYLE, width / 8, height / 4, 3 * width / 4,
                               height / 2, nullptr, nullptr, Instance.handle, nullptr);
    if (window == nullptr) return;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
}
