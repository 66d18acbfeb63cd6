// gdi.cpp — device contexts, brushes, filling, text and scrolling on each window's pixels.
#include "platform/core.h"

#include <algorithm>
#include <cstring>

namespace platform::core {

namespace {

// Contexts and brushes are records kept in State() under handles, and each drawing call resolves
// its context to a window and changes that window's own framebuffer. GetDC and BeginPaint make a
// context; ReleaseDC and EndPaint take back only their own kind, then pass what TakeChangedPixels
// returns to Shown(). Fills and scrolls write the pixels here, while text is drawn through
// Shown(), and all three update the window's written rectangle.
HGDIOBJ StockBrush() {
    CoreState& s = State();
    if (!s.stockBrush) {
        Handle id = NewHandle();
        s.brushes.emplace(id, BrushRecord{RGB(255, 255, 255), true});
        s.stockBrush = As<HGDIOBJ>(id);
    }
    return s.stockBrush;
}

// The stock brush starts out selected, so the first SelectObject on a context has a valid previous
// brush to return.
HDC NewContext(HWND window, const RECT& clip, bool fromPaint) {
    Handle id = NewHandle();
    ContextRecord c;
    c.window = window;
    c.clip = clip;
    c.fromPaint = fromPaint;
    c.brush = StockBrush();
    State().contexts.emplace(id, c);
    return As<HDC>(id);
}

BrushRecord* FindBrush(HGDIOBJ object) {
    auto& brushes = State().brushes;
    auto it = brushes.find(Id(object));
    return it == brushes.end() ? nullptr : &it->second;
}

}  // namespace

// Drops both kinds of context for the window, without the WindowPainted report that ReleaseDC and
// EndPaint make.
void DropContexts(HWND window) {
    std::erase_if(State().contexts, [window](const auto& entry) { return entry.second.window == window; });
}

void FillClipped(WindowRecord& window, const RECT& rect, const RECT& clip, COLORREF color) {
    // The fill below indexes the framebuffer unchecked, so this intersection is what keeps it in
    // bounds. Right and bottom are exclusive: with a width of 100, left 10 and right 30, row 2
    // starts at index 210 and takes 20 pixels.
    RECT r = Intersection(Intersection(rect, clip), ClientRect(window));
    if (IsEmpty(r)) return;
    std::uint32_t pixel = PixelOf(color);
    Framebuffer& f = window.pixels;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(f.pixels.begin() + static_cast<std::ptrdiff_t>(y) * f.width + r.left, r.right - r.left, pixel);
    window.written = Union(window.written, r);
    Shown().PixelsFilled(window.handle, r);
}

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

HDC GetDC(HWND window) {
    WindowRecord* w = FindWindow(window);
    if (!w) return nullptr;
    return NewContext(window, ClientRect(*w), false);
}

int ReleaseDC(HWND window, HDC dc) {
    ContextRecord* c = FindContext(dc);
    // A context from BeginPaint is refused here and stays open until EndPaint.
    if (!c || c->window != window || c->fromPaint) return 0;
    State().contexts.erase(Id(dc));
    if (WindowRecord* w = FindWindow(window)) Shown().WindowPainted(window, TakeChangedPixels(*w));
    return 1;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* ps) {
    WindowRecord* w = FindWindow(window);
    if (!w || !ps) return nullptr;
    // Validated before the erase, so that what the erase or the paint invalidates again is
    // painted by the next WM_PAINT.
    const PaintArea area = Validate(*w);
    // The clip is the area just validated, so fills and text outside it are dropped for the whole
    // paint.
    HDC dc = NewContext(window, area.rect, true);
    ps->hdc = dc;
    ps->rcPaint = area.rect;
    ps->fErase = FALSE;
    // The context must exist by now, because the handler may draw through it. A zero answer leaves
    // fErase TRUE: the background is still the painter's to erase.
    if (area.erase) ps->fErase = SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    ContextRecord* c = FindContext(ps->hdc);
    if (!c || c->window != window || !c->fromPaint) return FALSE;
    State().contexts.erase(Id(ps->hdc));
    if (WindowRecord* w = FindWindow(window)) Shown().WindowPainted(window, TakeChangedPixels(*w));
    return TRUE;
}

namespace platform {

// True between BeginPaint and EndPaint; a context from GetDC does not count.
bool PaintOpen(HWND window) {
    for (const auto& [id, context] : State().contexts)
        if (context.fromPaint && context.window == window) return true;
    return false;
}

}  // namespace platform

HBRUSH CreateSolidBrush(COLORREF color) {
    Handle id = NewHandle();
    // Only the low 24 bits are kept, so 0x12FF8000 is stored as 0x00FF8000.
    State().brushes.emplace(id, BrushRecord{color & 0x00FFFFFF, false});
    return As<HBRUSH>(id);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    ContextRecord* c = FindContext(dc);
    if (!c || !FindBrush(object)) return nullptr;
    HGDIOBJ previous = c->brush;
    c->brush = object;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    BrushRecord* b = FindBrush(object);
    if (!b) return FALSE;
    // A brush still selected in some context is kept, so no context is left holding the handle of
    // an erased brush.
    for (const auto& [id, c] : State().contexts)
        if (c.brush == object) return FALSE;
    // Reported as deleted but kept, because StockBrush goes on handing out the same cached handle.
    if (b->stock) return TRUE;
    State().brushes.erase(Id(object));
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    ContextRecord* c = FindContext(dc);
    BrushRecord* b = FindBrush(brush);
    if (!c || !b || !rect) return 0;
    WindowRecord* w = FindWindow(c->window);
    if (!w) return 0;
    FillClipped(*w, *rect, c->clip, b->color);
    return 1;
}

int SetBkMode(HDC dc, int mode) {
    ContextRecord* c = FindContext(dc);
    if (!c || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = c->backgroundMode;
    c->backgroundMode = mode;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    ContextRecord* c = FindContext(dc);
    if (!c) return 0;
    COLORREF previous = c->backgroundColor;
    c->backgroundColor = color;
    return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    ContextRecord* c = FindContext(dc);
    if (!c) return 0;
    COLORREF previous = c->textColor;
    c->textColor = color;
    return previous;
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length) {
    ContextRecord* c = FindContext(dc);
    if (!c || !text || length < 0) return FALSE;
    WindowRecord* w = FindWindow(c->window);
    if (!w) return FALSE;
    // The length is an upper bound: "abc" with length 10 draws three bytes.
    std::size_t n = strnlen(text, static_cast<std::size_t>(length));
    RECT clip = Intersection(c->clip, ClientRect(*w));
    // The extent of the glyphs is not known here, so the whole clip counts as written.
    w->written = Union(w->written, clip);
    Shown().DrawText(c->window, w->pixels, x, y, std::string(text, n), c->textColor, clip);
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    if (!FindContext(dc) || !metrics) return FALSE;
    *metrics = Shown().FontMetrics();
    return TRUE;
}

// Both rectangles are ignored; the whole client area scrolls.
void ScrollWindow(HWND window, int dx, int dy, const RECT*, const RECT*) {
    WindowRecord* w = FindWindow(window);
    if (!w || (dx == 0 && dy == 0)) return;
    Framebuffer& f = w->pixels;
    int width = f.width, height = f.height;
    // Source and destination overlap, so reading from the live pixels could pick up ones already
    // moved.
    std::vector<std::uint32_t> before = f.pixels;
    for (int y = 0; y < height; ++y) {
        // Each row pulls from its source: with dy -16, row 0 takes row 16. In a height of 100,
        // rows 84 to 99 have no source and keep their old pixels until repainted.
        int sy = y - dy;
        if (sy < 0 || sy >= height) continue;
        for (int x = 0; x < width; ++x) {
            int sx = x - dx;
            if (sx < 0 || sx >= width) continue;
            f.pixels[static_cast<std::size_t>(y) * width + x] = before[static_cast<std::size_t>(sy) * width + sx];
        }
    }
    w->written = ClientRect(*w);
    // The pending update area moves with the pixels before the uncovered strip is added; the other
    // way round, the strip would be shifted too.
    ShiftUpdate(*w, dx, dy);
    Shown().PixelsScrolled(window, dx, dy);
    // Looked up again after the call out to Shown(), so a window gone by then is skipped.
    w = FindWindow(window);
    if (w) InvalidateUncovered(*w, dx, dy);
}

// Case matters: small letters give the dark shades and capitals the bright ones, with 'w' the
// light grey and 'K' the dark grey. An unknown letter gives black, the same as 'k'.
COLORREF PaletteColor(char letter) {
    switch (letter) {
    case 'k': return RGB(0x00, 0x00, 0x00);
    case 'r': return RGB(0x80, 0x00, 0x00);
    case 'g': return RGB(0x00, 0x80, 0x00);
    case 'y': return RGB(0x80, 0x80, 0x00);
    case 'b': return RGB(0x00, 0x00, 0x80);
    case 'm': return RGB(0x80, 0x00, 0x80);
    case 'c': return RGB(0x00, 0x80, 0x80);
    case 'w': return RGB(0xC0, 0xC0, 0xC0);
    case 'K': return RGB(0x80, 0x80, 0x80);
    case 'R': return RGB(0xFF, 0x00, 0x00);
    case 'G': return RGB(0x00, 0xFF, 0x00);
    case 'Y': return RGB(0xFF, 0xFF, 0x00);
    case 'B': return RGB(0x00, 0x00, 0xFF);
    case 'M': return RGB(0xFF, 0x00, 0xFF);
    case 'C': return RGB(0x00, 0xFF, 0xFF);
    case 'W': return RGB(0xFF, 0xFF, 0xFF);
    default: return RGB(0x00, 0x00, 0x00);
    }
}
