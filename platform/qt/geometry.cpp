// geometry.cpp — what the views share: dialog units, pixels as images, placing on the screen,
// keys and mnemonics.
#include "platform/qt/desktop.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace desktop {

namespace {

constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

QRect DialogUnits::Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

// The templates were laid out for a font whose letters average this width; a font's own
// average (from its tables) is narrower than its text, so the letters are measured instead,
// and rounded up so that every text of a control fits its box.
int AverageCharWidth(const QFont& font) {
    constexpr int count = sizeof LETTERS - 1;
    int width = QFontMetrics(font).horizontalAdvance(QString::fromLatin1(LETTERS));
    return std::max(1, (width + count - 1) / count);
}

DialogUnits DialogUnitsOf(const TEXTMETRIC& metrics) {
    DialogUnits units;
    units.averageWidth = std::max(1, metrics.tmAveCharWidth);
    units.height = std::max(1, metrics.tmHeight);
    return units;
}

QImage ImageOf(const platform::Framebuffer& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return QImage();
    QImage view(reinterpret_cast<const uchar*>(pixels.pixels.data()), pixels.width, pixels.height,
                pixels.width * 4, QImage::Format_RGB32);
    return view.copy();
}

QRect CentredOver(const QWidget* owner, const QSize& size) {
    QRect area;
    if (owner != nullptr && owner->isVisible()) {
        area = owner->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(area.center());
    return KeptOnScreen(placed);
}

QPoint BottomLeftCorner(const QRect& area, const QSize& outer) {
    return QPoint(area.left(), area.bottom() + 1 - outer.height());
}

QRect KeptOnScreen(const QRect& rect) {
    QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return rect;
    QRect area = screen->availableGeometry();
    QRect kept = rect;
    if (kept.right() > area.right()) kept.moveRight(area.right());
    if (kept.bottom() > area.bottom()) kept.moveBottom(area.bottom());
    if (kept.left() < area.left()) kept.moveLeft(area.left());
    if (kept.top() < area.top()) kept.moveTop(area.top());
    return kept;
}

QPoint MenuCornerBeside(const QPoint& pointer, const QSize& menu, const QRect& area) {
    const int w = menu.width(), h = menu.height();
    const int right = pointer.x() + MENU_OFFSET, left = pointer.x() - MENU_OFFSET - w + 1;
    const int below = pointer.y() + MENU_OFFSET, above = pointer.y() - MENU_OFFSET - h + 1;
    // Below and to the right where it fits, as menus open; flipped towards the screen's
    // middle where the tray sits at an edge.
    for (QPoint corner : {QPoint(right, below), QPoint(left, below), QPoint(right, above), QPoint(left, above)})
        if (area.contains(QRect(corner, menu))) return corner;
    // Larger than the free area beside the pointer: it stays on the screen, at the pointer's
    // side that leaves the most of it visible.
    QRect kept(QPoint(pointer.x() - area.left() > area.right() - pointer.x() ? left : right,
                      pointer.y() - area.top() > area.bottom() - pointer.y() ? above : below),
               menu);
    if (kept.right() > area.right()) kept.moveRight(area.right());
    if (kept.bottom() > area.bottom()) kept.moveBottom(area.bottom());
    if (kept.left() < area.left()) kept.moveLeft(area.left());
    if (kept.top() < area.top()) kept.moveTop(area.top());
    return kept.topLeft();
}

WPARAM VirtualKeyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    default: break;
    }
    // Letters and digits have their capital ASCII code as virtual key, as in Qt.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<WPARAM>(qtKey);
    return 0;
}

QString WithoutMnemonics(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                plain += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        plain += text[i];
    }
    return plain;
}

}  // namespace desktop
