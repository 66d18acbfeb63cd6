// traywatch.cpp — the system tray coming and going: a panel that exits takes its tray with it,
// and one that starts again offers a new one.
#include "platform/qt/desktop.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace desktop {

namespace {

// A tray announces itself with a MANAGER client message to the root window, and goes with the
// destruction of its window; the selection's owner is looked at a moment after either, once
// the tray has settled.
constexpr int SETTLE_MS = 200;

xcb_connection_t* XConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

unsigned int AskTraySelection() {
    xcb_connection_t* connection = XConnection();
    char* host = nullptr;
    int display = 0, screen = 0;
    if (connection == nullptr || !xcb_parse_display(nullptr, &host, &display, &screen)) return 0;
    std::free(host);
    QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen);
    const unsigned int asked =
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()).sequence;
    xcb_flush(connection);
    return asked;
}

std::uint32_t TraySelectionOwner(unsigned int asked) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr || asked == 0) return 0;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, xcb_intern_atom_cookie_t{asked}, nullptr);
    if (atom == nullptr) return 0;
    xcb_atom_t selection = atom->atom;
    std::free(atom);
    if (selection == XCB_ATOM_NONE) return 0;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const std::uint32_t manager = owner != nullptr ? owner->owner : 0;
    std::free(owner);
    return manager;
}

TrayWatch::TrayWatch(DesktopPresentation& desk) : desk_(desk) {
    settle_.setSingleShot(true);
    settle_.setInterval(SETTLE_MS);
    connect(&settle_, &QTimer::timeout, this, [this] { look(); });
    QCoreApplication::instance()->installNativeEventFilter(this);
    look();
}

TrayWatch::~TrayWatch() { QCoreApplication::instance()->removeNativeEventFilter(this); }

// The tray's window is watched so that its end is told: nothing else of this program asks
// the server about it.
void TrayWatch::look() {
    const std::uint32_t manager = XEmbedTrayManager();
    const std::uint32_t before = manager_;
    if (manager != manager_ && manager != 0) {
        if (xcb_connection_t* connection = XConnection()) {
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection, manager, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(connection);
        }
    }
    manager_ = manager;
    desk_.SetTrayAvailable(manager != 0);
    if (before != 0 && manager != 0 && manager != before) desk_.TrayManagerChanged();
}

bool TrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & ~0x80;
    if (type == XCB_DESTROY_NOTIFY || type == XCB_CLIENT_MESSAGE) settle_.start();
    return false;
}

}  // namespace desktop
