// traywatch.cpp — the system tray coming and going: a panel that exits takes its tray with it,
// and one that starts again offers a new one.
#include "platform/qt/desktop.h"

#include <QtCore/QCoreApplication>

#include <xcb/xcb.h>

namespace desktop {

namespace {

// A tray announces itself with a MANAGER client message to the root window, and goes with the
// destruction of its window; Qt follows both, a moment after the event reaches the filter.
constexpr int SETTLE_MS = 200;

}  // namespace

TrayWatch::TrayWatch(DesktopPresentation& desk) : desk_(desk) {
    settle_.setSingleShot(true);
    settle_.setInterval(SETTLE_MS);
    connect(&settle_, &QTimer::timeout, this,
            [this] { desk_.SetTrayAvailable(XEmbedTrayHeld()); });
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TrayWatch::~TrayWatch() { QCoreApplication::instance()->removeNativeEventFilter(this); }

bool TrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & ~0x80;
    if (type == XCB_DESTROY_NOTIFY || type == XCB_CLIENT_MESSAGE) settle_.start();
    return false;
}

}  // namespace desktop
