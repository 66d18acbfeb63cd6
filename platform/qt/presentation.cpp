// presentation.cpp — the desktop presentation itself: the event loop and the clock, and a view
// for each window, dialog and message box the core opens.
#include "platform/qt/desktop.h"
#include "platform/qt/mainloop.h"

#include "platform/channel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QCursor>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>


namespace desktop {

namespace {

// A Qt timer takes an int of milliseconds; a longer wait simply wakes up early and waits again.
constexpr std::int64_t LONGEST_WAIT_MS = 6 * 60 * 60 * 1000;

QScreen* Screen() { return QGuiApplication::primaryScreen(); }

xcb_connection_t* XConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Sends what Qt has queued for the X server (a window's map among it) now.
void FlushDisplay() {
    if (xcb_connection_t* connection = XConnection()) xcb_flush(connection);
}

}  // namespace

QRect OuterFrameOf(WId window) {
    xcb_connection_t* connection = XConnection();
    if (connection == nullptr || window == 0) return QRect();
    // The window manager's frame is the ancestor just below the root; without a window
    // manager it is the window itself.
    xcb_window_t top = static_cast<xcb_window_t>(window);
    for (int depth = 0; depth < 8; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr);
        if (tree == nullptr) return QRect();
        const bool atRoot = tree->parent == tree->root || tree->parent == XCB_NONE;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (atRoot) break;
        top = parent;
    }
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top), nullptr);
    if (geometry == nullptr) return QRect();
    // A child of the root: its position is the outer corner of its border, on the screen.
    const int border = geometry->border_width;
    QRect outer(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
    std::free(geometry);
    return outer;
}

// The clock's first look needs no font and no session bus: the tray is looked for on the X
// server alone, and the session bus's StatusNotifierItem host once the first window is on
// the screen (WatchTray). The server answers the look while the program reads its settings;
// the answer is taken when the clock is first shown.
DesktopPresentation::DesktopPresentation() : connection_(XConnection()), trayAsked_(AskTraySelection()) {
    // The timer only wakes the loop; what is due is the core's business.
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    WatchDisplayLoss(this);
}

bool DesktopPresentation::trayHeld() {
    if (trayAsked_ != 0) {
        xembedTray_ = TraySelectionOwner(trayAsked_) != 0;
        trayAsked_ = 0;
    }
    return xembedTray_;
}

// Loading the first font starts fontconfig, the slowest step of a start: it waits until a
// window needs text, or until the first window is on the screen.
const QFont& DesktopPresentation::SystemFont() {
    if (fontLoaded_) return font_;
    fontLoaded_ = true;
    font_ = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QFontMetrics metrics(font_);
    metrics_.tmHeight = metrics.height();
    metrics_.tmAscent = metrics.ascent();
    metrics_.tmDescent = metrics.descent();
    metrics_.tmInternalLeading = std::max(0, metrics.height() - QFontInfo(font_).pixelSize());
    metrics_.tmExternalLeading = std::max(0, metrics.leading());
    metrics_.tmAveCharWidth = AverageCharWidth(font_);
    metrics_.tmMaxCharWidth = metrics.maxWidth();
    return font_;
}

void DesktopPresentation::AfterFirstMap(std::function<void()> work) {
    if (settled_)
        work();
    else
        afterFirstMap_.push_back(std::move(work));
}

// Once the first window has been sent to the X server: the text, the watches main() asked
// for, and a second look for the X11 tray. A tray found only now takes over from the
// fallback window.
void DesktopPresentation::settle() {
    settled_ = true;
    FlushDisplay();
    SystemFont();
    for (auto& [window, mini] : minis_)
        if (mini) mini->Refresh();
    std::vector<std::function<void()>> work;
    work.swap(afterFirstMap_);
    for (auto& step : work) step();
    if (!trayHeld() && XEmbedTrayHeld()) SetTrayAvailable(true);
}

DesktopPresentation::~DesktopPresentation() {
    WatchDisplayLoss(nullptr);
    if (trayAsked_ != 0 && connection_ != nullptr) xcb_discard_reply(connection_, trayAsked_);
    if (waitCursor_) QApplication::restoreOverrideCursor();
    delete menu_.data();
    for (auto& [serial, box] : boxes_) delete box.data();
    for (auto& [dialog, view] : dialogs_) delete view.data();
    for (auto& [window, view] : frames_) delete view.data();
    for (auto& [window, view] : minis_) delete view.data();
    trays_.clear();
    notifiers_.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void DesktopPresentation::WatchTray() {
    if (!trayWatch_) trayWatch_ = std::make_unique<TrayWatch>(*this);
    if (!notifierWatch_) notifierWatch_ = std::make_unique<NotifierWatch>(*this);
}

void DesktopPresentation::WatchSessionEnd() {
    if (!sessionEnd_) sessionEnd_ = std::make_unique<SessionEndWatch>();
}

void DesktopPresentation::WatchSettingsFile() {
    settingsWatch_ = std::make_unique<SettingsWatch>(platform::ProfilePath());
}

// The buses are asked only once the clock is on the screen, so they cost the start nothing.
void DesktopPresentation::WatchPerson() {
    if (inputWatch_) return;
    inputWatch_ = std::make_unique<InputWatch>();
    if (inputWanted_) inputWatch_->Watch(true, idleWanted_);
}

platform::Presentation::InputState DesktopPresentation::LastInput() {
    return inputWatch_ ? inputWatch_->State() : InputState{};
}

// The user's commands arrive between the core's waits, whatever loop waits: an open dialog's
// too, which is how a status is answered while a question is up.
void DesktopPresentation::WatchChannel(int descriptor) {
    channelWatch_.reset();
    if (descriptor < 0) return;
    channelWatch_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    QObject::connect(channelWatch_.get(), &QSocketNotifier::activated, channelWatch_.get(), [] { platform::ServeClockChannel(); });
}

void DesktopPresentation::WatchInput(bool watch, std::int64_t idleMilliseconds) {
    inputWanted_ = watch;
    idleWanted_ = idleMilliseconds;
    if (inputWatch_) inputWatch_->Watch(watch, idleMilliseconds);
}

// ---- time and waiting --------------------------------------------------------------------------

std::int64_t DesktopPresentation::NowMilliseconds() {
    // The realtime clock, read the way libfaketime intercepts it, so a sped-up clock speeds
    // the program's time and its timers alike.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::int64_t DesktopPresentation::MonotonicMilliseconds() {
    // CLOCK_MONOTONIC, not CLOCK_BOOTTIME: a suspend must not count as time the program saw.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool DesktopPresentation::DisplayBroken() const {
    return connection_ != nullptr && xcb_connection_has_error(connection_) != 0;
}

void DesktopPresentation::DisplayLost() {
    // Once: Qt's warnings while the session is saved are only printed.
    WatchDisplayLoss(nullptr);
    platform::UsePresentation(nullptr);
    platform::EndSessionAtOnce();
    // As main() ends a run: every file is written, synced and closed already.
    std::fflush(nullptr);
    std::_Exit(0);
}

void DesktopPresentation::WaitForInput(std::int64_t dueMilliseconds) {
    // A write of the program's that found the connection broken: Qt would notice it next.
    if (DisplayBroken()) DisplayLost();
    // The first wait comes once the program has shown its first window. What settling does
    // may take input in; the core looks before waiting again.
    if (!settled_) {
        settle();
        return;
    }
    // Widgets retired since the last wait go now, outside any handler of theirs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (dueMilliseconds >= 0) {
        std::int64_t wait = dueMilliseconds - NowMilliseconds();
        if (wait <= 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return;
        }
        const int milliseconds = static_cast<int>(std::min(wait, LONGEST_WAIT_MS));
        if (!mainLoop_) mainLoop_ = std::make_unique<MainContextWait>();
        if (mainLoop_->Wait(milliseconds)) return;
        wake_.start(milliseconds);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    wake_.stop();
}

// ---- screen and text ---------------------------------------------------------------------------

int DesktopPresentation::ScreenWidth() { return Screen() ? Screen()->geometry().width() : 640; }
int DesktopPresentation::ScreenHeight() { return Screen() ? Screen()->geometry().height() : 480; }

// A StatusNotifierItem host gets the face painted aside at each size it may show; the
// window itself keeps the size of a usual tray icon.
constexpr int NOTIFIER_OWN_SIZE = 32;

int DesktopPresentation::IconSize() {
    if (notifierHost_) return NOTIFIER_OWN_SIZE;
    if (!trays_.empty()) return trays_.begin()->second->FaceSize().width();
    return trayHeld() ? 32 : MiniWindow::FACE;
}

TEXTMETRIC DesktopPresentation::FontMetrics() {
    SystemFont();
    return metrics_;
}

void DesktopPresentation::DrawText(HWND, platform::Framebuffer& pixels, int x, int y,
                                   const std::string& text, COLORREF color, const RECT& clip) {
    if (pixels.width <= 0 || pixels.height <= 0 || text.empty()) return;
    QImage image(reinterpret_cast<uchar*>(pixels.pixels.data()), pixels.width, pixels.height,
                 pixels.width * 4, QImage::Format_RGB32);
    QRect clipRect = QRect(QPoint(clip.left, clip.top), QPoint(clip.right - 1, clip.bottom - 1)) &
                     image.rect();
    QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QFontMetrics metrics(SystemFont());
    // Glyphs may overhang their advance by a little on either side.
    QRect touched = QRect(x - metrics.height() / 2, y,
                          metrics.horizontalAdvance(string) + metrics.height(), metrics.height()) &
                    clipRect;
    if (touched.isEmpty()) return;
    {
        QPainter painter(&image);
        painter.setClipRect(clipRect);
        painter.setFont(font_);
        painter.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
        painter.drawText(QPoint(x, y + metrics.ascent()), string);
    }
    // QPainter sets the unused top byte of every pixel it touches; the framebuffer keeps it 0.
    for (int row = touched.top(); row <= touched.bottom(); ++row) {
        std::uint32_t* line = pixels.pixels.data() + static_cast<std::size_t>(row) * pixels.width;
        for (int column = touched.left(); column <= touched.right(); ++column) line[column] &= 0x00FFFFFF;
    }
}

// ---- windows -----------------------------------------------------------------------------------

void DesktopPresentation::WindowCreated(HWND window) { showWindow(window); }
void DesktopPresentation::WindowChanged(HWND window) { showWindow(window); }

// A tick's new tooltip and line: the view in place takes them, with no look at what the
// window is shown as, which only a change of the window as a whole changes.
void DesktopPresentation::IconTextsChanged(HWND window) {
    if (TrayClock* tray = TrayClockOf(window)) return tray->RefreshTip();
    if (NotifierClock* notifier = NotifierClockOf(window)) return notifier->RefreshTip();
    if (MiniWindow* mini = MiniWindowOf(window)) return mini->Refresh();
    showWindow(window);
}

// Whichever view a window needs follows its state: shown minimized it is the clock (the tray
// icon or the fallback window), shown open it is a frame window, hidden it has no view.
void DesktopPresentation::showWindow(HWND window) {
    platform::WindowInfo info = platform::GetWindowInfo(window);
    if (info.handle == nullptr) return;
    if (info.isDialog) {
        if (DialogWindow* view = DialogWindowOf(window)) view->setVisible(info.visible);
        return;
    }
    bool asIcon = info.visible && info.minimized;
    bool asFrame = info.visible && !info.minimized;
    // One clock only: the StatusNotifierItem host first, for its pixmaps at every size.
    bool asNotifier = asIcon && notifierHost_;
    bool asTray = asIcon && !notifierHost_ && trayHeld();

    if (!asNotifier) notifiers_.erase(window);
    if (!asTray) trays_.erase(window);
    if (!asIcon || asNotifier || asTray) {
        if (MiniWindow* mini = MiniWindowOf(window)) {
            minis_.erase(window);
            retire(mini);
        }
    }
    if (!asFrame) {
        if (FrameWindow* frame = FrameWindowOf(window)) {
            frames_.erase(window);
            retire(frame);
        }
    }

    if (asNotifier) {
        if (NotifierClock* notifier = NotifierClockOf(window)) {
            notifier->RefreshTip();
        } else {
            notifiers_[window] = std::make_unique<NotifierClock>(*this, window, ++notifierSerial_);
            // The pixmaps come with the paint that the new size asks for.
            platform::SetClientSize(window, NOTIFIER_OWN_SIZE, NOTIFIER_OWN_SIZE);
        }
    } else if (asTray) {
        if (TrayClock* tray = TrayClockOf(window)) {
            // The window's texts changed: the tooltip alone. The picture comes new with the
            // paint that follows (WindowPainted), so a tick renews the icon once.
            tray->RefreshTip();
        } else {
            // A panel that is both trays (Xfce's) would have the icon for the moment it takes
            // the host's watch to answer, and lose it to the host: the bus is asked first.
            if (NotifierHostRegisteredNow()) {
                SetNotifierHostAvailable(true);
                return;
            }
            auto created = std::make_unique<TrayClock>(*this, window);
            QSize size = created->FaceSize();
            trays_[window] = std::move(created);
            platform::SetClientSize(window, size.width(), size.height());
        }
    } else if (asIcon) {
        if (MiniWindow* mini = MiniWindowOf(window)) {
            mini->Refresh();
        } else {
            mini = new MiniWindow(*this, window);
            minis_[window] = mini;
            platform::SetClientSize(window, MiniWindow::FACE, MiniWindow::FACE);
            mini->show();
            platform::SetWindowPosition(window, mini->x(), mini->y());
        }
    } else if (asFrame) {
        if (FrameWindow* frame = FrameWindowOf(window)) {
            frame->Refresh();
        } else {
            frame = new FrameWindow(*this, window);
            frames_[window] = frame;
            frame->show();
            frame->raise();
            frame->activateWindow();
        }
    }
}

void DesktopPresentation::SetTrayAvailable(bool available) {
    if (available == trayHeld()) return;
    xembedTray_ = available;
    // Behind a StatusNotifierItem host the X11 tray waits unused.
    if (notifierHost_) return;
    for (HWND window : platform::TopLevelWindows()) {
        platform::WindowInfo info = platform::GetWindowInfo(window);
        if (info.visible && info.minimized && !info.isDialog) showWindow(window);
    }
}

// The icon went with the old tray's window, or waits on the root: made anew, it docks in the
// tray that holds the selection now.
void DesktopPresentation::TrayManagerChanged() {
    if (trays_.empty()) return;
    trays_.clear();
    for (HWND window : platform::TopLevelWindows()) {
        platform::WindowInfo info = platform::GetWindowInfo(window);
        if (info.visible && info.minimized && !info.isDialog) showWindow(window);
    }
}

void DesktopPresentation::SetNotifierHostAvailable(bool available) {
    if (available == notifierHost_) return;
    notifierHost_ = available;
    // The X11 tray may have come or gone unseen while the host held the clock.
    if (!available && trayWatch_) {
        trayHeld();
        xembedTray_ = XEmbedTrayHeld();
    }
    for (HWND window : platform::TopLevelWindows()) {
        platform::WindowInfo info = platform::GetWindowInfo(window);
        if (info.visible && info.minimized && !info.isDialog) showWindow(window);
    }
}

void DesktopPresentation::NotifierWatcherChanged() {
    for (auto& [window, notifier] : notifiers_) notifier->Register();
}

void DesktopPresentation::WindowDestroyed(HWND window) {
    trays_.erase(window);
    notifiers_.erase(window);
    if (MiniWindow* mini = MiniWindowOf(window)) retire(mini);
    if (FrameWindow* frame = FrameWindowOf(window)) retire(frame);
    if (DialogWindow* dialog = DialogWindowOf(window)) retire(dialog);
    minis_.erase(window);
    frames_.erase(window);
    dialogs_.erase(window);
    if (menuWindow_ == window && menu_) menu_->hide();
}

// Only what a paint changed goes to the screen: a tick of the clock sends the digits that
// moved, and a paint that changed nothing sends nothing.
void DesktopPresentation::WindowPainted(HWND window, const RECT& changed) {
    // The line's characters that changed during the paint are shown with it, if no pixel did.
    if (MiniWindow* mini = MiniWindowOf(window)) mini->RefreshPixels(changed);
    if (changed.right <= changed.left || changed.bottom <= changed.top) return;
    if (TrayClock* tray = TrayClockOf(window)) tray->Refresh(changed);
    if (NotifierClock* notifier = NotifierClockOf(window)) {
        notifier->RefreshFace();
        notifier->RefreshTip();
    }
    if (FrameWindow* frame = FrameWindowOf(window)) frame->Refresh();
}

void DesktopPresentation::ScrollBarChanged(HWND window) {
    if (FrameWindow* frame = FrameWindowOf(window)) frame->RefreshScrollBar();
}

void DesktopPresentation::retire(QWidget* widget) {
    if (widget == nullptr) return;
    widget->hide();
    widget->deleteLater();
}

// ---- the system menu -----------------------------------------------------------------------

void DesktopPresentation::OpenSystemMenu(HWND window, const QPoint& globalPosition) {
    platform::WindowInfo info = platform::GetWindowInfo(window);
    if (info.handle == nullptr) return;
    if (!info.enabled) {
        raiseBlocking();
        return;
    }
    if (platform::SystemMenuOf(window) == nullptr) return;
    if (!menu_) {
        menu_ = new QMenu();
        menu_->setFont(SystemFont());
    }
    menuWindow_ = window;
    fillMenu();
    QScreen* screen = QGuiApplication::screenAt(globalPosition);
    if (screen == nullptr) screen = Screen();
    QRect area = screen ? screen->availableGeometry() : QRect(globalPosition, QSize(1, 1));
    menu_->ensurePolished();
    menu_->popup(MenuCornerBeside(globalPosition, menu_->sizeHint(), area));
}

void DesktopPresentation::fillMenu() {
    menu_->clear();
    HWND window = menuWindow_;
    for (const platform::MenuItemInfo& item : platform::GetMenuItems(platform::SystemMenuOf(window))) {
        if (item.separator) {
            menu_->addSeparator();
            continue;
        }
        // QMenu shows the text after a tab as the item's shortcut, as the core's menus write it.
        QAction* action = menu_->addAction(QString::fromStdString(item.text));
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        // A tray icon cannot be moved: its place is the tray's.
        bool moveInTray = item.id == SC_MOVE && (TrayClockOf(window) != nullptr || NotifierClockOf(window) != nullptr);
        action->setEnabled(!item.grayed && !moveInTray);
        UINT command = item.id;
        QObject::connect(action, &QAction::triggered, menu_,
                         [window, command] { platform::ChooseMenuCommand(window, command); });
    }
}

void DesktopPresentation::MenuChanged(HMENU menu) {
    if (menu_ && menu_->isVisible() && platform::SystemMenuOf(menuWindow_) == menu) fillMenu();
}

void DesktopPresentation::WindowActivated(HWND window) {
    platform::WindowInfo info = platform::GetWindowInfo(window);
    if (info.handle != nullptr && !info.enabled) raiseBlocking();
}

// A click on a disabled window brings forward what disables it: the innermost message box, or
// else the dialog open.
void DesktopPresentation::raiseBlocking() {
    QWidget* blocking = OpenMessageBox();
    if (blocking == nullptr) blocking = WidgetOf(platform::ActiveDialog());
    if (blocking == nullptr) return;
    blocking->raise();
    blocking->activateWindow();
}

// ---- message boxes and dialogs ---------------------------------------------------------------

void DesktopPresentation::MessageBoxOpened(const platform::MessageBoxInfo& box) {
    QWidget* owner = WidgetOf(box.owner);
    auto* view = new MessageBoxWindow(box, owner);
    view->setFont(SystemFont());
    boxes_[box.serial] = view;
    view->adjustSize();
    view->move(CentredOver(owner, view->size()).topLeft());
    view->show();
    view->raise();
    view->activateWindow();
}

void DesktopPresentation::MessageBoxClosed(int serial, int) {
    auto found = boxes_.find(serial);
    if (found == boxes_.end()) return;
    retire(found->second);
    boxes_.erase(found);
    // The keyboard goes back to what the box held up, the dialog still open, if any; a window
    // manager that gives it to another window meanwhile is answered in WindowActivated.
    raiseBlocking();
}

void DesktopPresentation::DialogOpened(HWND dialog) {
    platform::WindowInfo info = platform::GetWindowInfo(dialog);
    QWidget* owner = WidgetOf(info.owner);
    auto* view = new DialogWindow(*this, dialog, owner);
    dialogs_[dialog] = view;
    QPoint origin;
    bool known = ClientOriginOf(info.owner, &origin);
    view->Place(origin, !known);
    view->show();
    view->raise();
    view->activateWindow();
    view->FocusFirstTabStop();
}

void DesktopPresentation::DialogClosed(HWND dialog) {
    auto found = dialogs_.find(dialog);
    if (found == dialogs_.end()) return;
    retire(found->second);
    dialogs_.erase(found);
}

void DesktopPresentation::ControlChanged(HWND dialog, int id) {
    if (DialogWindow* view = DialogWindowOf(dialog)) view->Sync(id);
}

void DesktopPresentation::CursorChanged(HCURSOR cursor, int showCount) {
    bool wait = platform::IsWaitCursor(cursor) && showCount >= 0;
    if (wait == waitCursor_) return;
    waitCursor_ = wait;
    if (wait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void DesktopPresentation::MoveRequested(HWND window) {
    if (MiniWindow* mini = MiniWindowOf(window)) mini->BeginMove();
}

// ---- lookups -----------------------------------------------------------------------------------

bool DesktopPresentation::ClientOriginOf(HWND window, QPoint* origin) const {
    if (MiniWindow* mini = MiniWindowOf(window)) {
        *origin = mini->ClientOrigin();
        return true;
    }
    if (FrameWindow* frame = FrameWindowOf(window)) {
        *origin = frame->ClientOrigin();
        return true;
    }
    if (DialogWindow* dialog = DialogWindowOf(window)) {
        *origin = dialog->ClientOrigin();
        return true;
    }
    return false;
}

QWidget* DesktopPresentation::WidgetOf(HWND window) const {
    if (window == nullptr) return nullptr;
    if (QWidget* widget = MiniWindowOf(window)) return widget;
    if (QWidget* widget = FrameWindowOf(window)) return widget;
    return DialogWindowOf(window);
}

MiniWindow* DesktopPresentation::MiniWindowOf(HWND window) const {
    auto found = minis_.find(window);
    return found == minis_.end() ? nullptr : found->second.data();
}

TrayClock* DesktopPresentation::TrayClockOf(HWND window) const {
    auto found = trays_.find(window);
    return found == trays_.end() ? nullptr : found->second.get();
}

NotifierClock* DesktopPresentation::NotifierClockOf(HWND window) const {
    auto found = notifiers_.find(window);
    return found == notifiers_.end() ? nullptr : found->second.get();
}

FrameWindow* DesktopPresentation::FrameWindowOf(HWND window) const {
    auto found = frames_.find(window);
    return found == frames_.end() ? nullptr : found->second.data();
}

DialogWindow* DesktopPresentation::DialogWindowOf(HWND dialog) const {
    auto found = dialogs_.find(dialog);
    return found == dialogs_.end() ? nullptr : found->second.data();
}

MessageBoxWindow* DesktopPresentation::OpenMessageBox() const {
    for (auto it = boxes_.rbegin(); it != boxes_.rend(); ++it)
        if (it->second) return it->second.data();
    return nullptr;
}

}  // namespace desktop
