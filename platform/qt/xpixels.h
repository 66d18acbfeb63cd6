// xpixels.h — pixels sent to an X window by the presentation itself, on Qt's own connection.
//
// A widget repainted through Qt pays for the repaint manager, the backing store and its flush
// each time; a view that keeps its own image can send the few pixels that changed as they are,
// in one PutImage request (more only beyond the server's request length).
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtGui/QRegion>

#include <cstdint>
#include <vector>

namespace desktop {

using XWindowId = std::uint32_t;   // xcb_window_t

// How a window keeps its pixels: its depth, the bits the server keeps a pixel in (16 or 32,
// in this machine's byte order, rows padded to 32 bits) and the masks of its TrueColor visual.
struct PixelForm {
    std::uint8_t depth = 0;
    std::uint8_t bitsPerPixel = 0;
    std::uint32_t red = 0, green = 0, blue = 0;
    // An RGB32 image's pixels go as they lie in memory: the usual 24-bit screen.
    bool TakesRgb32() const { return depth == 24 && bitsPerPixel == 32 && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF; }
};

// Whether pixels can be put onto the window: Qt's display is X and the window has a
// TrueColor visual whose pixels the server keeps in 16 or 32 bits. Where its form is RGB32's
// they go as they are; on another screen (16 bits, 30 bits) they are made into its form.
// Asked of the server once per window (one round trip), then remembered. False for any other
// window: paint it through Qt.
bool TakesPixels(XWindowId window);

// The area of the image in the form's pixels, row after row, each padded to 32 bits.
std::vector<std::uint8_t> PixelsInForm(const QImage& image, const QRect& area, const PixelForm& form);

// Puts the area of the image (in the image's own pixels, clipped to it) onto the window, the
// image's top-left corner lying at offset in the window, and flushes the connection. Returns
// false, having sent nothing, where the window does not take the image's pixels
// (TakesPixels); any image format is accepted, RGB32 and ARGB32 without a copy of the rows
// when the area spans the image's width.
bool PutPixels(XWindowId window, const QImage& image, const QRect& area, const QPoint& offset = QPoint());
// The same for each rectangle of the region, the connection flushed once for all.
bool PutPixels(XWindowId window, const QImage& image, const QRegion& area, const QPoint& offset = QPoint());

// The pieces one area is sent in, each a request of at most maxRequestBytes (the header
// included): whole rows as many as fit, and where one row alone is too long, parts of rows.
std::vector<QRect> PixelsRequests(const QRect& area, std::size_t maxRequestBytes);

// The window is gone (or will be): what was learned of it is forgotten, so an id the server
// gives again is asked anew.
void ForgetPixelsWindow(XWindowId window);

}  // namespace desktop
