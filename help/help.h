// help.h — the scrolling help window.
#pragma once

#include <cstdint>

#include "platform/win.h"
#include "resources/resources.h"

// ---- helpwindow.cpp -------------------------------------------------------------------------

// One scroll state shared by every help window.
struct HelpViewState {
    std::int16_t topLine;      // document lines above the top row, 0 to maxTopLine
    std::int16_t maxTopLine;
    std::int16_t lineHeight;
    std::int16_t charWidth;
    std::int16_t viewHeight;
};
extern HelpViewState HelpView;
// As at process start: the tests run the program many times in one process.
void ResetHelpView();

// The scrolled document: an empty line, the help text, an empty line.
inline constexpr int HELP_DOCUMENT_LINES = HELP_TEXT_LINES + 2;

struct HelpKey {
    WPARAM virtualKey;
    UINT message;
    WPARAM wParam;
};
extern const HelpKey HelpKeys[8];

LRESULT HELPWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void OpenHelpWindow();
