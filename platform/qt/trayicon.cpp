// trayicon.cpp — the clock as the X11 system tray's icon: a window of the clock's own that the
// tray embeds, showing the face as the core painted it, with the window text as its tooltip.
#include "platform/qt/desktop.h"
#include "platform/qt/xpixels.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QStyleHints>
#include <QtGui/qguiapplication_platform.h>
#include <QtWidgets/QToolTip>

#include <xcb/xcb.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace desktop {

namespace {

// As long as Qt's own tooltips wait for a pointer at rest.
constexpr int TIP_DELAY_MS = 700;
// The system tray protocol's request to dock, and XEmbed's flag for a client the embedder maps.
constexpr std::uint32_t SYSTEM_TRAY_REQUEST_DOCK = 0;
constexpr std::uint32_t XEMBED_MAPPED = 1;
constexpr std::uint8_t LEFT_BUTTON = 1, RIGHT_BUTTON = 3;
// WM_NORMAL_HINTS: eighteen words, the flags first.
constexpr std::uint32_t WM_SIZE_HINTS_WORDS = 18, P_MIN_SIZE = 1u << 4, P_BASE_SIZE = 1u << 8;
constexpr int LEAST_SIZE = 22;

xcb_connection_t* XConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_screen_t* ScreenOf(xcb_connection_t* connection) {
    char* host = nullptr;
    int display = 0, number = 0;
    if (xcb_parse_display(nullptr, &host, &display, &number))
        std::free(host);
    else
        number = 0;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem; xcb_screen_next(&screens), --number)
        if (number == 0) return screens.data;
    return nullptr;
}

enum Atom { XEMBED_INFO, TRAY_OPCODE, WM_PID, WM_NAME_UTF8, UTF8_STRING, ATOMS };
const char* const ATOM_NAMES[ATOMS] = {"_XEMBED_INFO", "_NET_SYSTEM_TRAY_OPCODE", "_NET_WM_PID", "_NET_WM_NAME",
                                       "UTF8_STRING"};

// Asked all at once: one round trip.
bool InternAtoms(xcb_connection_t* connection, xcb_atom_t (&atoms)[ATOMS]) {
    xcb_intern_atom_cookie_t cookies[ATOMS];
    for (int i = 0; i < ATOMS; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(ATOM_NAMES[i])), ATOM_NAMES[i]);
    bool all = true;
    for (int i = 0; i < ATOMS; ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        all = all && reply != nullptr;
        std::free(reply);
    }
    return all;
}

}  // namespace

// The window is made at once and the tray asked to dock it; the tray reparents it, gives it
// its size (a ConfigureNotify) and maps it (an Expose), and the face follows.
TrayClock::TrayClock(DesktopPresentation& desk, HWND window)
    : window_(window), clicks_(desk, window), connection_(XConnection()) {
    const qreal ratio = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    faceSize_ = QSize(32, 32) * ratio;
    tipDelay_.setSingleShot(true);
    tipDelay_.setInterval(TIP_DELAY_MS);
    QObject::connect(&tipDelay_, &QTimer::timeout, this, [this] { showTip(); });
    RefreshTip();

    xcb_screen_t* screen = connection_ ? ScreenOf(connection_) : nullptr;
    xcb_atom_t atoms[ATOMS];
    if (screen == nullptr || !InternAtoms(connection_, atoms)) return;
    root_ = screen->root;
    trayOpcode_ = atoms[TRAY_OPCODE];
    icon_ = xcb_generate_id(connection_);
    // Override-redirect: a tray that dies without reparenting its icons away leaves them on the
    // root, mapped, and no window manager should frame one as a window for that moment. The
    // background is none: every exposed pixel is the face's, sent at once.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                           XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                           XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, icon_, root_, 0, 0, static_cast<std::uint16_t>(faceSize_.width()),
                      static_cast<std::uint16_t>(faceSize_.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // The class and the process, as on the program's other windows: a tray lists its icons by
    // them, and a person's tools find the clock so.
    const QByteArray instance = QCoreApplication::applicationName().toUtf8();
    QByteArray className = instance;
    if (!className.isEmpty()) className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
    const QByteArray classes = instance + '\0' + className + '\0';
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, icon_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(classes.size()), classes.constData());
    const QString title = QString::fromStdString(platform::GetWindowInfo(window_).text);
    const QByteArray latin = title.toLatin1(), name = title.toUtf8();
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, icon_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(latin.size()), latin.constData());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, icon_, atoms[WM_NAME_UTF8], atoms[UTF8_STRING], 8,
                        static_cast<std::uint32_t>(name.size()), name.constData());
    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, icon_, atoms[WM_PID], XCB_ATOM_CARDINAL, 32, 1, &pid);
    // What the tray makes room for: a GTK tray reads the least size, and without one gives a
    // single pixel's width. The usual icon's, as Qt's tray icons ask; the tray then sets the
    // size it shows the icon at, and the face is painted at that.
    const std::uint32_t least = static_cast<std::uint32_t>(qRound(LEAST_SIZE * ratio));
    std::uint32_t hints[WM_SIZE_HINTS_WORDS] = {};
    hints[0] = P_MIN_SIZE | P_BASE_SIZE;
    hints[5] = hints[6] = least;     // min_width, min_height
    hints[15] = hints[16] = least;   // base_width, base_height
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, icon_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        WM_SIZE_HINTS_WORDS, hints);
    // Version 0; the tray maps the icon once it is embedded.
    const std::uint32_t info[] = {0, XEMBED_MAPPED};
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, icon_, atoms[XEMBED_INFO], atoms[XEMBED_INFO], 32, 2, info);
    QCoreApplication::instance()->installNativeEventFilter(this);
    dock();
}

TrayClock::~TrayClock() {
    if (tipShown_) QToolTip::hideText();
    if (icon_ == 0) return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    ForgetPixelsWindow(icon_);
    if (!destroyed_) xcb_destroy_window(connection_, icon_);
    xcb_flush(connection_);
}

void TrayClock::dock() {
    const std::uint32_t manager = XEmbedTrayManager();
    if (manager == 0 || trayOpcode_ == XCB_ATOM_NONE) {
        xcb_flush(connection_);
        return;
    }
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = manager;
    request.type = trayOpcode_;
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = SYSTEM_TRAY_REQUEST_DOCK;
    request.data.data32[2] = icon_;
    xcb_send_event(connection_, 0, manager, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    xcb_flush(connection_);
}

void TrayClock::IconPlaced(const QSize& device) {
    if (device.isEmpty() || device == faceSize_) return;
    faceSize_ = device;
    // Told to the core once the event is handled: the face painted at the new size comes back
    // through Refresh, and until then the old one stands in.
    QTimer::singleShot(0, this, [this] {
        const platform::Framebuffer* pixels = platform::GetFramebuffer(window_);
        if (pixels != nullptr && QSize(pixels->width, pixels->height) == faceSize_) return;
        platform::SetClientSize(window_, faceSize_.width(), faceSize_.height());
    });
}

QImage TrayClock::Shown() const {
    const platform::Framebuffer* pixels = platform::GetFramebuffer(window_);
    if (pixels == nullptr || pixels->width <= 0 || pixels->height <= 0) {
        QImage blank(faceSize_, QImage::Format_RGB32);
        blank.fill(Qt::black);
        return blank;
    }
    // The framebuffer's pixels as they lie: RGB32 reads no top byte, and neither does a window
    // with no alpha of its own (the screen's depth, 16, 24 or 30 bits), so the face is opaque.
    const QImage face(reinterpret_cast<const uchar*>(pixels->pixels.data()), pixels->width, pixels->height,
                      pixels->width * 4, QImage::Format_RGB32);
    if (face.size() == faceSize_) return face;
    // Sharp, never blurred, for the moment until the face painted at the new size comes.
    return face.scaled(faceSize_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void TrayClock::Refresh(const RECT& changed) {
    const platform::Framebuffer* pixels = platform::GetFramebuffer(window_);
    const bool fits = pixels != nullptr && QSize(pixels->width, pixels->height) == faceSize_;
    send(fits ? QRect(changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top)
              : QRect(QPoint(0, 0), faceSize_));
}

void TrayClock::send(const QRect& area) {
    if (icon_ == 0 || destroyed_ || area.isEmpty()) return;
    const QImage shown = Shown();
    PutPixels(icon_, shown, area & shown.rect());
}

// The tip changes with every minute: it is made a Qt text only to be shown.
void TrayClock::RefreshTip() {
    const std::string& tip = platform::GetIconTip(window_);
    if (tip == tip_) return;
    tip_ = tip;
    if (tipShown_ && QToolTip::isVisible()) QToolTip::showText(QCursor::pos(), Tip());
}

void TrayClock::showTip() {
    if (tip_.empty()) return;
    QToolTip::showText(QCursor::pos(), Tip());
    tipShown_ = true;
}

// Either button opens the menu at the pointer as the press comes, as Qt's tray icon did; a
// second left press soon after and close by is a double click.
void TrayClock::pressed(int button, std::uint32_t time, const QPoint& at) {
    tipDelay_.stop();
    if (tipShown_) {
        QToolTip::hideText();
        tipShown_ = false;
    }
    if (button == LEFT_BUTTON) {
        const QStyleHints* hints = QGuiApplication::styleHints();
        const bool twice = lastPress_ != 0 && time - lastPress_ <= static_cast<std::uint32_t>(hints->mouseDoubleClickInterval()) &&
                           (at - lastPressAt_).manhattanLength() <= hints->mouseDoubleClickDistance();
        lastPress_ = twice ? 0 : time;
        lastPressAt_ = at;
        if (twice) {
            clicks_.DoubleClicked();
            return;
        }
    }
    if (button == LEFT_BUTTON || button == RIGHT_BUTTON) clicks_.Clicked(QCursor::pos());
}

bool TrayClock::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (icon_ == 0 || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
    case XCB_EXPOSE: {
        const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(event);
        if (expose->window != icon_) return false;
        exposed_ |= QRect(expose->x, expose->y, expose->width, expose->height);
        // One PutImage for a series of exposes: the last of it says so.
        if (expose->count == 0) {
            const QRect area = exposed_;
            exposed_ = QRect();
            send(area);
        }
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configure->window != icon_) return false;
        IconPlaced(QSize(configure->width, configure->height));
        return false;
    }
    case XCB_REPARENT_NOTIFY: {
        // Back on the root: the tray went without taking the icon along. Out of sight until
        // the presentation hears the tray has gone.
        const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (reparent->window == icon_ && reparent->parent == root_) {
            xcb_unmap_window(connection_, icon_);
            xcb_flush(connection_);
        }
        return false;
    }
    case XCB_DESTROY_NOTIFY: {
        // A tray's window takes the icons embedded in it along when it is destroyed.
        const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroy->window == icon_) destroyed_ = true;
        return false;
    }
    case XCB_BUTTON_PRESS: {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (press->event != icon_) return false;
        pressed(press->detail, press->time, QPoint(press->root_x, press->root_y));
        return true;
    }
    case XCB_BUTTON_RELEASE:
        return reinterpret_cast<const xcb_button_release_event_t*>(event)->event == icon_;
    case XCB_ENTER_NOTIFY: {
        const auto* enter = reinterpret_cast<const xcb_enter_notify_event_t*>(event);
        if (enter->event != icon_) return false;
        if (enter->mode == XCB_NOTIFY_MODE_NORMAL) tipDelay_.start();
        return true;
    }
    case XCB_LEAVE_NOTIFY: {
        const auto* leave = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
        if (leave->event != icon_) return false;
        tipDelay_.stop();
        if (tipShown_) {
            QToolTip::hideText();
            tipShown_ = false;
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace desktop
