// xpixels_test.cpp — the pieces an area of pixels is sent to the X server in: every pixel once,
// no request beyond the server's length, whole rows where they fit.
#include <gtest/gtest.h>

#include <QtGui/QRegion>

#include <cstring>

#include "platform/qt/xpixels.h"

namespace qt_test {
namespace {

// The table below builds its tighter limits from this plus 4 bytes a pixel, so a limit says
// outright how much fits: 24 + 4 * 100 * 3 = 1224 bytes holds three rows of 100 pixels.
constexpr std::size_t HEADER = 24;   // a PutImage request before its data

TEST(PixelsRequests, CoverTheAreaOnceWithinTheRequestLength) {
    struct Row {
        const char* what;
        QRect area;
        std::size_t maxBytes;
        // The count follows from the limit: 10 rows at three to a request take 4 requests, and a
        // row of 100 at 30 pixels to a request takes 4 parts, so two rows take 8.
        std::size_t pieces;
    } rows[] = {
        {"a tick's digit in one request", QRect(57, 22, 10, 20), 262144, 1},
        {"a whole screen in big requests", QRect(0, 0, 1920, 1080), 16777212, 1},
        {"rows as many as fit", QRect(3, 5, 100, 10), HEADER + 4 * 100 * 3, 4},
        {"one row to a request", QRect(0, 0, 100, 3), HEADER + 4 * 100, 3},
        {"a row too long: parts of rows", QRect(10, 0, 100, 2), HEADER + 4 * 30, 8},
    };
    for (const Row& row : rows) {
        const std::vector<QRect> pieces = desktop::PixelsRequests(row.area, row.maxBytes);
        EXPECT_EQ(pieces.size(), row.pieces) << row.what;
        // A region swallows overlaps, so comparing it with the area shows only that nothing is
        // missing; the pixel count kept beside it is what shows a pixel sent twice.
        QRegion covered;
        std::size_t pixels = 0;
        for (const QRect& piece : pieces) {
            EXPECT_LE(HEADER + 4 * static_cast<std::size_t>(piece.width()) * piece.height(), row.maxBytes) << row.what;
            EXPECT_TRUE(row.area.contains(piece)) << row.what;
            covered |= piece;
            pixels += static_cast<std::size_t>(piece.width()) * piece.height();
        }
        EXPECT_EQ(covered, QRegion(row.area)) << row.what;
        EXPECT_EQ(pixels, static_cast<std::size_t>(row.area.width()) * row.area.height()) << row.what << ": a pixel sent twice";
    }
    EXPECT_TRUE(desktop::PixelsRequests(QRect(), 262144).empty());
    EXPECT_TRUE(desktop::PixelsRequests(QRect(0, 0, 4, 4), HEADER).empty()) << "no room for a pixel";
}

// Screens of other depths: each pixel in the visual's masks, white still white, rows padded.
TEST(PixelsInForm, MakesRgb32IntoTheScreensForm) {
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 255, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(128, 64, 32)};
    for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, colours[i]);
    struct Row {
        const char* what;
        desktop::PixelForm form;
        // Channels are scaled and rounded, not cut: in 5-6-5 the brown's 128 of 255 becomes 16 of
        // 31, 64 becomes 16 of 63 and 32 becomes 4 of 31, which gives 0x8000 + 0x0200 + 0x0004 =
        // 0x8204.
        std::vector<std::uint32_t> pixels;   // white, black, green, red, blue, brown
    } rows[] = {
        {"16 bits, 5-6-5", {16, 16, 0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x0000, 0x07E0, 0xF800, 0x001F, 0x8204}},
        {"15 bits, 5-5-5", {15, 16, 0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0x0000, 0x03E0, 0x7C00, 0x001F, 0x4104}},
        {"30 bits, 10-10-10", {30, 32, 0x3FF00000, 0x000FFC00, 0x000003FF},
         {0x3FFFFFFF, 0, 0x000FFC00, 0x3FF00000, 0x000003FF, 0x20240480}},
        {"24 bits, blue first", {24, 32, 0x0000FF, 0x00FF00, 0xFF0000}, {0xFFFFFF, 0, 0x00FF00, 0x0000FF, 0xFF0000, 0x204080}},
    };
    for (const Row& row : rows) {
        const std::vector<std::uint8_t> bytes = desktop::PixelsInForm(image, image.rect(), row.form);
        const std::size_t size = row.form.bitsPerPixel / 8;
        // Rows are padded to a multiple of 4 bytes: three 2-byte pixels take 6 and become 8, while
        // three 4-byte pixels stay at 12.
        const std::size_t stride = (3 * size + 3) / 4 * 4;
        // Asserted, not expected, because the copies below read up to the end of the second row.
        ASSERT_EQ(bytes.size(), 2 * stride) << row.what;
        for (int i = 0; i < 6; ++i) {
            // Cleared first, since a 2-byte pixel fills just the low half of it on a little-endian
            // machine.
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, bytes.data() + stride * static_cast<std::size_t>(i / 3) + size * static_cast<std::size_t>(i % 3), size);
            EXPECT_EQ(pixel, row.pixels[static_cast<std::size_t>(i)]) << row.what << ", pixel " << i;
        }
    }
    EXPECT_EQ(desktop::PixelsInForm(image, QRect(1, 1, 1, 1), rows[0].form).size(), 4u) << "one pixel, padded to 32 bits";
}

}  // namespace
}  // namespace qt_test
