// scrollbars.cpp — each window's two scroll bars: their range and thumb position. The
// presentation draws them; moving the pixels is ScrollWindow's, in gdi.cpp.
#include "platform/core.h"

#include <algorithm>

namespace platform::core {

namespace {

// Null for an unknown window or any bar but these two; the setters then do nothing and the getters
// give zeros.
ScrollBarRecord* FindBar(HWND window, int bar) {
    WindowRecord* w = FindWindow(window);
    if (!w) return nullptr;
    if (bar == SB_VERT) return &w->vertical;
    if (bar == SB_HORZ) return &w->horizontal;
    return nullptr;
}

void RedrawBar(HWND window, BOOL redraw) {
    if (redraw) Shown().ScrollBarChanged(window);
}

}  // namespace

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

void SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw) {
    ScrollBarRecord* b = FindBar(window, bar);
    if (!b) return;
    b->minimum = minimum;
    b->maximum = maximum;
    // std::clamp needs its low bound first, and a range may be given backwards. A position of 80
    // becomes 50 when the range shrinks to 0 to 50.
    b->position = std::clamp(b->position, std::min(minimum, maximum), std::max(minimum, maximum));
    RedrawBar(window, redraw);
}

// Returns the position before the call, not the one stored: with a range of 0 to 100 and the thumb
// at 40, asking for 130 stores 100 and returns 40.
int SetScrollPos(HWND window, int bar, int position, BOOL redraw) {
    ScrollBarRecord* b = FindBar(window, bar);
    if (!b) return 0;
    int previous = b->position;
    b->position = std::clamp(position, std::min(b->minimum, b->maximum), std::max(b->minimum, b->maximum));
    RedrawBar(window, redraw);
    return previous;
}

int GetScrollPos(HWND window, int bar) {
    ScrollBarRecord* b = FindBar(window, bar);
    return b ? b->position : 0;
}

void GetScrollRange(HWND window, int bar, int* minimum, int* maximum) {
    ScrollBarRecord* b = FindBar(window, bar);
    if (minimum) *minimum = b ? b->minimum : 0;
    if (maximum) *maximum = b ? b->maximum : 0;
}

namespace platform {

ScrollBarInfo GetScrollBar(HWND window, int bar) {
    ScrollBarInfo info;
    ScrollBarRecord* b = FindBar(window, bar);
    if (!b) return info;
    info.minimum = b->minimum;
    info.maximum = b->maximum;
    info.position = b->position;
    // Only the range 0 to 0 hides the bar; 5 to 5 still counts as visible, though its thumb cannot
    // move.
    info.visible = !(b->minimum == 0 && b->maximum == 0);
    return info;
}

}  // namespace platform
