// Renders the HOURVEX icon resource into PNG files for the desktop's icon theme: one pixel of
// the resource becomes a square of pixels, so every size shows the same picture, unblurred.
//   hourvex_icon SIZE FILE [SIZE FILE ...]
#include <QtGui/QImage>

#include <cstdio>
#include <cstdlib>

#include "platform/win.h"
#include "resources/resources.h"

namespace {

constexpr int ICON_SIDE = 32;

QImage Rendered(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            COLORREF color = PaletteColor(HourvexIcon.rows[y * ICON_SIDE / size][x * ICON_SIDE / size]);
            image.setPixel(x, y, qRgb(GetRValue(color), GetGValue(color), GetBValue(color)));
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
        if (size < ICON_SIDE || size % ICON_SIDE != 0) {
            std::fprintf(stderr, "hourvex_icon: %s is no multiple of %d\n", argv[i], ICON_SIDE);
            return 2;
        }
        if (!Rendered(size).save(QString::fromLocal8Bit(argv[i + 1]), "PNG")) {
            std::fprintf(stderr, "hourvex_icon: cannot write %s\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
