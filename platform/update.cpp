// update.cpp — each window's update region: what invalidates it, what validates it, how it
// moves when the pixels scroll, and which window the next WM_PAINT goes to.
#include "platform/core.h"

#include <algorithm>

namespace platform::core {

void Invalidate(WindowRecord& window, const RECT* rect, bool erase) {
    RECT client = ClientRect(window);
    RECT added = rect ? Intersection(*rect, client) : client;
    if (IsEmpty(added)) return;
    UpdateRegion& region = window.region;
    if (!region.invalid) {
        region.invalid = true;
        region.bounds = added;
        region.erase = erase;
        region.since = State().nextOrder++;
        return;
    }
    region.bounds = Union(region.bounds, added);
    region.erase = region.erase || erase;
}

PaintArea Validate(WindowRecord& window) {
    UpdateRegion& region = window.region;
    PaintArea area;
    if (region.invalid) {
        area.rect = Intersection(region.bounds, ClientRect(window));
        area.erase = region.erase;
    }
    region = UpdateRegion{};
    return area;
}

void ShiftUpdate(WindowRecord& window, int dx, int dy) {
    UpdateRegion& region = window.region;
    if (!region.invalid) return;
    const RECT& b = region.bounds;
    RECT moved{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
    region.bounds = Intersection(moved, ClientRect(window));
    if (IsEmpty(region.bounds)) region.invalid = false;
}

void InvalidateUncovered(WindowRecord& window, int dx, int dy) {
    const int width = window.pixels.width, height = window.pixels.height;
    if (dy > 0) {
        RECT band{0, 0, width, std::min(dy, height)};
        Invalidate(window, &band, true);
    } else if (dy < 0) {
        RECT band{0, std::max(height + dy, 0), width, height};
        Invalidate(window, &band, true);
    }
    if (dx > 0) {
        RECT band{0, 0, std::min(dx, width), height};
        Invalidate(window, &band, true);
    } else if (dx < 0) {
        RECT band{std::max(width + dx, 0), 0, width, height};
        Invalidate(window, &band, true);
    }
}

namespace {

bool Paintable(const WindowRecord& w) {
    if (!w.visible || !w.region.invalid || w.destroying) return false;
    // A minimized window with a class icon shows that icon and paints nothing; one without
    // paints its icon area like a client area.
    if (w.minimized) {
        const ClassRecord* c = ClassOf(w);
        if (c && c->icon) return false;
    }
    return true;
}

}  // namespace

HWND WindowToPaint() {
    const WindowRecord* oldest = nullptr;
    for (const auto& [id, w] : State().windows)
        if (Paintable(w) && (!oldest || w.region.since < oldest->region.since)) oldest = &w;
    return oldest ? oldest->handle : nullptr;
}

RECT TakeChangedPixels(WindowRecord& window) {
    const Framebuffer& now = window.pixels;
    Framebuffer& told = window.shown;
    RECT changed{0, 0, 0, 0};
    // Only what was written since the last time can differ.
    const RECT written = Intersection(window.written, ClientRect(window));
    window.written = RECT{0, 0, 0, 0};
    if (now.width != told.width || now.height != told.height) {
        changed = RECT{0, 0, now.width, now.height};
    } else {
        // A paint of the whole face usually changes a digit or two: only those are worth
        // sending to the screen.
        int top = now.height, bottom = 0, left = now.width, right = 0;
        for (int y = written.top; y < written.bottom; ++y) {
            const std::uint32_t* a = now.pixels.data() + static_cast<std::size_t>(y) * now.width;
            const std::uint32_t* b = told.pixels.data() + static_cast<std::size_t>(y) * now.width;
            if (std::equal(a + written.left, a + written.right, b + written.left)) continue;
            int first = written.left, last = written.right - 1;
            while (a[first] == b[first]) ++first;
            while (a[last] == b[last]) --last;
            top = std::min(top, y);
            bottom = y + 1;
            left = std::min(left, first);
            right = std::max(right, last + 1);
        }
        if (top < bottom) changed = RECT{left, top, right, bottom};
    }
    if (IsEmpty(changed)) return changed;
    if (told.width != now.width || told.height != now.height) {
        told = now;
    } else {
        // Only the changed rectangle differs: the rest of the copy holds already.
        for (int y = changed.top; y < changed.bottom; ++y) {
            const auto row = static_cast<std::ptrdiff_t>(y) * now.width;
            std::copy(now.pixels.begin() + row + changed.left, now.pixels.begin() + row + changed.right,
                      told.pixels.begin() + row + changed.left);
        }
    }
    return changed;
}

// Stands in for the presentation while a window paints aside: the paint reads the clock,
// the screen and the font and draws its text as ever, but nothing it does is shown.
class QuietPresentation final : public Presentation {
public:
    explicit QuietPresentation(Presentation& shown) : shown_(shown) {}
    std::int64_t NowMilliseconds() override { return shown_.NowMilliseconds(); }
    std::int64_t MonotonicMilliseconds() override { return shown_.MonotonicMilliseconds(); }
    void WaitForInput(std::int64_t due) override { shown_.WaitForInput(due); }
    int ScreenWidth() override { return shown_.ScreenWidth(); }
    int ScreenHeight() override { return shown_.ScreenHeight(); }
    int IconSize() override { return shown_.IconSize(); }
    TEXTMETRIC FontMetrics() override { return shown_.FontMetrics(); }
    void DrawText(HWND window, Framebuffer& pixels, int x, int y, const std::string& text, COLORREF color,
                  const RECT& clip) override {
        shown_.DrawText(window, pixels, x, y, text, color, clip);
    }
private:
    Presentation& shown_;
};

}  // namespace platform::core

using namespace platform::core;

BOOL UpdateWindow(HWND window) {
    WindowRecord* w = FindWindow(window);
    if (!w) return FALSE;
    if (w->visible && w->region.invalid) SendMessage(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    WindowRecord* w = FindWindow(window);
    if (!w) return FALSE;
    Invalidate(*w, rect, erase != FALSE);
    return TRUE;
}

namespace platform {

namespace {

LPARAM SizeParameter(int width, int height) {
    return MAKELONG(static_cast<WORD>(width), static_cast<WORD>(height));
}

}  // namespace

bool PaintAtSize(HWND window, int width, int height, Framebuffer* pixels) {
    constexpr int LARGEST_SIDE = 32767;   // WM_SIZE carries each side in a signed 16-bit word
    WindowRecord* w = FindWindow(window);
    CoreState& s = State();
    if (!w || !pixels || s.paintingAside || width < 1 || height < 1 || width > LARGEST_SIDE ||
        height > LARGEST_SIDE)
        return false;
    Presentation& shown = Shown();
    QuietPresentation quiet(shown);
    Installation& installed = Installed();
    Presentation* kept = installed.presentation;
    installed.presentation = &quiet;
    s.paintingAside = true;

    // The window's own pixels, update region and what the presentation holds of it wait
    // aside while the procedure paints a framebuffer of the size asked for.
    Framebuffer ownPixels = std::move(w->pixels);
    Framebuffer told = std::move(w->shown);
    const UpdateRegion ownRegion = w->region;
    const RECT ownWritten = w->written;
    const std::string text = w->text, tip = w->iconTip;
    const WPARAM kind = w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED;
    w->shown = Framebuffer{};
    w->pixels = Framebuffer{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0)};
    w->region = UpdateRegion{};
    Invalidate(*w, nullptr, true);
    SendMessage(window, WM_SIZE, kind, SizeParameter(width, height));
    if ((w = FindWindow(window)) != nullptr && w->region.invalid) SendMessage(window, WM_PAINT, 0, 0);

    bool painted = false;
    if ((w = FindWindow(window)) != nullptr) {
        *pixels = std::move(w->pixels);
        painted = true;
        w->pixels = std::move(ownPixels);
        w->shown = std::move(told);
        w->region = ownRegion;
        w->written = ownWritten;
        SendMessage(window, WM_SIZE, kind, SizeParameter(w->pixels.width, w->pixels.height));
    }
    s.paintingAside = false;
    installed.presentation = kept;
    if ((w = FindWindow(window)) != nullptr && (w->text != text || w->iconTip != tip)) shown.WindowChanged(window);
    return painted;
}

bool InvalidateFromPresentation(HWND window) {
    WindowRecord* w = FindWindow(window);
    if (!w) return false;
    Invalidate(*w, nullptr, true);
    return true;
}

}  // namespace platform
