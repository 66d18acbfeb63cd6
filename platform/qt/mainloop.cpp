// mainloop.cpp — one iteration of Qt's glib main context, run by hand with a deadline.
#include "platform/qt/mainloop.h"

#include <algorithm>

#include <QtCore/QAbstractEventDispatcher>

namespace desktop {

MainContextWait::MainContextWait() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Qt's glib dispatchers (its core's and the platform plugin's) on the main thread run the
    // default context; any other (QT_NO_GLIB's) has a loop of its own.
    usable_ = dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib");
    polled_.resize(16);
}

bool MainContextWait::Wait(int milliseconds) {
    GMainContext* context = g_main_context_default();
    if (!usable_ || !g_main_context_acquire(context)) return false;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // As Qt's own blocking iteration says so before and after: what flushes before a block
    // (a platform's output) still does.
    emit dispatcher->aboutToBlock();
    gint priority = G_PRIORITY_DEFAULT;
    const bool ready = g_main_context_prepare(context, &priority) != FALSE;
    gint timeout = -1;
    gint count = 0;
    for (;;) {
        count = g_main_context_query(context, priority, &timeout, polled_.data(), static_cast<gint>(polled_.size()));
        if (count <= static_cast<gint>(polled_.size())) break;
        polled_.resize(static_cast<std::size_t>(count));
    }
    int wait = milliseconds;
    if (ready) wait = 0;
    else if (timeout >= 0) wait = std::min(wait, static_cast<int>(timeout));
    // An interrupted poll reports nothing ready; the check then finds what is due by time.
    if (g_poll(polled_.data(), static_cast<guint>(count), wait) < 0)
        for (gint i = 0; i < count; ++i) polled_[static_cast<std::size_t>(i)].revents = 0;
    if (g_main_context_check(context, priority, polled_.data(), count)) g_main_context_dispatch(context);
    g_main_context_release(context);
    emit dispatcher->awake();
    return true;
}

}  // namespace desktop
