// xpixels.cpp — pixels sent to an X window by the presentation itself.
#include "platform/qt/xpixels.h"

#include <QtCore/QSysInfo>
#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace desktop {

namespace {

// A PutImage request's fixed part, before its data.
constexpr std::size_t PUT_IMAGE_HEADER = 24;
constexpr std::uint8_t DEPTH = 24;

// Qt's connection, looked up once for each application (the lookup costs a tick's put more
// than the put itself).
xcb_connection_t* Connection() {
    static const QGuiApplication* application = nullptr;
    static xcb_connection_t* connection = nullptr;
    if (qGuiApp != application) {
        application = qGuiApp;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        connection = x11 ? x11->connection() : nullptr;
    }
    return connection;
}

// What the connection's server tells once: whether 24-bit pixels are 32-bit words in the
// host's byte order, and the TrueColor visuals of that depth whose masks are RGB32's.
struct ServerFormat {
    xcb_connection_t* connection = nullptr;
    bool wordPixels = false;
    std::vector<xcb_visualid_t> visuals;
    xcb_gcontext_t gc = 0;   // made on the first window taken, for every window of the depth
    std::unordered_map<XWindowId, bool> windows;
};

ServerFormat& Format(xcb_connection_t* connection) {
    static ServerFormat format;
    if (format.connection == connection) return format;
    format = ServerFormat{};
    format.connection = connection;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool hostLsb = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const bool serverLsb = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == DEPTH)
            format.wordPixels = formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32 && hostLsb == serverLsb;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            if (depths.data->depth != DEPTH) continue;
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t* visual = visuals.data;
                if (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xFF0000 &&
                    visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF)
                    format.visuals.push_back(visual->visual_id);
            }
        }
    return format;
}

bool Takes(ServerFormat& format, XWindowId window) {
    if (window == 0) return false;
    auto known = format.windows.find(window);
    if (known != format.windows.end()) return known->second;
    bool takes = false;
    if (format.wordPixels && !format.visuals.empty()) {
        xcb_connection_t* c = format.connection;
        // Both asked at once: one round trip.
        auto geometryCookie = xcb_get_geometry(c, window);
        auto attributesCookie = xcb_get_window_attributes(c, window);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryCookie, nullptr);
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, attributesCookie, nullptr);
        takes = geometry && attributes && geometry->depth == DEPTH &&
                std::find(format.visuals.begin(), format.visuals.end(), attributes->visual) != format.visuals.end();
        std::free(geometry);
        std::free(attributes);
        if (takes && format.gc == 0) {
            format.gc = xcb_generate_id(c);
            const std::uint32_t noExposures = 0;
            xcb_create_gc(c, format.gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        }
    }
    // A window that is gone asks nothing more; its id, given again, is asked anew (Forget).
    format.windows.emplace(window, takes);
    return takes;
}

// One rectangle of the image, in as many requests as the server's request length needs.
void Put(xcb_connection_t* connection, xcb_gcontext_t gc, XWindowId window, const QImage& image, const QRect& area,
         const QPoint& offset) {
    const QRect clipped = area & image.rect();
    if (clipped.isEmpty()) return;
    const bool words = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                       image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage converted = words ? QImage() : image.copy(clipped).convertToFormat(QImage::Format_RGB32);
    const QImage& source = words ? image : converted;
    const QPoint from = words ? QPoint() : clipped.topLeft();   // where the source's origin lies in the image

    // Units of 4 bytes; BIG-REQUESTS, which Qt enables, makes it far more than 256 KiB.
    const std::size_t maxBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
    std::vector<std::uint32_t> rows;
    for (const QRect& piece : PixelsRequests(clipped, maxBytes)) {
        const QRect in = piece.translated(-from);
        const auto* first = reinterpret_cast<const std::uint32_t*>(source.constScanLine(in.top())) + in.left();
        const std::uint32_t* data = first;
        // Rows that lie one after the other in memory go as they are; others are gathered.
        const bool contiguous = in.height() == 1 || (in.left() == 0 && in.width() == source.width() &&
                                                     source.bytesPerLine() == source.width() * 4);
        if (!contiguous) {
            rows.resize(static_cast<std::size_t>(in.width()) * static_cast<std::size_t>(in.height()));
            for (int y = 0; y < in.height(); ++y) {
                const auto* line = reinterpret_cast<const std::uint32_t*>(source.constScanLine(in.top() + y)) + in.left();
                std::copy(line, line + in.width(), rows.begin() + static_cast<std::ptrdiff_t>(y) * in.width());
            }
            data = rows.data();
        }
        const QPoint to = piece.topLeft() + offset;
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<std::uint16_t>(piece.width()),
                      static_cast<std::uint16_t>(piece.height()), static_cast<std::int16_t>(to.x()),
                      static_cast<std::int16_t>(to.y()), 0, DEPTH,
                      static_cast<std::uint32_t>(piece.width()) * static_cast<std::uint32_t>(piece.height()) * 4,
                      reinterpret_cast<const std::uint8_t*>(data));
    }
}

}  // namespace

std::vector<QRect> PixelsRequests(const QRect& area, std::size_t maxRequestBytes) {
    std::vector<QRect> pieces;
    if (area.isEmpty()) return pieces;
    const std::size_t room = maxRequestBytes > PUT_IMAGE_HEADER ? (maxRequestBytes - PUT_IMAGE_HEADER) / 4 : 0;
    if (room == 0) return pieces;
    const std::size_t width = static_cast<std::size_t>(area.width());
    if (width <= room) {
        const int rows = static_cast<int>(std::min<std::size_t>(room / width, static_cast<std::size_t>(area.height())));
        for (int top = area.top(); top <= area.bottom(); top += rows)
            pieces.emplace_back(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top));
        return pieces;
    }
    const int columns = static_cast<int>(room);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int left = area.left(); left <= area.right(); left += columns)
            pieces.emplace_back(left, y, std::min(columns, area.right() + 1 - left), 1);
    return pieces;
}

bool TakesPixels(XWindowId window) {
    xcb_connection_t* connection = Connection();
    return connection != nullptr && Takes(Format(connection), window);
}

void ForgetPixelsWindow(XWindowId window) {
    if (xcb_connection_t* connection = Connection()) Format(connection).windows.erase(window);
}

bool PutPixels(XWindowId window, const QImage& image, const QRect& area, const QPoint& offset) {
    return PutPixels(window, image, QRegion(area), offset);
}

bool PutPixels(XWindowId window, const QImage& image, const QRegion& area, const QPoint& offset) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) return false;
    ServerFormat& format = Format(connection);
    if (!Takes(format, window)) return false;
    for (const QRect& rect : area) Put(connection, format.gc, window, image, rect, offset);
    xcb_flush(connection);
    return true;
}


}  // namespace desktop
