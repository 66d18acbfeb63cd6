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

// Whether the window takes an RGB32 image's pixels as they lie in memory: Qt's display is X,
// and the window is 24 bits deep with a TrueColor visual whose masks are RGB32's, kept by the
// server in 32 bits a pixel in this machine's byte order. Asked of the server once per window
// (one round trip), then remembered. False for any other window: paint it through Qt.
bool TakesPixels(XWindowId window);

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
