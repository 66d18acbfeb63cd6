// text_test.cpp — text drawn by the desktop: into the window's pixels, only within the clip,
// and leaving the pixels in the core's form.
#include "tests/harness/desktop.h"

namespace qt_test {
namespace {

using namespace harness;
using DesktopTest = On<DesktopStage>;

constexpr std::uint32_t HELP_GREEN = 0x00FF80;

platform::Framebuffer GreenPixels(int width, int height) {
    platform::Framebuffer pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.pixels.assign(static_cast<std::size_t>(width) * height, HELP_GREEN);
    return pixels;
}

int ChangedIn(const platform::Framebuffer& pixels, int left, int right) {
    int changed = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = left; x < right; ++x) changed += pixels.At(x, y) != HELP_GREEN;
    return changed;
}

TEST_F(DesktopTest, TextIsDrawnWithinTheClipInThePixelsOwnForm) {
    TEXTMETRIC metrics = desk.FontMetrics();
    ASSERT_GT(metrics.tmHeight, 0);
    ASSERT_GT(metrics.tmAveCharWidth, 0);
    struct Row {
        const char* what;
        RECT clip;
        int drawnUpTo;   // no pixel changes from this column on
    } rows[] = {
        {"whole window", RECT{0, 0, 200, 40}, 200},
        {"clipped at column 20", RECT{0, 0, 20, 40}, 20},
        {"clipped away", RECT{0, 30, 200, 40}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        platform::Framebuffer pixels = GreenPixels(200, 40);
        desk.DrawText(nullptr, pixels, 2, 2, "HOURVEX \xc3\xa9t\xc3\xa9", RGB(0, 0, 0), row.clip);
        EXPECT_EQ(ChangedIn(pixels, row.drawnUpTo, 200), 0);
        if (row.drawnUpTo > 0) {
            EXPECT_GT(ChangedIn(pixels, 0, row.drawnUpTo), 0);
        }
        for (std::uint32_t pixel : pixels.pixels) ASSERT_EQ(pixel >> 24, 0u) << "0x00RRGGBB";
    }
    // Below the line's height nothing is touched.
    platform::Framebuffer pixels = GreenPixels(200, 60);
    desk.DrawText(nullptr, pixels, 2, 2, "Hg", RGB(0, 0, 0), RECT{0, 0, 200, 60});
    for (int y = 2 + metrics.tmHeight; y < 60; ++y)
        for (int x = 0; x < 200; ++x) ASSERT_EQ(pixels.At(x, y), HELP_GREEN) << x << "," << y;
}

}  // namespace
}  // namespace qt_test
