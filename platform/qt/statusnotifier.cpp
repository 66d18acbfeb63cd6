// statusnotifier.cpp — the clock as a StatusNotifierItem on the session bus, and the watch on
// the StatusNotifierWatcher that hosts such items.
#include "platform/qt/desktop.h"

#include <QtCore/QCoreApplication>
#include <QtDBus/QDBusAbstractAdaptor>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>

#include <unistd.h>

Q_DECLARE_METATYPE(desktop::NotifierPixmap)
Q_DECLARE_METATYPE(desktop::NotifierToolTip)

namespace desktop {

namespace {

const QString WATCHER_SERVICE = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WATCHER_PATH = QStringLiteral("/StatusNotifierWatcher");
const QString WATCHER_INTERFACE = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString PROPERTIES_INTERFACE = QStringLiteral("org.freedesktop.DBus.Properties");
const QString ITEM_PATH = QStringLiteral("/StatusNotifierItem");
// A watcher that does not answer within this long is taken to have no host: the clock goes
// where it can be seen.
constexpr int LOOK_TIMEOUT_MS = 1000;

QDBusConnection Bus() { return QDBusConnection::sessionBus(); }

void RegisterTypes() {
    qDBusRegisterMetaType<NotifierPixmap>();
    qDBusRegisterMetaType<NotifierPixmaps>();
    qDBusRegisterMetaType<NotifierToolTip>();
}

QDBusMessage HostRegisteredQuestion() {
    QDBusMessage get = QDBusMessage::createMethodCall(WATCHER_SERVICE, WATCHER_PATH, PROPERTIES_INTERFACE,
                                                      QStringLiteral("Get"));
    get << WATCHER_INTERFACE << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

bool HostRegisteredIn(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

// The pixels as the protocol carries them: every one opaque, alpha first, big-endian.
NotifierPixmap PixmapOf(const platform::Framebuffer& face) {
    NotifierPixmap pixmap{face.width, face.height, QByteArray()};
    pixmap.argb.resize(static_cast<qsizetype>(face.pixels.size()) * 4);
    char* out = pixmap.argb.data();
    for (std::uint32_t pixel : face.pixels) {
        *out++ = static_cast<char>(0xFF);
        *out++ = static_cast<char>((pixel >> 16) & 0xFF);
        *out++ = static_cast<char>((pixel >> 8) & 0xFF);
        *out++ = static_cast<char>(pixel & 0xFF);
    }
    return pixmap;
}

}  // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const NotifierPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NotifierPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const NotifierToolTip& tip) {
    argument.beginStructure();
    argument << tip.iconName << tip.pixmaps << tip.title << tip.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NotifierToolTip& tip) {
    argument.beginStructure();
    argument >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    argument.endStructure();
    return argument;
}

bool NotifierHostRegisteredNow() {
    QDBusConnection bus = Bus();
    if (!bus.isConnected()) return false;
    return HostRegisteredIn(bus.call(HostRegisteredQuestion(), QDBus::Block, LOOK_TIMEOUT_MS));
}

// The item's interface as hosts read it. It offers no D-Bus menu, so a host calls Activate
// for a left click and ContextMenu for a right one, and the menu is the clock's own.
class NotifierAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconName READ NoName)
    Q_PROPERTY(desktop::NotifierPixmaps IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ NoName)
    Q_PROPERTY(desktop::NotifierPixmaps OverlayIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionIconName READ NoName)
    Q_PROPERTY(desktop::NotifierPixmaps AttentionIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ NoName)
    Q_PROPERTY(desktop::NotifierToolTip ToolTip READ ToolTip)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
public:
    explicit NotifierAdaptor(NotifierClock* item) : QDBusAbstractAdaptor(item), item_(item) {}
    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const { return QCoreApplication::applicationName(); }
    QString Title() const { return item_->Title(); }
    QString Status() const { return QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString NoName() const { return QString(); }
    NotifierPixmaps IconPixmap() const { return item_->Pixmaps(); }
    NotifierPixmaps NoPixmaps() const { return {}; }
    NotifierToolTip ToolTip() const { return NotifierToolTip{QString(), {}, item_->Tip(), QString()}; }
    bool ItemIsMenu() const { return false; }

public Q_SLOTS:
    void Activate(int, int) { item_->Clicked(); }
    void ContextMenu(int, int) { item_->Clicked(); }
    void SecondaryActivate(int, int) {}
    void Scroll(int, const QString&) {}

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    NotifierClock* item_;
};

// A signal of the bus reaches a slot: this one calls what it was given.
class SignalRelay : public QObject {
    Q_OBJECT
public:
    SignalRelay(std::function<void()> relayed, QObject* parent) : QObject(parent), relayed_(std::move(relayed)) {}
public Q_SLOTS:
    void Relay() { relayed_(); }
private:
    std::function<void()> relayed_;
};

// ---- NotifierClock -----------------------------------------------------------------------------

// The service name the protocol asks for: the process and a number of its own.
NotifierClock::NotifierClock(DesktopPresentation& desk, HWND window, int serial)
    : window_(window), clicks_(desk, window),
      service_(QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(getpid()).arg(serial)) {
    RegisterTypes();
    adaptor_ = new NotifierAdaptor(this);
    // The host names the program as its window class does ("Hourvex"), not as its file does.
    title_ = QString::fromStdString(platform::GetWindowInfo(window_).className);
    RefreshTip();
    QDBusConnection bus = Bus();
    if (!bus.isConnected()) return;
    bus.registerObject(ITEM_PATH, this, QDBusConnection::ExportAdaptors);
    bus.registerService(service_);
    Register();
}

// The watcher drops the item as its name leaves the bus.
NotifierClock::~NotifierClock() {
    QDBusConnection bus = Bus();
    if (!bus.isConnected()) return;
    bus.unregisterObject(ITEM_PATH);
    bus.unregisterService(service_);
}

void NotifierClock::Register() {
    QDBusConnection bus = Bus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(WATCHER_SERVICE, WATCHER_PATH, WATCHER_INTERFACE,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    bus.send(call);
}

// One paint per size offered for each paint of the clock: the face the core draws at that
// size, never a copy of another size scaled. The size the window has is the paint just made.
void NotifierClock::RefreshFace() {
    NotifierPixmaps pixmaps;
    for (int size : NOTIFIER_SIZES) {
        const platform::Framebuffer* own = platform::GetFramebuffer(window_);
        if (own != nullptr && own->width == size && own->height == size) {
            pixmaps.push_back(PixmapOf(*own));
            continue;
        }
        platform::Framebuffer face;
        if (platform::PaintAtSize(window_, size, size, &face)) pixmaps.push_back(PixmapOf(face));
    }
    if (pixmaps == pixmaps_) return;
    pixmaps_ = std::move(pixmaps);
    emit static_cast<NotifierAdaptor*>(adaptor_)->NewIcon();
}

void NotifierClock::RefreshTip() {
    QString tip = QString::fromStdString(platform::GetIconTip(window_));
    if (tip == tip_) return;
    tip_ = tip;
    emit static_cast<NotifierAdaptor*>(adaptor_)->NewToolTip();
}

// ---- NotifierWatch -----------------------------------------------------------------------------

NotifierWatch::NotifierWatch(DesktopPresentation& desk)
    : desk_(desk), services_(WATCHER_SERVICE, Bus(), QDBusServiceWatcher::WatchForOwnerChange) {
    QDBusConnection bus = Bus();
    if (!bus.isConnected()) return;
    connect(&services_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                // Gone: the clock leaves it at once. A new watcher knows no item yet.
                if (owner.isEmpty()) {
                    ++asked_;
                    desk_.SetNotifierHostAvailable(false);
                    return;
                }
                desk_.NotifierWatcherChanged();
                look();
            });
    auto* relay = new SignalRelay([this] { look(); }, this);
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(WATCHER_SERVICE, WATCHER_PATH, WATCHER_INTERFACE, QString::fromLatin1(signal), relay,
                    SLOT(Relay()));
    look();
}

void NotifierWatch::look() {
    QDBusConnection bus = Bus();
    if (!bus.isConnected()) return;
    const int asked = ++asked_;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(HostRegisteredQuestion(), LOOK_TIMEOUT_MS), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, asked](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        if (asked != asked_) return;
        desk_.SetNotifierHostAvailable(HostRegisteredIn(call->reply()));
    });
}

}  // namespace desktop

#include "statusnotifier.moc"
