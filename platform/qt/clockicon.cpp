// clockicon.cpp — the clock window shown as its icon: the tray icon with its face and tooltip,
// or the small frameless window where no tray exists, and the clicks on either.
#include "platform/qt/desktop.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QIconEngine>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

namespace desktop {

namespace {

// The window text may be longer than the face; the window grows up to this many faces wide.
constexpr int WIDEST_TEXT_FACES = 3;
constexpr int TEXT_MARGIN = 3;

// The face as the tray's icon, painted as it is. A QIcon made from a pixmap keeps each pixmap
// it is asked for in QPixmapCache, whose flush timer then wakes the program 30 s after every
// new face: a second wake-up each minute beside the clock's own tick.
class FaceIconEngine : public QIconEngine {
public:
    explicit FaceIconEngine(TrayClock* tray) : tray_(tray) {}
    // The size the tray paints at is the icon's own: the face follows it.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const QSize device = rect.size() * ratio;
        if (!tray_) return;
        tray_->IconPlaced(device);
        painter->drawPixmap(rect, tray_->Picture(device));
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return tray_ ? tray_->Picture(size) : QPixmap();
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return tray_ ? QList<QSize>{tray_->FaceSize()} : QList<QSize>{};
    }
    bool isNull() override { return !tray_; }
    QIconEngine* clone() const override { return new FaceIconEngine(tray_); }
private:
    QPointer<TrayClock> tray_;
};

}  // namespace

// ---- ClockClicks -------------------------------------------------------------------------------

ClockClicks::ClockClicks(DesktopPresentation& desk, HWND window) : desk_(desk), window_(window) {}

// Either button opens the menu at once. Waiting out the double-click time would only let a
// double click through to WM_QUERYOPEN, which the clock always refuses.
void ClockClicks::Clicked(const QPoint& globalPosition) { desk_.OpenSystemMenu(window_, globalPosition); }

void ClockClicks::DoubleClicked() { platform::DoubleClickIcon(window_); }

// ---- MiniWindow --------------------------------------------------------------------------------

MiniWindow::MiniWindow(DesktopPresentation& desk, HWND window)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      desk_(desk), window_(window), clicks_(desk, window) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::ClickFocus);
    Refresh();
    keepPlace();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, [this](const QRect& area) {
            if (area != placedArea_) keepPlace();
        });
}

// Where Windows 3.0 put its icons: the bottom-left corner of the screen's free area. A window
// manager frames the window only once it is shown, and Qt learns the frame's size later
// still: until a person places the window, a change of its outer size or of the free area
// puts it back in the corner with the frame as it now stands, so a title bar never pushes
// the window text off the screen.
void MiniWindow::keepPlace() {
    if (placedByPerson_) return;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    placedOuter_ = frameGeometry().size();
    placedArea_ = screen->availableGeometry();
    QPoint corner = BottomLeftCorner(placedArea_, placedOuter_);
    if (pos() != corner) move(corner);
}

bool MiniWindow::event(QEvent* event) {
    bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (frameGeometry().size() != placedOuter_) keepPlace();
        break;
    case QEvent::WindowActivate:
        desk_.WindowActivated(window_);
        break;
    default:
        break;
    }
    return handled;
}

// The window manager shows the window text as the title; the line under the face and the
// tooltip say how long the session has run. Until the presentation has loaded its font,
// right after the first map, the window is the face alone; then the text comes in below it.
void MiniWindow::Refresh() {
    platform::WindowInfo info = platform::GetWindowInfo(window_);
    QString title = QString::fromStdString(info.text);
    QString text = QString::fromStdString(info.iconTip.empty() ? info.text : info.iconTip);
    if (title != windowTitle()) setWindowTitle(title);
    bool withText = desk_.FontLoaded();
    const QSize before = size();
    bool newLine = false;
    if (text != text_ || width() < FACE || withText != textShown_) {
        newLine = true;
        text_ = text;
        setToolTip(text_);
        QSize size(FACE, FACE);
        if (withText) {
            if (!textShown_) setFont(desk_.SystemFont());
            textShown_ = true;
            QFontMetrics metrics(font());
            int wanted = metrics.horizontalAdvance(text_) + 2 * TEXT_MARGIN;
            size = QSize(std::clamp(wanted, FACE, WIDEST_TEXT_FACES * FACE), FACE + metrics.height() + 2 * TEXT_MARGIN);
        }
        // Growing, it keeps its place (keepPlace, on the resize).
        setFixedSize(size);
    }
    // A new size repaints the whole window; a new line under the face (each minute, as the
    // session runs) is painted and sent alone, at once, as the face's changed digits are.
    if (size() != before)
        update();
    else if (newLine)
        repaint(QRect(0, FACE, width(), height() - FACE));
}

// Painted and sent at once, not posted: a tick then wakes the program once, for its timer.
void MiniWindow::RefreshPixels(const RECT& changed) {
    repaint(QRect(faceLeft() + changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top));
}

// Paints only what the update asks for: a tick's few changed digits leave the text alone.
void MiniWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    painter.fillRect(QRect(faceLeft(), 0, FACE, FACE) & event->rect(), Qt::black);
    if (const platform::Framebuffer* pixels = platform::GetFramebuffer(window_)) {
        QRect face = QRect(faceLeft(), 0, pixels->width, pixels->height) & event->rect();
        if (!face.isEmpty()) {
            QImage view(reinterpret_cast<const uchar*>(pixels->pixels.data()), pixels->width, pixels->height,
                        pixels->width * 4, QImage::Format_RGB32);
            painter.drawImage(face.topLeft(), view, face.translated(-faceLeft(), 0));
        }
    }
    QRect textArea(TEXT_MARGIN, FACE + TEXT_MARGIN, width() - 2 * TEXT_MARGIN,
                   height() - FACE - 2 * TEXT_MARGIN);
    if (!textShown_ || !textArea.intersects(event->rect())) return;
    painter.setPen(palette().windowText().color());
    painter.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetrics(font()).elidedText(text_, Qt::ElideMiddle, textArea.width()));
}

void MiniWindow::BeginMove() {
    if (moving_) return;
    moving_ = true;
    placedByPerson_ = true;
    pressOrigin_ = pos();
    // The mouse moves with no button held: without tracking, Qt would never tell.
    setMouseTracking(true);
    grabMouse(Qt::SizeAllCursor);
    grabKeyboard();
}

void MiniWindow::endMove(bool place) {
    moving_ = false;
    setMouseTracking(false);
    releaseMouse();
    releaseKeyboard();
    if (!place) move(pressOrigin_);
    platform::SetWindowPosition(window_, x(), y());
}

void MiniWindow::mousePressEvent(QMouseEvent* event) {
    if (moving_) {
        endMove(true);
        return;
    }
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    pressed_ = true;
    dragging_ = false;
    pressGlobal_ = event->globalPosition().toPoint();
    pressOrigin_ = pos();
}

void MiniWindow::mouseMoveEvent(QMouseEvent* event) {
    if (moving_) {
        move(event->globalPosition().toPoint() - QPoint(width() / 2, FACE / 2));
        return;
    }
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    QPoint moved = event->globalPosition().toPoint() - pressGlobal_;
    if (!dragging_ && moved.manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    placedByPerson_ = true;
    move(pressOrigin_ + moved);
}

void MiniWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) return;
    pressed_ = false;
    if (dragging_) {
        dragging_ = false;
        platform::SetWindowPosition(window_, x(), y());
        return;
    }
    clicks_.Clicked(event->globalPosition().toPoint());
}

void MiniWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The release that ends the double click is no click of its own.
    pressed_ = false;
    clicks_.DoubleClicked();
}

void MiniWindow::keyPressEvent(QKeyEvent* event) {
    if (moving_) {
        constexpr int STEP = 8;
        switch (event->key()) {
        case Qt::Key_Left: move(pos() + QPoint(-STEP, 0)); return;
        case Qt::Key_Right: move(pos() + QPoint(STEP, 0)); return;
        case Qt::Key_Up: move(pos() + QPoint(0, -STEP)); return;
        case Qt::Key_Down: move(pos() + QPoint(0, STEP)); return;
        case Qt::Key_Return:
        case Qt::Key_Enter: endMove(true); return;
        case Qt::Key_Escape: endMove(false); return;
        default: return;
        }
    }
    bool alt = event->modifiers() & Qt::AltModifier;
    if (alt && event->key() == Qt::Key_F4) {
        platform::CloseFromFrame(window_);
    } else if ((alt && event->key() == Qt::Key_Space) || event->key() == Qt::Key_Menu) {
        desk_.OpenSystemMenu(window_, mapToGlobal(QPoint(faceLeft(), 0)));
    } else {
        QWidget::keyPressEvent(event);
    }
}

void MiniWindow::closeEvent(QCloseEvent* event) {
    // The core decides: SC_CLOSE reaches the program, which may log and destroy the window.
    event->ignore();
    platform::CloseFromFrame(window_);
}

// ---- TrayClock ---------------------------------------------------------------------------------

TrayClock::TrayClock(DesktopPresentation& desk, HWND window)
    : window_(window), clicks_(desk, window) {
    icon_.setIcon(QIcon(new FaceIconEngine(this)));
    icon_.show();
    qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    // An XEmbed tray may have placed the icon by now, and tells again with every paint;
    // another tray tells nothing, so the icon is taken to be 32 pixels of the screen's scale.
    QRect placed = icon_.geometry();
    faceSize_ = placed.isValid() && placed.width() > 0 ? (placed.size() * ratio) : QSize(32, 32) * ratio;
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &clicks_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                         case QSystemTrayIcon::Trigger:
                         case QSystemTrayIcon::Context: clicks_.Clicked(QCursor::pos()); return;
                         case QSystemTrayIcon::DoubleClick: clicks_.DoubleClicked(); return;
                         default: return;
                         }
                     });
    Refresh();
}

void TrayClock::IconPlaced(const QSize& device) {
    if (device.isEmpty() || device == faceSize_ || device == placed_) return;
    placed_ = device;
    // The core is not called from inside the tray's paint: the new size reaches it once the
    // paint is over, and the face painted at that size comes back through Refresh.
    QTimer::singleShot(0, this, [this] {
        if (placed_ == faceSize_) return;
        faceSize_ = placed_;
        platform::SetClientSize(window_, faceSize_.width(), faceSize_.height());
    });
}

QPixmap TrayClock::Picture(const QSize& device) const {
    const platform::Framebuffer* pixels = platform::GetFramebuffer(window_);
    if (pixels == nullptr || pixels->width <= 0) {
        QPixmap blank(device.isEmpty() ? QSize(1, 1) : device);
        blank.fill(Qt::black);
        return blank;
    }
    QImage image = ImageOf(*pixels);
    // The framebuffer leaves the top byte 0, which a tray that draws with alpha would read as
    // transparent: the icon is opaque.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] |= 0xFF000000u;
    }
    QPixmap face = QPixmap::fromImage(image);
    // Until the face painted at a new size comes, the old one stands in, sharp, never blurred.
    if (!device.isEmpty() && face.size() != device) face = face.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return face;
}

void TrayClock::Refresh() {
    // The engine reads the pixels when the tray paints; a new icon makes it paint.
    icon_.setIcon(QIcon(new FaceIconEngine(this)));
    platform::WindowInfo info = platform::GetWindowInfo(window_);
    icon_.setToolTip(QString::fromStdString(info.iconTip.empty() ? info.text : info.iconTip));
}

}  // namespace desktop
