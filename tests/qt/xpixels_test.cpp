// xpixels_test.cpp — the pieces an area of pixels is sent to the X server in: every pixel once,
// no request beyond the server's length, whole rows where they fit.
#include <gtest/gtest.h>

#include <QtGui/QRegion>

#include "platform/qt/xpixels.h"

namespace qt_test {
namespace {

constexpr std::size_t HEADER = 24;   // a PutImage request before its data

TEST(PixelsRequests, CoverTheAreaOnceWithinTheRequestLength) {
    struct Row {
        const char* what;
        QRect area;
        std::size_t maxBytes;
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

}  // namespace
}  // namespace qt_test
