// iconpng.cpp — renders the HOURVEX icon resource into PNG files for the desktop's icon theme.
// Every pixel of a PNG is a pixel of the resource, never a blend, so no size is blurred:
// - at a multiple of the resource's side, one pixel of the resource becomes a square of pixels;
// - at any other size, the frame is drawn one pixel wide at the edge of the square and the
//   reading inside it at the whole scale nearest the size's, centred; where the reading does
//   not fit inside the frame (the smallest sizes), the frame is left out, so the digits stay.
//   hourvex_icon SIZE FILE [SIZE FILE ...]
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/win.h"
#include "resources/resources.h"

namespace {

constexpr int ICON_SIDE = 32;

QRgb ResourcePixel(int x, int y) {
    COLORREF color = PaletteColor(HourvexIcon.rows[y][x]);
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

QImage Scaled(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    int scale = size / ICON_SIDE;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) image.setPixel(x, y, ResourcePixel(x / scale, y / scale));
    }
    return image;
}

// The reading: the smallest box inside the frame that holds every pixel unlike the background.
struct Box {
    int left = ICON_SIDE, top = ICON_SIDE, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

Box Reading(QRgb background) {
    Box box;
    for (int y = 1; y < ICON_SIDE - 1; ++y) {
        for (int x = 1; x < ICON_SIDE - 1; ++x) {
            if (ResourcePixel(x, y) == background) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

QImage Recomposed(int size) {
    QRgb frame = ResourcePixel(0, 0);
    QRgb background = ResourcePixel(1, 1);
    Box reading = Reading(background);
    int scale = std::max(1, (size + ICON_SIDE / 2) / ICON_SIDE);
    while (scale > 1 && (reading.Width() * scale > size - 2 || reading.Height() * scale > size - 2)) --scale;
    bool framed = reading.Width() * scale <= size - 2 && reading.Height() * scale <= size - 2;

    QImage image(size, size, QImage::Format_RGB32);
    image.fill(background);
    if (framed) {
        for (int i = 0; i < size; ++i) {
            image.setPixel(i, 0, frame);
            image.setPixel(i, size - 1, frame);
            image.setPixel(0, i, frame);
            image.setPixel(size - 1, i, frame);
        }
    }
    int left = (size - reading.Width() * scale) / 2;
    int top = (size - reading.Height() * scale) / 2;
    for (int y = 0; y < reading.Height() * scale; ++y) {
        for (int x = 0; x < reading.Width() * scale; ++x) {
            image.setPixel(left + x, top + y, ResourcePixel(reading.left + x / scale, reading.top + y / scale));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fputs("usage: hourvex_icon SIZE FILE [SIZE FILE ...]\n", stderr);
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "hourvex_icon: %s is no size from 16 to 1024\n", argv[i]);
            return 2;
        }
        QImage image = size % ICON_SIDE == 0 ? Scaled(size) : Recomposed(size);
        QString file = QString::fromLocal8Bit(argv[i + 1]);
        if (!QDir().mkpath(QFileInfo(file).path()) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "hourvex_icon: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
