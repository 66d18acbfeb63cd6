// paint_test.cpp — drawing on a window's pixels on every presentation: fills clipped to the
// client area, a paint clipped to what was invalidated, erasing with the class brush.
#include "tests/harness/presentations.h"

namespace {

using namespace harness;

// The tests draw through a device context or let BeginPaint erase, then read the framebuffer back
// with CoverageOf, which reduces one colour to a bounding rectangle and a pixel count. Matching
// bounds together with a count equal to their area show a solid block without holes. A shown
// window starts out wholly invalid, so tests that need a known update area call Validate first.
constexpr std::uint32_t RED = 0xFF0000;
// Framebuffer colours have red in the high byte, while a Win32 RGB() value has it in the low byte,
// so these constants are not interchangeable with brush colours.
constexpr std::uint32_t BLUE = 0x0000FF;

template <class Stage>
class PaintContract : public On<Stage> {};
TYPED_TEST_SUITE(PaintContract, Presentations, PresentationName);

// EXPECT_EQ's templates would not find an operator in this unnamed namespace, so the tests write
// the comparison out inside EXPECT_TRUE.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The pixels of the window that have the colour, as their bounding rectangle and count.
struct Coverage {
    RECT bounds{0, 0, 0, 0};
    int count = 0;
};

Coverage CoverageOf(HWND window, std::uint32_t colour) {
    const platform::Framebuffer* f = platform::GetFramebuffer(window);
    Coverage c;
    // The bounds start inverted so that the first match sets all four edges: a pixel at (10, 10)
    // gives {10, 10, 11, 11}, right and bottom being exclusive.
    c.bounds = RECT{f->width, f->height, 0, 0};
    for (int y = 0; y < f->height; ++y)
        for (int x = 0; x < f->width; ++x)
            if (f->At(x, y) == colour) {
                ++c.count;
                c.bounds = RECT{std::min(c.bounds.left, x), std::min(c.bounds.top, y),
                                std::max(c.bounds.right, x + 1), std::max(c.bounds.bottom, y + 1)};
            }
    // Without a match the inverted start would remain; zeros are what the "empty" and "inverted"
    // rows expect.
    if (c.count == 0) c.bounds = RECT{0, 0, 0, 0};
    return c;
}

void Validate(HWND window) {
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
}

RECT ClientOf(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return client;
}

TYPED_TEST(PaintContract, FillRectIsClippedToTheClientArea) {
    HWND window = MakeWindow(WS_VISIBLE, 100, 50);
    // The client size is read back, not taken to be 100 by 50, and the asserts make sure the fixed
    // coordinates below fit.
    const int w = ClientOf(window).right, h = ClientOf(window).bottom;
    ASSERT_GT(w, 40);
    ASSERT_GT(h, 40);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HDC dc = GetDC(window);
    struct Row {
        const char* name;
        RECT rect;
        RECT filled;
    };
    const Row rows[] = {
        {"inside", {10, 10, 20, 15}, {10, 10, 20, 15}},
        {"over the corner", {w - 10, h - 10, w + 400, h + 450}, {w - 10, h - 10, w, h}},
        {"before the origin", {-5, -5, 3, 2}, {0, 0, 3, 2}},
        {"empty", {30, 30, 30, 40}, {0, 0, 0, 0}},
        {"inverted", {40, 40, 35, 35}, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        RECT all{0, 0, w, h};
        // Black covers the red of the row before, which would otherwise be counted again. The red
        // fill then returns 1 even when clipping leaves nothing to draw.
        FillRect(dc, &all, CreateSolidBrush(RGB(0, 0, 0)));
        EXPECT_EQ(FillRect(dc, &row.rect, red), 1) << row.name;
        Coverage c = CoverageOf(window, RED);
        EXPECT_TRUE(c.bounds == row.filled) << row.name;
        EXPECT_EQ(c.count, (row.filled.right - row.filled.left) * (row.filled.bottom - row.filled.top)) << row.name;
    }
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(FillRect(dc, &r, red), 0) << "a released context";
}

TYPED_TEST(PaintContract, APaintIsClippedToTheUnionOfTheInvalidatedRectangles) {
    HWND window = MakeWindow(WS_VISIBLE, 100, 50);
    const int w = ClientOf(window).right, h = ClientOf(window).bottom;
    ASSERT_GT(w, 40);
    ASSERT_GT(h, 20);
    Validate(window);
    // The union of a and b is the rectangle around both, {10, 5, 35, 20}, including the gap
    // between them. A fill of the whole client area therefore changes 25 * 15 = 375 pixels.
    RECT a{10, 10, 20, 20}, b{30, 5, 35, 8}, beyond{w - 5, h - 5, w + 200, h + 250};
    InvalidateRect(window, &a, FALSE);
    InvalidateRect(window, &b, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    EXPECT_TRUE(ps.rcPaint == (RECT{10, 5, 35, 20}));
    RECT all{0, 0, w, h};
    FillRect(dc, &all, CreateSolidBrush(RGB(255, 0, 0)));
    EndPaint(window, &ps);
    Coverage c = CoverageOf(window, RED);
    EXPECT_TRUE(c.bounds == (RECT{10, 5, 35, 20}));
    EXPECT_EQ(c.count, 25 * 15);

    InvalidateRect(window, &beyond, FALSE);
    BeginPaint(window, &ps);
    EXPECT_TRUE(ps.rcPaint == (RECT{w - 5, h - 5, w, h}));
    EndPaint(window, &ps);
    BeginPaint(window, &ps);
    EXPECT_TRUE(ps.rcPaint == (RECT{0, 0, 0, 0})) << "the paint validated the window";
    EndPaint(window, &ps);
}

TYPED_TEST(PaintContract, ErasingFillsTheUpdateAreaWithTheClassBrush) {
    HWND window = MakeWindow(WS_VISIBLE, 40, 20, nullptr, CreateSolidBrush(RGB(0, 0, 255)));
    const int w = ClientOf(window).right, h = ClientOf(window).bottom;
    ASSERT_GT(w, 10);
    Validate(window);
    EXPECT_EQ(CoverageOf(window, BLUE).count, w * h) << "the first paint erased everything";
    HDC dc = GetDC(window);
    RECT all{0, 0, w, h};
    // A context from GetDC is not limited to an update area, so this turns the whole client area
    // red.
    FillRect(dc, &all, CreateSolidBrush(RGB(255, 0, 0)));
    ReleaseDC(window, dc);
    RECT part{0, 0, 10, h};
    InvalidateRect(window, &part, TRUE);
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    // BeginPaint has already erased with the class brush, so fErase leaves the caller nothing to
    // do.
    EXPECT_FALSE(ps.fErase);
    EXPECT_EQ(CoverageOf(window, BLUE).count, 10 * h);
    EXPECT_EQ(CoverageOf(window, RED).count, (w - 10) * h);
}

}  // namespace
