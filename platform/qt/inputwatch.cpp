// inputwatch.cpp — the person at the computer: the last input from the X server's idle
// counter, the lock from the session's buses, and a notice to the core whenever either may
// have changed.
#include "platform/qt/desktop.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>
#include <QtGui/QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace desktop {

namespace {

const QString LOGIN_SERVICE = QStringLiteral("org.freedesktop.login1");
const QString LOGIN_SESSION = QStringLiteral("org.freedesktop.login1.Session");
const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");
const QString SAVER_SERVICE = QStringLiteral("org.freedesktop.ScreenSaver");
const QString SAVER_PATH = QStringLiteral("/org/freedesktop/ScreenSaver");

constexpr std::size_t SYSTEM_COUNTER_HEADER = 4 + 8 + 2;

xcb_connection_t* XConnectionOf(void* connection) { return static_cast<xcb_connection_t*>(connection); }

std::int64_t ValueOf(const xcb_sync_int64_t& value) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(value.hi)) << 32) | value.lo);
}

xcb_sync_int64_t SyncValue(std::int64_t value) {
    xcb_sync_int64_t result{};
    result.hi = static_cast<std::int32_t>(value >> 32);
    result.lo = static_cast<std::uint32_t>(value & 0xFFFFFFFF);
    return result;
}

std::int64_t MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Calls a method and hands its reply to `take` when it comes, or calls `failed` on an error;
// the bus is never waited for.
void CallLater(QDBusConnection bus, const QDBusMessage& call, QObject* owner,
               std::function<void(const QDBusMessage&)> take, std::function<void()> failed = {}) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), owner);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, owner,
                     [watcher, take = std::move(take), failed = std::move(failed)] {
                         watcher->deleteLater();
                         const QDBusMessage reply = watcher->reply();
                         if (reply.type() == QDBusMessage::ReplyMessage)
                             take(reply);
                         else if (failed)
                             failed();
                     });
}

QDBusMessage LoginManagerCall(const QString& method) {
    return QDBusMessage::createMethodCall(LOGIN_SERVICE, QStringLiteral("/org/freedesktop/login1"),
                                          QStringLiteral("org.freedesktop.login1.Manager"), method);
}

// A Wayland session's X server (XWayland) sees only the input that reaches X programs: a
// person typing elsewhere would look idle to its counter, so it is not asked.
bool InWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE").compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
}

}  // namespace

InputWatch::InputWatch() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    connection_ = x11 ? x11->connection() : nullptr;
    findIdleCounter();
    if (idleCounter_ != XCB_NONE) QCoreApplication::instance()->installNativeEventFilter(this);
    findLoginSession();
    findScreenSaver();
}

InputWatch::~InputWatch() {
    dropAlarms();
    if (idleCounter_ != XCB_NONE && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void InputWatch::findIdleCounter() {
    xcb_connection_t* connection = XConnectionOf(connection_);
    if (connection == nullptr || InWaylandSession()) return;
    const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection, &xcb_sync_id);
    if (sync == nullptr || !sync->present) return;
    // The extension must be told the version spoken before any other request.
    xcb_sync_initialize_reply_t* version = xcb_sync_initialize_reply(
        connection, xcb_sync_initialize(connection, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION), nullptr);
    if (version == nullptr) return;
    std::free(version);
    xcb_sync_list_system_counters_reply_t* counters =
        xcb_sync_list_system_counters_reply(connection, xcb_sync_list_system_counters(connection), nullptr);
    if (counters == nullptr) return;
    for (auto it = xcb_sync_list_system_counters_counters_iterator(counters); it.rem > 0;
         xcb_sync_systemcounter_next(&it)) {
        // The name follows the 14 bytes of counter, resolution and length on the wire; libxcb's
        // own accessor pads the record to 16 and reads two bytes into the name.
        const char* name = reinterpret_cast<const char*>(it.data) + SYSTEM_COUNTER_HEADER;
        if (it.data->name_len == 8 && std::memcmp(name, "IDLETIME", 8) == 0) {
            idleCounter_ = it.data->counter;
            break;
        }
    }
    std::free(counters);
    alarmEvent_ = static_cast<std::uint8_t>(sync->first_event + XCB_SYNC_ALARM_NOTIFY);
}

platform::Presentation::InputState InputWatch::State() {
    platform::Presentation::InputState state;
    state.lockKnown = sessionLockKnown_ || saverKnown_;
    state.locked = (sessionLockKnown_ && sessionLocked_) || (saverKnown_ && saverActive_);
    // The counter is never polled: without the alarms nothing is told of input.
    if (alarms_[0] == 0) return state;
    state.inputKnown = true;
    // Until the idle alarm, all that is known is that the last input came less than the idle
    // time watched ago, which reads as now; the alarm tells the moment itself.
    state.lastInput = idle_ ? idleInput_ : MonotonicNow();
    return state;
}

void InputWatch::Watch(bool watch, std::int64_t idleMilliseconds) {
    watching_ = watch;
    idleWatched_ = idleMilliseconds;
    dropAlarms();
    if (watching_) setAlarms();
}

// One alarm as the idle time reaches the time watched, one as it falls back below it, which
// is the first input after. With a delta of 0 a transition alarm stays armed after it fires,
// so each stretch away gives one notice of each.
void InputWatch::setAlarms() {
    xcb_connection_t* connection = XConnectionOf(connection_);
    if (idleCounter_ == XCB_NONE || connection == nullptr || idleWatched_ <= 0) return;
    const std::uint32_t tests[2] = {XCB_SYNC_TESTTYPE_POSITIVE_TRANSITION, XCB_SYNC_TESTTYPE_NEGATIVE_TRANSITION};
    for (int i = 0; i < 2; ++i) {
        alarms_[i] = xcb_generate_id(connection);
        xcb_sync_create_alarm_value_list_t values{};
        values.counter = idleCounter_;
        values.valueType = XCB_SYNC_VALUETYPE_ABSOLUTE;
        values.value = SyncValue(idleWatched_);
        values.testType = tests[i];
        values.delta = SyncValue(0);
        values.events = 1;
        xcb_sync_create_alarm_aux(connection, alarms_[i],
                                  XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE | XCB_SYNC_CA_VALUE |
                                      XCB_SYNC_CA_TEST_TYPE | XCB_SYNC_CA_DELTA | XCB_SYNC_CA_EVENTS,
                                  &values);
    }
    // A transition alarm says nothing of a stretch that had begun before it was set: the
    // counter is read this once.
    idle_ = false;
    xcb_sync_query_counter_reply_t* reply =
        xcb_sync_query_counter_reply(connection, xcb_sync_query_counter(connection, idleCounter_), nullptr);
    if (reply == nullptr) return;
    const std::int64_t idleFor = std::max<std::int64_t>(ValueOf(reply->counter_value), 0);
    std::free(reply);
    idle_ = idleFor >= idleWatched_;
    idleInput_ = MonotonicNow() - idleFor;
}

void InputWatch::dropAlarms() {
    xcb_connection_t* connection = XConnectionOf(connection_);
    for (std::uint32_t& alarm : alarms_) {
        if (alarm != 0 && connection != nullptr) xcb_sync_destroy_alarm(connection, alarm);
        alarm = 0;
    }
    if (connection != nullptr) xcb_flush(connection);
}

bool InputWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !watching_) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != alarmEvent_) return false;
    const auto* notice = reinterpret_cast<const xcb_sync_alarm_notify_event_t*>(event);
    if (notice->alarm != alarms_[0] && notice->alarm != alarms_[1]) return false;
    // The counter's value as the alarm fired: the idle time, so the last input's moment.
    idle_ = notice->alarm == alarms_[0];
    idleInput_ = MonotonicNow() - std::max<std::int64_t>(ValueOf(notice->counter_value), 0);
    platform::InputStateChanged();
    return true;
}

// ---- the lock ----------------------------------------------------------------------------------

// The session this program runs in ("auto": the caller's, or else its user's display
// session; an older logind knows only the process's), then its LockedHint, which the
// desktop's screen locker keeps.
void InputWatch::findLoginSession() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    auto take = [this](const QDBusMessage& reply) {
        if (reply.arguments().isEmpty()) return;
        watchLoginSession(reply.arguments().first().value<QDBusObjectPath>().path());
    };
    QDBusMessage byName = LoginManagerCall(QStringLiteral("GetSession"));
    byName << QStringLiteral("auto");
    CallLater(bus, byName, this, take, [this, bus, take] {
        QDBusMessage byProcess = LoginManagerCall(QStringLiteral("GetSessionByPID"));
        byProcess << static_cast<quint32>(::getpid());
        CallLater(bus, byProcess, this, take);
    });
}

void InputWatch::watchLoginSession(const QString& path) {
    if (path.isEmpty()) return;
    sessionPath_ = path;
    QDBusConnection::systemBus().connect(
        LOGIN_SERVICE, path, PROPERTIES, QStringLiteral("PropertiesChanged"), this,
        SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    readLockedHint();
}

void InputWatch::readLockedHint() {
    QDBusMessage call = QDBusMessage::createMethodCall(LOGIN_SERVICE, sessionPath_, PROPERTIES, QStringLiteral("Get"));
    call << LOGIN_SESSION << QStringLiteral("LockedHint");
    CallLater(QDBusConnection::systemBus(), call, this, [this](const QDBusMessage& reply) {
        if (reply.arguments().isEmpty()) return;
        const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
        if (value.metaType().id() != QMetaType::Bool) return;
        sessionLockKnown_ = true;
        sessionLocked_ = value.toBool();
        lockChanged();
    });
}

void InputWatch::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated) {
    if (interface != LOGIN_SESSION) return;
    if (changed.contains(QStringLiteral("LockedHint"))) {
        sessionLockKnown_ = true;
        sessionLocked_ = changed.value(QStringLiteral("LockedHint")).toBool();
        lockChanged();
    } else if (invalidated.contains(QStringLiteral("LockedHint"))) {
        readLockedHint();
    }
}

void InputWatch::findScreenSaver() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(SAVER_SERVICE, SAVER_PATH, SAVER_SERVICE, QStringLiteral("ActiveChanged"), this,
                SLOT(screenSaverActiveChanged(bool)));
    QDBusMessage call = QDBusMessage::createMethodCall(SAVER_SERVICE, SAVER_PATH, SAVER_SERVICE, QStringLiteral("GetActive"));
    CallLater(bus, call, this, [this](const QDBusMessage& reply) {
        if (reply.arguments().isEmpty() || reply.arguments().first().metaType().id() != QMetaType::Bool) return;
        saverKnown_ = true;
        saverActive_ = reply.arguments().first().toBool();
        lockChanged();
    });
}

void InputWatch::screenSaverActiveChanged(bool active) {
    saverKnown_ = true;
    saverActive_ = active;
    lockChanged();
}

void InputWatch::lockChanged() {
    if (watching_) platform::InputStateChanged();
}

}  // namespace desktop
