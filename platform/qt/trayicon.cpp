// trayicon.cpp — the clock as the X11 system tray's icon: the face as its picture, the window
// text as its tooltip.
#include "platform/qt/desktop.h"

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QIconEngine>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

namespace desktop {

namespace {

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
        // Drawn as an image: a pixmap made of it first would be one more copy at every tick.
        painter->drawImage(rect, tray_->FaceImage(device));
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

QImage TrayClock::FaceImage(const QSize& device) const {
    const platform::Framebuffer* pixels = platform::GetFramebuffer(window_);
    if (pixels == nullptr || pixels->width <= 0) {
        QImage blank(device.isEmpty() ? QSize(1, 1) : device, QImage::Format_RGB32);
        blank.fill(Qt::black);
        return blank;
    }
    // The framebuffer leaves the top byte 0, which a tray that draws with alpha would read as
    // transparent: the icon is opaque. Copied and made opaque in one pass.
    QImage image(pixels->width, pixels->height, QImage::Format_RGB32);
    for (int y = 0; y < pixels->height; ++y) {
        const std::uint32_t* in = pixels->pixels.data() + static_cast<std::size_t>(y) * pixels->width;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < pixels->width; ++x) out[x] = in[x] | 0xFF000000u;
    }
    // Until the face painted at a new size comes, the old one stands in, sharp, never blurred.
    if (!device.isEmpty() && image.size() != device) image = image.scaled(device, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

QPixmap TrayClock::Picture(const QSize& device) const { return QPixmap::fromImage(FaceImage(device)); }

void TrayClock::Refresh() {
    // The engine reads the pixels when the tray paints; a new icon makes it paint.
    icon_.setIcon(QIcon(new FaceIconEngine(this)));
    RefreshTip();
}

void TrayClock::RefreshTip() {
    platform::WindowInfo info = platform::GetWindowInfo(window_);
    const QString tip = QString::fromStdString(info.iconTip.empty() ? info.text : info.iconTip);
    if (tip != icon_.toolTip()) icon_.setToolTip(tip);
}

}  // namespace desktop
