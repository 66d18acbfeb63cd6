// gdi_test.cpp — drawing on a window's pixels, as the scripted presentation records it: brushes
// in use, scrolling pixels and text, scroll bars, icons and strings. Fills and paint regions on
// every presentation are in the contract tests.
#include "tests/harness/harness.h"
#include "tests/platform/kernel_presentation.h"

#include <cstring>
#include <vector>

namespace {

using harness::CoreTest;
using harness::MakeWindow;
using harness::Recorded;

// Draws through device contexts, then reads back the window's framebuffer, the text runs the desk
// recorded, or the rectangles a presentation was told of. Update regions build up until a
// BeginPaint takes them, so tests that check a paint rectangle first validate the window; what is
// left is then only what they caused. Rectangles are half-open, with right and bottom just
// outside. The remaining tests check handles, scroll bar state and the resources installed by the
// fixture.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// BeginPaint takes the whole pending update region, and EndPaint closes the paint. Calling them
// directly bypasses the window procedure, so no WM_PAINT answer draws here.
void Validate(HWND window) {
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
}

// Framebuffer pixels keep red in the high byte, so a fill with RGB(255, 0, 0) reads back as
// 0xFF0000.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;

class GdiTest : public CoreTest {};

// A tray that offers the icon at several sizes has each painted aside, at its own size, while
// the window keeps its size, its pixels and the paint it still waits for.
TEST_F(GdiTest, PaintAtSizePaintsAsideAndLeavesTheWindowAsItWas) {
    int notedWidth = 0;
    bool nestedRefused = false;
    Recorded.window = [&](HWND w, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        // The paint below uses this noted width and not the window's real one, so the result shows
        // whether WM_SIZE came before WM_PAINT.
        if (message == WM_SIZE) notedWidth = LOWORD(lParam);
        if (message != WM_PAINT) return std::nullopt;
        platform::Framebuffer nested;
        nestedRefused = !platform::PaintAtSize(w, 4, 4, &nested);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        // The height of 100 is more than any size painted here; the fill is clipped to the
        // surface.
        RECT half{0, 0, notedWidth / 2, 100};
        FillRect(dc, &half, CreateSolidBrush(RGB(255, 0, 0)));
        EndPaint(w, &ps);
        return 0;
    };
    HWND window = MakeWindow(WS_VISIBLE, 40, 20, nullptr, CreateSolidBrush(RGB(0, 0, 255)));
    platform::SetClientSize(window, 40, 20);
    Validate(window);
    RECT pending{0, 0, 5, 5};
    InvalidateRect(window, &pending, TRUE);
    // A copy, because the pointer would show the window's later pixels and the comparison below
    // would prove nothing.
    const platform::Framebuffer own = *platform::GetFramebuffer(window);
    const int paints = desk.PaintCount(window);

    platform::Framebuffer aside;
    ASSERT_TRUE(platform::PaintAtSize(window, 10, 6, &aside));
    ASSERT_EQ(aside.width, 10);
    ASSERT_EQ(aside.height, 6);
    // At width 10 the procedure fills columns 0 to 4 red, since 10 / 2 is 5. The rest shows the
    // blue class brush, so the background was erased aside too.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(aside.At(x, y), x < 5 ? kRed : kBlue) << x << ", " << y;
    EXPECT_TRUE(nestedRefused) << "a paint aside from inside one";

    EXPECT_EQ(platform::GetFramebuffer(window)->pixels, own.pixels);
    EXPECT_EQ(notedWidth, 40) << "the procedure was given its own size back";
    EXPECT_EQ(desk.PaintCount(window), paints) << "the presentation was told of nothing";
    PAINTSTRUCT ps;
    // The update rectangle still holds the 5 by 5 area invalidated before the paint aside; a paint
    // that validated the window would have emptied it.
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    EXPECT_TRUE(ps.rcPaint == pending) << "the paint the window waited for is still due";
    EXPECT_EQ(desk.PaintCount(window), paints + 1) << "and what it changes is told as before";

    struct Refused {
        const char* name;
        HWND window;
        int width, height;
    };
    for (const Refused& r : {Refused{"no window", nullptr, 10, 10}, Refused{"no width", window, 0, 10},
                             Refused{"beyond a 16-bit side", window, 10, 40000}}) {
        platform::Framebuffer untouched;
        // The width of 7 is a marker: a refused call must leave the caller's framebuffer as it
        // was. The side of 40000 is above 32767, the largest signed 16-bit value.
        untouched.width = 7;
        EXPECT_FALSE(platform::PaintAtSize(r.window, r.width, r.height, &untouched)) << r.name;
        EXPECT_EQ(untouched.width, 7) << r.name;
    }
}

TEST_F(GdiTest, ABrushSelectedIntoALiveContextCannotBeDeleted) {
    HWND window = MakeWindow(WS_VISIBLE, 10, 10);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HDC dc = GetDC(window);
    // The previous object has to be kept, because putting it back is what releases the brush for
    // deletion.
    HGDIOBJ previous = SelectObject(dc, brush);
    EXPECT_NE(previous, nullptr);
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(SelectObject(dc, previous), brush);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush)) << "already deleted";
    RECT r{0, 0, 5, 5};
    // A handle to a deleted brush is refused with 0 and not drawn with.
    EXPECT_EQ(FillRect(dc, &r, brush), 0);
    ReleaseDC(window, dc);
}

TEST_F(GdiTest, ScrollWindowMovesPixelsAndTextAndInvalidatesTheBand) {
    HWND window = MakeWindow(WS_VISIBLE, 8, 40);
    Validate(window);
    HDC dc = GetDC(window);
    // Each row gets its own number as its blue value, so after scrolling a pixel tells which row
    // it came from.
    for (int y = 0; y < 40; ++y) {
        RECT row{0, y, 8, y + 1};
        FillRect(dc, &row, CreateSolidBrush(RGB(0, 0, static_cast<BYTE>(y))));
    }
    TextOut(dc, 0, 8, "gone", 4);
    TextOut(dc, 0, 24, "kept", 4);
    ReleaseDC(window, dc);

    // Moving up by 16 puts "gone" at row -8, outside the window, and its run is dropped. "kept"
    // goes from 24 to 8.
    ScrollWindow(window, 0, -16, nullptr, nullptr);
    const platform::Framebuffer* f = platform::GetFramebuffer(window);
    // Rows 24 to 39 are left out: they are the uncovered band, which the paint rectangle below
    // must name.
    for (int y = 0; y < 24; ++y) EXPECT_EQ(f->At(3, y), static_cast<std::uint32_t>(y + 16)) << "row " << y;
    auto runs = desk.TextRunsOf(window);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "kept");
    EXPECT_EQ(runs[0].y, 8);

    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    EXPECT_TRUE(ps.rcPaint == (RECT{0, 24, 8, 40}));

    // The paint above emptied the update region, so scrolling down by 5 leaves just the five rows
    // uncovered at the top.
    ScrollWindow(window, 0, 5, nullptr, nullptr);
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    EXPECT_TRUE(ps.rcPaint == (RECT{0, 0, 8, 5}));
}

// Draws each text as one red pixel at its origin, and keeps what each paint tells changed.
class InkPresentation : public kernel_test::KernelPresentation {
public:
    // One entry for each report, oldest first, so the last one belongs to the latest paint.
    std::vector<RECT> told;
    void DrawText(HWND, platform::Framebuffer& pixels, int x, int y, const std::string&, COLORREF,
                  const RECT& clip) override {
        // The clip is the only bounds check before the write, so it must lie within the
        // framebuffer. Pixels are stored row by row.
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
            pixels.pixels[static_cast<std::size_t>(y) * pixels.width + x] = kRed;
    }
    void WindowPainted(HWND, const RECT& changed) override { told.push_back(changed); }
};

// What a paint tells changed is looked for only where something was written since: text and
// scrolling write as fills do.
TEST_F(GdiTest, PixelsChangedByTextOrScrollingAreTold) {
    InkPresentation ink;
    HWND window = MakeWindow(WS_VISIBLE, 20, 20);
    platform::SetClientSize(window, 20, 20);
    Validate(window);
    HDC dc = GetDC(window);
    TextOut(dc, 3, 4, "x", 1);
    ReleaseDC(window, dc);
    ASSERT_FALSE(ink.told.empty());
    // One pixel at (3, 4) gives a rectangle one wide and one high. Drawing outside a paint is told
    // as well, by the time the context is released.
    EXPECT_TRUE(ink.told.back() == (RECT{3, 4, 4, 5}));

    ScrollWindow(window, 0, -2, nullptr, nullptr);
    Validate(window);
    // Row 2 gained the red pixel and row 4 lost it, so the rectangle spans rows 2 to 4. The other
    // scrolled pixels look the same as before and are not counted.
    EXPECT_TRUE(ink.told.back() == (RECT{3, 2, 4, 5})) << "the ink moved up two rows";
    Validate(window);
    // A paint that changes nothing is still reported, with an empty rectangle.
    EXPECT_TRUE(ink.told.back() == (RECT{0, 0, 0, 0})) << "nothing written since";
}

TEST_F(GdiTest, TextIsRecordedWhereItIsDrawnAndAFillOverItRemovesIt) {
    HWND window = MakeWindow(WS_VISIBLE, 200, 100);
    Validate(window);
    HDC dc = GetDC(window);
    TextOut(dc, 8, 16, "first line", 10);
    // The count of 11 ends the text after "second line"; the string's own terminator does not
    // decide.
    TextOut(dc, 8, 32, "second line and more", 11);
    TextOut(dc, 8, 16, "replaced", 8);
    auto runs = desk.TextRunsOf(window);
    // Three calls leave two runs, because text drawn at the same origin takes the place of the
    // earlier run.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "replaced");
    EXPECT_EQ(runs[1].text, "second line");
    RECT row{0, 32, 200, 48};
    FillRect(dc, &row, CreateSolidBrush(RGB(0, 0, 0)));
    ReleaseDC(window, dc);
    runs = desk.TextRunsOf(window);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].y, 16);
}

TEST_F(GdiTest, ARangeOfZeroToZeroHidesTheScrollBar) {
    HWND window = MakeWindow(WS_VISIBLE | WS_VSCROLL, 100, 100);
    EXPECT_FALSE(platform::GetScrollBar(window, SB_VERT).visible);
    SetScrollRange(window, SB_VERT, 0, 10, FALSE);
    // SetScrollPos returns the position before the call, here 0, and not the clamped one it
    // stores.
    EXPECT_EQ(SetScrollPos(window, SB_VERT, 15, TRUE), 0);
    platform::ScrollBarInfo bar = platform::GetScrollBar(window, SB_VERT);
    EXPECT_TRUE(bar.visible);
    EXPECT_EQ(bar.position, 10) << "kept within the range";
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 10);
    EXPECT_EQ(desk.ScrollBarUpdates(window), 1) << "only the call with redraw shows the bar again";
    EXPECT_TRUE(platform::ScrollAction(window, SB_VERT, SB_THUMBPOSITION, 4));

    // Collapsing the range also pulls the position from 10 back to 0.
    SetScrollRange(window, SB_VERT, 0, 0, TRUE);
    bar = platform::GetScrollBar(window, SB_VERT);
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(bar.position, 0);
    int low = -1, high = -1;
    GetScrollRange(window, SB_VERT, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);
    EXPECT_FALSE(platform::ScrollAction(window, SB_VERT, SB_LINEDOWN, 0)) << "a hidden bar takes no action";

    MSG msg;
    // The thumb action was queued while the bar was visible, and hiding the bar does not take it
    // back. The action code is all of wParam, and the position travels in the low word of lParam.
    ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_VSCROLL);
    EXPECT_EQ(msg.wParam, SB_THUMBPOSITION);
    EXPECT_EQ(LOWORD(msg.lParam), 4);
}

TEST_F(GdiTest, IconsAreReadInPaletteColoursWhateverTheNameCase) {
    EXPECT_EQ(LoadIcon(nullptr, "NOSUCH"), nullptr);
    HICON icon = LoadIcon(nullptr, "dot");
    ASSERT_NE(icon, nullptr);
    // The same handle comes back, so looking an icon up again under another case makes no second
    // icon.
    EXPECT_EQ(LoadIcon(nullptr, "DOT"), icon);
    const platform::Framebuffer* pixels = platform::GetIconPixels(icon);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->width, 32);
    ASSERT_EQ(pixels->height, 32);
    // The icon's rows start "Rk", "GB", "W", "w", so x picks the letter and y the string. Capital
    // W is full white and small w is light grey.
    EXPECT_EQ(pixels->At(0, 0), 0xFF0000u);
    EXPECT_EQ(pixels->At(1, 0), 0x000000u);
    EXPECT_EQ(pixels->At(0, 1), 0x00FF00u);
    EXPECT_EQ(pixels->At(1, 1), 0x0000FFu);
    EXPECT_EQ(pixels->At(0, 2), 0xFFFFFFu);
    EXPECT_EQ(pixels->At(0, 3), 0xC0C0C0u);
    EXPECT_EQ(pixels->At(5, 5), 0x000000u) << "missing letters are black";
    // PaletteColor gives a COLORREF, so it is compared with RGB and not with the framebuffer's
    // order. An unknown letter gives black.
    EXPECT_EQ(PaletteColor('y'), RGB(0x80, 0x80, 0x00));
    EXPECT_EQ(PaletteColor('b'), RGB(0x00, 0x00, 0x80));
    EXPECT_EQ(PaletteColor('?'), RGB(0, 0, 0));
}

TEST_F(GdiTest, LoadStringCutsOnACharacterBoundary) {
    struct Row {
        UINT id;
        int size;
        const char* expected;
    };
    // The size includes the terminator. String 101 is five bytes, the last two forming one
    // character: size 5 leaves room for four, which would split it, so "caf" remains, while size 6
    // holds it all. An unknown id gives an empty string.
    const Row rows[] = {
        {100, 80, "Scroll the text"},
        {100, 7, "Scroll"},
        {101, 5, "caf"},
        {101, 6, "caf\xC3\xA9"},
        {999, 80, ""},
    };
    for (const Row& row : rows) {
        char buffer[80];
        std::memset(buffer, '#', sizeof buffer);
        int count = LoadString(nullptr, row.id, buffer, row.size);
        EXPECT_STREQ(buffer, row.expected) << row.id << " in " << row.size;
        EXPECT_EQ(count, static_cast<int>(std::strlen(row.expected)));
    }
}

TEST_F(GdiTest, TheWaitCursorIsToldApartAndSetCursorGivesThePreviousOne) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(platform::IsWaitCursor(wait));
    EXPECT_FALSE(platform::IsWaitCursor(arrow));
    // No cursor was set before this, so the arrow is what a fresh desk starts with.
    EXPECT_EQ(SetCursor(wait), arrow);
    // ShowCursor returns a running count that starts at 0, not a yes or no.
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);
    EXPECT_EQ(SetCursor(arrow), wait);
}

}  // namespace
