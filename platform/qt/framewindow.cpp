// framewindow.cpp — a window shown open (the help window): its frame, its pixels, its scroll
// bar and its keys.
#include "platform/qt/desktop.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QStyle>

namespace desktop {

namespace {

// One notch of a mouse wheel scrolls as many lines as the arrows would in three clicks.
constexpr int LINES_PER_NOTCH = 3;

Qt::WindowFlags FlagsOf(DWORD style) {
    if ((style & WS_CAPTION) != WS_CAPTION) return Qt::Window | Qt::FramelessWindowHint;
    // A caption and a close button; no sizing, no minimize or maximize box.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

}  // namespace

FrameWindow::FrameWindow(DesktopPresentation& desk, HWND window)
    : QWidget(nullptr, FlagsOf(platform::GetWindowInfo(window).style)), desk_(desk), window_(window) {
    platform::WindowInfo info = platform::GetWindowInfo(window);
    outer_ = QRect(QPoint(info.outer.left, info.outer.top),
                   QSize(info.outer.right - info.outer.left, info.outer.bottom - info.outer.top));
    setFont(desk.SystemFont());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QString::fromStdString(info.text));
    if (info.style & WS_VSCROLL) {
        bar_ = new QScrollBar(Qt::Vertical, this);
        bar_->setFocusPolicy(Qt::NoFocus);
        bar_->setContextMenuPolicy(Qt::NoContextMenu);
        bar_->setSingleStep(1);
        bar_->setPageStep(1);
        bar_->installEventFilter(this);
        connect(bar_, &QAbstractSlider::actionTriggered, this, [this](int action) { barAction(action); });
        connect(bar_, &QAbstractSlider::sliderReleased, this, [this] { barReleased(); });
        RefreshScrollBar();
    }
    fitFrame();
}

void FrameWindow::Refresh() {
    QString title = QString::fromStdString(platform::GetWindowInfo(window_).text);
    if (title != windowTitle()) setWindowTitle(title);
    update();
}

// The window manager's frame is known only once the window is shown: the client size follows
// it, so the outer rectangle stays the one the program gave.
void FrameWindow::fitFrame() {
    QSize client = outer_.size().shrunkBy(frame_).expandedTo(QSize(1, 1));
    setFixedSize(client);
    move(outer_.topLeft());
    layOut();
}

bool FrameWindow::event(QEvent* event) {
    bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::WindowActivate:
        desk_.WindowActivated(window_);
        [[fallthrough]];   // the frame is known once the window manager has framed it
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
        if (windowHandle() != nullptr && windowHandle()->frameMargins() != frame_) {
            frame_ = windowHandle()->frameMargins();
            fitFrame();
        }
        break;
    case QEvent::Wheel:
        scrollByWheel(static_cast<QWheelEvent*>(event));
        return true;
    default:
        break;
    }
    return handled;
}

// The scroll bar would drag its own thumb on a wheel; the wheel scrolls by lines instead.
bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_ && event->type() == QEvent::Wheel) {
        scrollByWheel(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrameWindow::scrollByWheel(const QWheelEvent* wheel) {
    int notches = wheel->angleDelta().y() / 120;
    for (int i = 0; i < LINES_PER_NOTCH * std::abs(notches); ++i)
        platform::ScrollAction(window_, SB_VERT, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
}

void FrameWindow::layOut() {
    int barWidth = bar_ != nullptr ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar_) : 0;
    QSize client(std::max(0, width() - barWidth), height());
    if (bar_ != nullptr) bar_->setGeometry(client.width(), 0, barWidth, height());
    if (client != clientSent_) {
        clientSent_ = client;
        platform::SetClientSize(window_, client.width(), client.height());
    }
}

void FrameWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QImage image;
    if (const platform::Framebuffer* pixels = platform::GetFramebuffer(window_)) image = ImageOf(*pixels);
    painter.drawImage(QPoint(0, 0), image);
    // Until the program has painted a new size, the rest stays in the window colour.
    QRegion rest = QRegion(rect()) - QRegion(QRect(QPoint(0, 0), image.size()));
    for (const QRect& band : rest) painter.fillRect(band, palette().window());
}

void FrameWindow::keyPressEvent(QKeyEvent* event) {
    if ((event->modifiers() & Qt::AltModifier) && event->key() == Qt::Key_F4) {
        platform::CloseFromFrame(window_);
        return;
    }
    WPARAM key = VirtualKeyOf(event->key());
    if (key == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    platform::PressKey(window_, key);
}

void FrameWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    platform::CloseFromFrame(window_);
}

// ---- the scroll bar ----------------------------------------------------------------------------

void FrameWindow::RefreshScrollBar() {
    // While the thumb is dragged it follows the mouse; the core's position comes back on release.
    if (bar_ == nullptr || bar_->isSliderDown()) return;
    platform::ScrollBarInfo info = platform::GetScrollBar(window_, SB_VERT);
    QSignalBlocker quiet(bar_);
    bar_->setRange(info.minimum, info.maximum);
    bar_->setValue(info.position);
    bar_->setSliderPosition(info.position);
    bar_->setEnabled(info.visible && info.maximum > info.minimum);
}

void FrameWindow::barAction(int action) {
    WPARAM code = SB_ENDSCROLL;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove:
        platform::ScrollAction(window_, SB_VERT, SB_THUMBTRACK, bar_->sliderPosition());
        return;
    default: return;
    }
    platform::ScrollAction(window_, SB_VERT, code, 0);
    // The bar moves itself after this signal; only the program may set its position.
    bar_->setSliderPosition(platform::GetScrollBar(window_, SB_VERT).position);
}

void FrameWindow::barReleased() {
    platform::ScrollAction(window_, SB_VERT, SB_THUMBPOSITION, bar_->sliderPosition());
    RefreshScrollBar();
}

}  // namespace desktop
