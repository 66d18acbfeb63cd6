// xpixels.cpp — pixels sent to an X window by the presentation itself.
#include "platform/qt/xpixels.h"

#include <QtCore/QSysInfo>
#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdlib>
#include <type_traits>
#include <unordered_map>

namespace desktop {

namespace {

// A PutImage request's fixed part, before its data.
constexpr std::size_t PUT_IMAGE_HEADER = 24;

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

struct Masks {
    std::uint32_t red, green, blue;
};

// What the connection's server tells once: the bits a pixel takes at each depth it keeps in
// 16 or 32 bits (in this machine's byte order, rows padded to 32 bits), and the masks of its
// TrueColor visuals.
struct ServerFormat {
    xcb_connection_t* connection = nullptr;
    std::unordered_map<std::uint8_t, std::uint8_t> bitsPerPixel;
    std::unordered_map<xcb_visualid_t, Masks> visuals;
    std::unordered_map<std::uint8_t, xcb_gcontext_t> gcs;   // made on the first window of each depth
    std::unordered_map<XWindowId, PixelForm> windows;      // depth 0: not taken
};

ServerFormat& Format(xcb_connection_t* connection) {
    static ServerFormat format;
    if (format.connection == connection) return format;
    format = ServerFormat{};
    format.connection = connection;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool hostLsb = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const bool serverLsb = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (hostLsb != serverLsb) return format;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if ((formats.data->bits_per_pixel == 16 || formats.data->bits_per_pixel == 32) && formats.data->scanline_pad == 32)
            format.bitsPerPixel[formats.data->depth] = formats.data->bits_per_pixel;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                const xcb_visualtype_t* visual = visuals.data;
                if (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                    format.visuals[visual->visual_id] = Masks{visual->red_mask, visual->green_mask, visual->blue_mask};
            }
    return format;
}

const PixelForm* Takes(ServerFormat& format, XWindowId window) {
    if (window == 0) return nullptr;
    auto known = format.windows.find(window);
    if (known == format.windows.end()) {
        PixelForm form;
        xcb_connection_t* c = format.connection;
        // Both asked at once: one round trip.
        auto geometryCookie = xcb_get_geometry(c, window);
        auto attributesCookie = xcb_get_window_attributes(c, window);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, geometryCookie, nullptr);
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(c, attributesCookie, nullptr);
        if (geometry && attributes) {
            auto bits = format.bitsPerPixel.find(geometry->depth);
            auto masks = format.visuals.find(attributes->visual);
            if (bits != format.bitsPerPixel.end() && masks != format.visuals.end()) {
                form = PixelForm{geometry->depth, bits->second, masks->second.red, masks->second.green, masks->second.blue};
                if (format.gcs.find(form.depth) == format.gcs.end()) {
                    const xcb_gcontext_t gc = xcb_generate_id(c);
                    const std::uint32_t noExposures = 0;
                    xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
                    format.gcs[form.depth] = gc;
                }
            }
        }
        std::free(geometry);
        std::free(attributes);
        // A window that is gone asks nothing more; its id, given again, is asked anew (Forget).
        known = format.windows.emplace(window, form).first;
    }
    return known->second.depth != 0 ? &known->second : nullptr;
}

// One channel of an RGB32 pixel, 8 bits, scaled into the bits of its mask.
std::uint32_t IntoMask(std::uint32_t value, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // Wider channels (a 30-bit screen's ten) repeat the high bits, so white stays white.
    std::uint32_t scaled = bits <= 8 ? value >> (8 - bits) : value << (bits - 8);
    if (bits > 8 && bits < 16) scaled |= value >> (16 - bits);
    return (scaled << shift) & mask;
}

// One rectangle of the image, in as many requests as the server's request length needs.
void Put(xcb_connection_t* connection, xcb_gcontext_t gc, XWindowId window, const PixelForm& form, const QImage& image,
         const QRect& area, const QPoint& offset) {
    const QRect clipped = area & image.rect();
    if (clipped.isEmpty()) return;
    const bool words = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                       image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage converted = words ? QImage() : image.copy(clipped).convertToFormat(QImage::Format_RGB32);
    const QImage& source = words ? image : converted;
    const QPoint from = words ? QPoint() : clipped.topLeft();   // where the source's origin lies in the image

    // Units of 4 bytes; BIG-REQUESTS, which Qt enables, makes it far more than 256 KiB.
    const std::size_t maxBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
    // Kept from put to put: a tick's few rows are gathered with no allocation.
    static std::vector<std::uint32_t> rows;
    std::vector<std::uint8_t> formed;
    auto put = [&](const QRect& piece) {
        const QRect in = piece.translated(-from);
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        if (form.TakesRgb32()) {
            const auto* first = reinterpret_cast<const std::uint32_t*>(source.constScanLine(in.top())) + in.left();
            // Rows that lie one after the other in memory go as they are; others are gathered.
            const bool contiguous = in.height() == 1 || (in.left() == 0 && in.width() == source.width() &&
                                                         source.bytesPerLine() == source.width() * 4);
            if (!contiguous) {
                rows.resize(static_cast<std::size_t>(in.width()) * static_cast<std::size_t>(in.height()));
                for (int y = 0; y < in.height(); ++y) {
                    const auto* line = reinterpret_cast<const std::uint32_t*>(source.constScanLine(in.top() + y)) + in.left();
                    std::copy(line, line + in.width(), rows.begin() + static_cast<std::ptrdiff_t>(y) * in.width());
                }
                first = rows.data();
            }
            data = reinterpret_cast<const std::uint8_t*>(first);
            length = static_cast<std::uint32_t>(piece.width()) * static_cast<std::uint32_t>(piece.height()) * 4;
        } else {
            formed = PixelsInForm(source, in, form);
            data = formed.data();
            length = static_cast<std::uint32_t>(formed.size());
        }
        const QPoint to = piece.topLeft() + offset;
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<std::uint16_t>(piece.width()),
                      static_cast<std::uint16_t>(piece.height()), static_cast<std::int16_t>(to.x()),
                      static_cast<std::int16_t>(to.y()), 0, form.depth, length, data);
    };
    const std::size_t bytes = static_cast<std::size_t>(clipped.width()) * static_cast<std::size_t>(clipped.height()) * 4;
    if (bytes + PUT_IMAGE_HEADER <= maxBytes) {
        put(clipped);
        return;
    }
    for (const QRect& piece : PixelsRequests(clipped, maxBytes)) put(piece);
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
    return connection != nullptr && Takes(Format(connection), window) != nullptr;
}

std::vector<std::uint8_t> PixelsInForm(const QImage& image, const QRect& area, const PixelForm& form) {
    const QRect clipped = area & image.rect();
    const std::size_t bytes = form.bitsPerPixel / 8;
    // Each row padded to 32 bits, as the server reads a Z pixmap.
    const std::size_t stride = (static_cast<std::size_t>(clipped.width()) * bytes + 3) / 4 * 4;
    std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(std::max(0, clipped.height())));
    const QImage source = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < clipped.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(clipped.top() + y)) + clipped.left();
        std::uint8_t* out = pixels.data() + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < clipped.width(); ++x) {
            const std::uint32_t pixel = IntoMask(qRed(line[x]), form.red) | IntoMask(qGreen(line[x]), form.green) |
                                        IntoMask(qBlue(line[x]), form.blue);
            if (bytes == 2) {
                const auto half = static_cast<std::uint16_t>(pixel);
                std::memcpy(out + 2 * x, &half, 2);
            } else {
                std::memcpy(out + 4 * x, &pixel, 4);
            }
        }
    }
    return pixels;
}

void ForgetPixelsWindow(XWindowId window) {
    if (xcb_connection_t* connection = Connection()) Format(connection).windows.erase(window);
}

namespace {

template <typename Area>
bool PutArea(XWindowId window, const QImage& image, const Area& area, const QPoint& offset) {
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) return false;
    ServerFormat& format = Format(connection);
    const PixelForm* form = Takes(format, window);
    if (form == nullptr) return false;
    const xcb_gcontext_t gc = format.gcs[form->depth];
    if constexpr (std::is_same_v<Area, QRect>)
        Put(connection, gc, window, *form, image, area, offset);
    else
        for (const QRect& rect : area) Put(connection, gc, window, *form, image, rect, offset);
    xcb_flush(connection);
    return true;
}

}  // namespace

bool PutPixels(XWindowId window, const QImage& image, const QRect& area, const QPoint& offset) {
    return PutArea(window, image, area, offset);
}

bool PutPixels(XWindowId window, const QImage& image, const QRegion& area, const QPoint& offset) {
    return PutArea(window, image, area, offset);
}


}  // namespace desktop
