// desktop.h — the desktop presentation on Qt 6 Widgets.
//
// The core owns every window, dialog, menu and pixel; the classes here only mirror that state
// on the screen and turn what a person does into the core's input calls (platform/presentation.h).
// Every input call is made from a Qt handler, and Qt handlers run only inside
// Presentation::WaitForInput, which is where the core expects input to arrive.
//
// Widgets that the core retires are hidden at once and deleted with deleteLater, never inside
// the handler that may still be on the stack (a close button's handler destroys its own window).
#pragma once

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtDBus/QDBusServiceWatcher>
#include <QtGui/QFont>
#include <QtGui/QGlyphRun>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtGui/QRegion>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/presentation.h"

struct xcb_connection_t;

namespace desktop {

class DesktopPresentation;
class MainContextWait;

// ---- geometry.cpp: units and pictures shared by the views -----------------------------------

// Dialog units of a font: x counts quarters of the average character width, y eighths of the
// character height, as the templates were laid out.
struct DialogUnits {
    int averageWidth = 8;
    int height = 16;
    int X(int units) const { return units * averageWidth / 4; }
    int Y(int units) const { return units * height / 8; }
    QRect Rect(int x, int y, int width, int height) const;
};
DialogUnits DialogUnitsOf(const TEXTMETRIC& metrics);
// The width of an average letter of the font, rounded up: the system font's tmAveCharWidth.
int AverageCharWidth(const QFont& font);

// A copy of a framebuffer as an image (the core may resize or redraw the original at any time).
QImage ImageOf(const platform::Framebuffer& pixels);
// Moves rect (frame included) by as little as needed to lie wholly on the screen's free area.
QRect KeptOnScreen(const QRect& rect);
// The top-left corner that puts a window of that outer size (frame included) at the
// bottom-left of the area.
QPoint BottomLeftCorner(const QRect& area, const QSize& outer);
// A window of that size centred over the owner (the screen for none), kept on the screen.
QRect CentredOver(const QWidget* owner, const QSize& size);
// Where a popup menu's top-left corner goes so that the whole menu lies in area with a corner
// MENU_OFFSET pixels beside the pointer, never under it: the second click of a quick double
// click then falls outside the menu and chooses nothing.
inline constexpr int MENU_OFFSET = 4;
QPoint MenuCornerBeside(const QPoint& pointer, const QSize& menu, const QRect& area);
// The virtual key of a Qt key, or 0 for a key the core's programs never see.
WPARAM VirtualKeyOf(int qtKey);
// A label text with its & mnemonics removed ("&&" stands for one &).
QString WithoutMnemonics(const QString& text);

// ---- clockicon.cpp: the clock window shown as its icon where no tray exists ----------------

// What a click on the clock does, shared by the tray icon and the fallback window.
class ClockClicks : public QObject {
public:
    ClockClicks(DesktopPresentation& desk, HWND window);
    void Clicked(const QPoint& globalPosition);
    void DoubleClicked();
private:
    DesktopPresentation& desk_;
    HWND window_;
};

// One glyph of the line under the fallback window's face, where it stands and the span it may
// draw on.
struct LineGlyph {
    QGlyphRun run;
    quint32 index = 0;   // its glyph in run's font, and where its pen stands from the line's left
    qreal x = 0;
    qreal rise = 0;   // its baseline below the text's top
    qreal from = 0;
    qreal to = 0;
    // Its stamp where its pen last stood, while stampRound is the window's.
    std::size_t stamp = 0;
    qreal stampedX = 0;
    qreal stampedY = 0;
    unsigned stampRound = 0;
    bool swapped = false;   // a digit that a tick put in the place of another
};

// A glyph of the line drawn once by Qt on the line's background at a pen position past a
// whole pixel: a tick copies its pixels in where the painter would draw it.
struct GlyphStamp {
    quint32 index = 0;
    QRawFont font;
    qreal fractionX = 0;
    qreal fractionY = 0;
    bool made = false;    // all its ink within the image: it can stand for the painter's glyph
    QPoint offset;        // the image's top-left from the pen's whole pixel
    QRect ink;            // its pixels unlike the background, in the image
    QImage pixels;
};

// One place of the line's whole part that the minutes' digits pass through: the bounds of
// its ten digits' ink, and its pixels there with each digit, from the digits' stamps. Made
// only where no other glyph's ink reaches those bounds, so a tick that changes the digit
// copies its pixels in and looks at nothing else.
struct DigitStrip {
    qsizetype place = -1;       // the digit's index in the whole part; -1: no strip
    QRect area;
    std::vector<QRgb> pixels;   // digit after digit, each the area's rows
};

// The fallback when no system tray exists: a small frameless window that stays on top, shows
// the face at 64 x 64 with the window text below it and can be dragged to a new place.
class MiniWindow : public QWidget {
public:
    static constexpr int FACE = 64;
    MiniWindow(DesktopPresentation& desk, HWND window);
    ~MiniWindow() override;
    HWND Window() const { return window_; }
    // The face's top-left corner on the screen: the clock window's client area.
    QPoint ClientOrigin() const { return mapToGlobal(QPoint(faceLeft(), 0)); }
    void Refresh();   // text or pixels changed
    void RefreshPixels(const RECT& changed);   // only those pixels of the face changed
    // The line under the face as it is shown: its whole part, then the tail as it fits.
    QString LineShown() const;
    // What pointing at the window shows.
    QString ToolTip() const { return QString::fromStdString(tipText_); }
    // The window's pixels as they are shown, face and line, in device pixels.
    const QImage& Pixels() const { return image_; }
    // The same painted whole at once, as they should be whatever the ticks painted.
    QImage PaintedAnew() const;
    // How many paints of the line were its glyphs' stamps copied in, with no painter.
    int StampedPaints() const { return stampedPaints_; }
    // How many of those were a tick's digits copied from their places' strips alone.
    int StripPaints() const { return stripPaints_; }
    // Whether the places get strips (they do unless told otherwise). Without them a tick's
    // digits come from their glyphs' stamps, as for a font whose digits' ink meets.
    void AllowStrips(bool allowed);
    // Whether the pixels go to the X server straight from that image, never through Qt's
    // repaint and backing store (an X window that takes them as they are).
    bool SendsOwnPixels() const { return ownPixels_; }
    // The menu's Move: the window follows the mouse until a click or Enter places it (the
    // arrows move it too); Escape puts it back.
    void BeginMove();
    bool Moving() const { return moving_; }
    QPaintEngine* paintEngine() const override;
protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;
    bool event(QEvent*) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
private:
    int faceLeft() const { return (width() - FACE) / 2; }
    void keepPlace();
    void endMove(bool place);
    void measureFont();
    QSize sizeForLine() const;
    void layOutLine();
    QRect lineArea() const;
    void measureWhole();
    void swapDigitGlyphs();
    bool copyDigits(std::string_view whole);
    void makeStrips();
    void makeStrip(qsizetype place);
    void dropStrips();
    bool stampsFitPalette();
    QRegion changedArea(const QString& before, const std::vector<qreal>& edgesBefore, int beforeAdvance) const;
    bool fitImage();
    void compose(const QRegion& area);
    bool copyFace(const QRegion& area);
    void paintInto(QImage& image, const QRegion& area, bool anew) const;
    bool digitsSwap(const QString& form, const QGlyphRun& shaped);
    bool stampLine(const QRegion& area);
    std::size_t stampOf(const LineGlyph& glyph, qreal penX, qreal penY);
    void dropStamps();
    std::vector<LineGlyph> wholeGlyphs_;   // the whole part's glyphs, and the tail's, as shaped
    std::vector<LineGlyph> tailGlyphs_;
    mutable std::unique_ptr<QPainter> painter_;   // on image_ while it stands
    std::vector<GlyphStamp> stamps_;   // for the font, colours and form below
    unsigned stampRound_ = 1;           // counts the stamps dropped
    QImage stampSheet_;                 // where a new stamp is drawn, by a painter kept on it
    std::unique_ptr<QPainter> stampPainter_;
    QRgb stampBackground_ = 0;
    QColor stampPen_;
    struct PlacedStamp {
        std::size_t stamp;
        QPoint at;   // where its image's top-left lies in image_
        QRect ink;
    };
    std::vector<PlacedStamp> placed_;   // a paint's, kept for the next one's room
    int stampedPaints_ = 0;
    std::vector<DigitStrip> strips_;   // by the byte of wholeText_ that holds each place's digit
    bool stripsMade_ = false;          // for the line as it is laid out and coloured
    bool stripsAllowed_ = true;
    bool digitsBehind_ = false;        // strips copied in: wholeGlyphs_ has the digits before
    int stripPaints_ = 0;
    QString swapForm_;              // the form whose digits' glyphs are swapped; empty: none
    std::vector<qreal> swapEdges_;
    std::vector<qreal> swapPositions_;   // where each glyph of the form begins
    std::pair<qreal, qreal> digitInk_[10];   // each digit's ink from where it begins, smoothing included
    quint32 digitGlyphs_[10] = {};
    int digitPairsPlain_ = -1;      // the font's digits side by side: 1 never kerned, -1 not known
    void send(const QRegion& area);
    QRegion toDevice(const QRegion& logical) const;
    QImage image_;                  // what the window shows, kept whole between paints
    bool ownPixels_ = false;
    std::string titleText_;         // the window text, the tip and the line's parts as the core has them
    std::string tipText_;
    std::string wholeText_;
    std::string tailText_;
    QString whole_;                 // the line's part shown whole (the elapsed time, the state)
    QString tail_;                  // the part cut at its end where the window is narrow
    QString tailShown_;             // the tail as it fits, with its separator
    int reservedWhole_ = 0;         // room kept for the whole part: never narrower in a run
    QString form_;                  // the whole part with each digit the widest, as measured
    int wholeAdvance_ = 0;
    std::vector<qreal> wholeEdges_;  // where each character of the whole part begins, and its end
    int tailAdvance_ = 0;
    int tailLeastAdvance_ = 0;      // what the tail keeps at the window's widest
    int separatorAdvance_ = 0;
    QChar widestDigit_ = QLatin1Char('0');
    int lineHeight_ = 0;
    int baseline_ = 0;
    int lineLeft_ = 0;
    QRegion pendingLine_;           // changed in the core's paint: shown with its pixels
    bool sized_ = false;
    DesktopPresentation& desk_;
    HWND window_;
    ClockClicks clicks_;
    QPoint pressGlobal_;
    QPoint pressOrigin_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool moving_ = false;
    bool placedByPerson_ = false;   // dragged or moved: it stays where it was put
    QSize placedOuter_;             // the frame and the free area at the last placing
    QRect placedArea_;
    QRect placedFrame_;             // the frame as the X server had it
    bool textShown_ = false;        // the font is loaded and the text has its room
};

// ---- trayicon.cpp: the clock as the X11 system tray's icon --------------------------------

// The clock as the X11 system tray's icon, a window of its own that the tray embeds (the
// system tray protocol over XEmbed): the face's pixels sent to the X server as the core
// painted them, at the size the tray gives the icon, and the window text as its tooltip.
// Qt's QSystemTrayIcon repaints a widget through its backing store for every new picture,
// which costs a tick more than the tick's own paint; here a tick is one PutImage of the
// pixels that changed. Either click opens the system menu at the pointer. The tray that
// holds the selection when the icon is made is asked to dock it; a tray that goes or comes
// is the presentation's business (TrayWatch), which makes the icon anew.
class TrayClock : public QObject, public QAbstractNativeEventFilter {
public:
    TrayClock(DesktopPresentation& desk, HWND window);
    ~TrayClock() override;
    TrayClock(const TrayClock&) = delete;
    TrayClock& operator=(const TrayClock&) = delete;
    // The face's size in device pixels: the icon window's, as the tray made it (32 pixels of
    // the screen's scale until a tray tells).
    QSize FaceSize() const { return faceSize_; }
    // The core painted: the pixels in changed go to the X server as they are.
    void Refresh(const RECT& changed);
    void RefreshTip();   // the tooltip's text, and the tooltip itself if it shows
    QString Tip() const { return QString::fromStdString(tip_); }
    // The tray gave the icon this size in device pixels: the face is painted anew at it.
    void IconPlaced(const QSize& device);
    // What the icon shows: the face one to one at the icon's size, or, until the core has
    // painted at a new size, the face it has stretched to it.
    QImage Shown() const;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
private:
    void dock();
    void send(const QRect& area);
    void pressed(int button, std::uint32_t time, const QPoint& at);
    void showTip();
    HWND window_;
    ClockClicks clicks_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t icon_ = 0;     // XCB_NONE: no X window
    std::uint32_t root_ = 0;
    std::uint32_t trayOpcode_ = 0;
    bool destroyed_ = false;     // the server destroyed the window with the tray's
    QSize faceSize_{32, 32};
    QRect exposed_;              // gathered until the last Expose of a series
    std::string tip_;
    QTimer tipDelay_;
    bool tipShown_ = false;
    std::uint32_t lastPress_ = 0;   // the server's time of the last left press, for a double click
    QPoint lastPressAt_;
};

// ---- statusnotifier.cpp: the clock as a StatusNotifierItem ----------------------------------

// The face at one size as a StatusNotifierItem offers it: ARGB32, each pixel's bytes in network
// order (alpha, red, green, blue).
struct NotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
    bool operator==(const NotifierPixmap&) const = default;
};
using NotifierPixmaps = QList<NotifierPixmap>;
// What pointing at the item shows: an icon name, pixmaps, a title and a text.
struct NotifierToolTip {
    QString iconName;
    NotifierPixmaps pixmaps;
    QString title;
    QString text;
};
// The sizes the face is offered at, in device pixels: the panels' usual icon sizes at 1x,
// and the larger ones a scaled screen asks for.
inline constexpr int NOTIFIER_SIZES[] = {16, 22, 24, 32, 48, 64};

// The clock as an item of the StatusNotifierWatcher on the session bus (the D-Bus tray of KDE
// Plasma, LXQt, Xfce, waybar and GNOME's AppIndicator extension): the face painted by the
// core at each size of NOTIFIER_SIZES, the window text as its tooltip, and either click
// opening the system menu at the pointer. Spoken over QtDBus here rather than through
// QSystemTrayIcon, which decides once per process whether a D-Bus tray exists and offers one
// picture that the host scales.
class NotifierClock : public QObject {
public:
    NotifierClock(DesktopPresentation& desk, HWND window, int serial);
    ~NotifierClock() override;
    // Registers the item with the watcher now on the bus (again, for one that came back).
    void Register();
    // The face painted anew at every size, and the tooltip; told to the host where they changed.
    void RefreshFace();
    void RefreshTip();
    const NotifierPixmaps& Pixmaps() const { return pixmaps_; }
    const QString& Tip() const { return tip_; }
    const QString& Title() const { return title_; }
    const QString& ServiceName() const { return service_; }
    // Activate or ContextMenu: the menu at the pointer, as a click on the X11 tray's icon opens it.
    void Clicked() { clicks_.Clicked(QCursor::pos()); }
private:
    HWND window_;
    ClockClicks clicks_;
    QString service_;
    QString title_;
    QString tip_;
    NotifierPixmaps pixmaps_;
    QObject* adaptor_;   // a child of this object
};

// Asks the watcher on the session bus, and waits for the answer: whether a host shows items.
// False without a bus or a watcher.
bool NotifierHostRegisteredNow();

// Follows the StatusNotifierWatcher on the session bus and whether a host is registered with
// it, and tells the presentation; events only, no polling.
class NotifierWatch : public QObject {
public:
    explicit NotifierWatch(DesktopPresentation& desk);
private:
    void look();
    DesktopPresentation& desk_;
    QDBusServiceWatcher services_;
    int asked_ = 0;   // the newest look: an older answer is stale
};

// ---- framewindow.cpp: a window shown open (the help window) ---------------------------------

// A top-level window with its caption, its framebuffer as the client area and, with WS_VSCROLL,
// a vertical scroll bar whose range and position only the program sets.
class FrameWindow : public QWidget {
public:
    FrameWindow(DesktopPresentation& desk, HWND window);
    HWND Window() const { return window_; }
    QScrollBar* VerticalBar() const { return bar_; }
    QPoint ClientOrigin() const { return mapToGlobal(QPoint(0, 0)); }
    void Refresh();            // text, pixels
    void RefreshScrollBar();   // the core's range and position
protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;
    bool focusNextPrevChild(bool) override { return false; }   // Tab is a key of the program
    bool event(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
private:
    void scrollByWheel(const QWheelEvent* wheel);
    void barAction(int action);
    void barReleased();
    void fitFrame();          // outer rectangle as the program gave it, frame included
    void layOut();            // the scroll bar and the client size reported by WM_SIZE
    DesktopPresentation& desk_;
    HWND window_;
    QRect outer_;
    QScrollBar* bar_ = nullptr;
    QMargins frame_;
    QSize clientSent_;
};

// ---- dialogwindow.cpp: a dialog built from its template --------------------------------------

// A radio button that never checks itself: its mark is whatever the core says.
class PlainRadioButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;
protected:
    void nextCheckState() override {}
};

class DialogWindow : public QWidget {
public:
    // The dialog frame's width around the client area, in pixels.
    static constexpr int FRAME = 4;
    DialogWindow(DesktopPresentation& desk, HWND dialog, QWidget* ownerWidget);
    HWND Dialog() const { return dialog_; }
    // In template (tab) order; NULL past the end.
    QWidget* Control(int index) const;
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    QWidget* Client() const { return client_; }
    QPoint ClientOrigin() const;
    void Place(const QPoint& ownerClientOrigin, bool centred);
    void Sync(int id);        // one control's text or mark from the core
    void SyncAll();
    void FocusFirstTabStop();
    // The list of completions under an edit control, a popup of its own; NULL until one
    // first showed. It never takes the focus, which stays in the field typed into.
    QListWidget* CompletionList() const { return completionList_; }
protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
private:
    struct Mirrored {
        platform::ControlInfo info;
        QWidget* widget = nullptr;
    };
    QWidget* build(const platform::ControlInfo& control, const DialogUnits& units);
    void typed(int id, QLineEdit* edit);
    void showCompletions(const platform::ControlInfo& info, QLineEdit* edit);
    DesktopPresentation& desk_;
    HWND dialog_;
    QWidget* client_ = nullptr;
    std::vector<Mirrored> controls_;
    QPoint templatePosition_;
    QListWidget* completionList_ = nullptr;
    int completionField_ = -1;   // the edit control whose list shows; -1: none
};

// ---- messagebox.cpp: a message box ----------------------------------------------------------

class MessageBoxWindow : public QWidget {
public:
    MessageBoxWindow(const platform::MessageBoxInfo& box, QWidget* ownerWidget);
    int Serial() const { return serial_; }
    // The buttons, left to right, with the answers they give.
    const std::vector<std::pair<QPushButton*, int>>& Buttons() const { return buttons_; }
protected:
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;
private:
    void answer(int value);
    int serial_;
    int escapeAnswer_ = 0;   // 0: Escape does nothing (Yes/No)
    std::vector<std::pair<QPushButton*, int>> buttons_;
};

// ---- sessionend.cpp: the end of the desktop session and the termination signals -------------

// SIGTERM, SIGINT and SIGHUP reach the event loop through a self-pipe (the handler only
// writes one byte), and the session manager's commit request joins them: each one, however
// many come together, is one end-of-session request to the core (platform::EndSession).
class SessionEndWatch : public QObject {
public:
    SessionEndWatch();
    ~SessionEndWatch() override;
    void Request();
private:
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The connection to the X server breaking (the server ended, crashed or was killed) ends the
// desktop session at once: Qt would exit with status 1 as soon as it noticed, so the
// presentation acts first, on the main thread, from the first warning Qt gives about it or
// from its next wait for input, whichever comes first (see DesktopPresentation::DisplayLost).
void WatchDisplayLoss(DesktopPresentation* desk);

// ---- traywatch.cpp: the system tray coming and going ---------------------------------------

// Looks at the tray again after every event that may mean a tray came or went, and tells the
// presentation what it found. Events only: no timer runs while nothing happens.
class TrayWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TrayWatch(DesktopPresentation& desk);
    ~TrayWatch() override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
private:
    void look();
    DesktopPresentation& desk_;
    QTimer settle_;
    std::uint32_t manager_ = 0;   // the tray's window whose destruction is watched
};

// The X11 system tray's selection for this screen, asked after without waiting for the
// answer: the request's number, 0 without an X server.
unsigned int AskTraySelection();
// The answer to AskTraySelection: the window of the tray that holds the selection (the tray's
// manager), or 0 for none. No look at the session bus.
std::uint32_t TraySelectionOwner(unsigned int asked);
inline std::uint32_t XEmbedTrayManager() { return TraySelectionOwner(AskTraySelection()); }
inline bool XEmbedTrayHeld() { return XEmbedTrayManager() != 0; }

// ---- settingswatch.cpp: the settings file on disk -------------------------------------------

// Watches the folder of the settings file (or, while it does not exist, the nearest folder
// above it) and tells the core once per change of the file's contents, whether the file is
// written in place, replaced or deleted. One watch at a time: the folder's events arrive as a
// signal of the process, which reaches the newest watch.
class SettingsWatch : public QObject {
public:
    explicit SettingsWatch(const std::string& path);
    ~SettingsWatch() override;
    SettingsWatch(const SettingsWatch&) = delete;
    SettingsWatch& operator=(const SettingsWatch&) = delete;
private:
    void look();
    void rewatch();
    QString path_;
    QString fingerprint_;
    QString folder_;       // the folder watched
    int folderFile_ = -1;  // open on folder_ while it is watched
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer settle_;
};
QString FileFingerprint(const QString& path);

// ---- inputwatch.cpp: the person at the computer ------------------------------------------------

// The desktop's last input from the X server's SYNC counter IDLETIME, and the session's lock
// from logind (LockedHint of the session on the system bus) or from org.freedesktop.ScreenSaver
// (GetActive on the session bus). Nothing is polled: two alarms on the counter (at the idle
// time watched, and at the first input after it) and the buses' signals tell every change,
// and the counter itself is read once, as the alarms are set. An input less than the idle
// time watched ago is told as now. Where the X server has no SYNC, or the display is not X,
// or no idle time is watched, no input times are told; where neither bus answers, no lock.
class InputWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    InputWatch();
    ~InputWatch() override;
    InputWatch(const InputWatch&) = delete;
    InputWatch& operator=(const InputWatch&) = delete;
    platform::Presentation::InputState State();
    // Alarms for this idle time (0: none); watch false drops them and stops telling.
    void Watch(bool watch, std::int64_t idleMilliseconds);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
private slots:
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void screenSaverActiveChanged(bool active);
private:
    void findIdleCounter();
    void setAlarms();
    void dropAlarms();
    void findLoginSession();
    void watchLoginSession(const QString& path);
    void readLockedHint();
    void findScreenSaver();
    void lockChanged();
    void* connection_ = nullptr;    // the xcb connection, when the display is X
    std::uint32_t idleCounter_ = 0;  // XCB_NONE: no IDLETIME
    std::uint8_t alarmEvent_ = 0;    // the event code of an alarm's notice
    std::uint32_t alarms_[2] = {0, 0};
    // Idle for the time watched since the monotonic moment idleInput_, as the alarms tell.
    bool idle_ = false;
    std::int64_t idleInput_ = 0;
    bool watching_ = false;
    std::int64_t idleWatched_ = 0;
    QString sessionPath_;
    bool sessionLockKnown_ = false;
    bool sessionLocked_ = false;
    bool saverKnown_ = false;
    bool saverActive_ = false;
};

// ---- presentation.cpp: the presentation itself ----------------------------------------------

// Where a shown top-level window lies on the screen as the X server has it: the window
// manager's frame with its title bar and its X border (which twm draws, and Qt's frame
// geometry leaves out), or the window itself where none frames it. Null without an X server
// or a native window.
QRect OuterFrameOf(WId window);

class DesktopPresentation : public platform::Presentation {
public:
    // Needs the QApplication. Offers the tray when the desktop has one, else the fallback
    // window.
    DesktopPresentation();
    ~DesktopPresentation() override;
    DesktopPresentation(const DesktopPresentation&) = delete;
    DesktopPresentation& operator=(const DesktopPresentation&) = delete;

    // RunClockOnDesktop turns these on; tests may leave them off.
    void WatchTray();
    void WatchSessionEnd();
    void WatchSettingsFile();
    // The person at the computer, told once the first window is up (GetLastInputInfo).
    void WatchPerson();
    // Work that waits until the first window has gone to the X server (the first wait for
    // input): at once when that has happened.
    void AfterFirstMap(std::function<void()> work);
    SessionEndWatch* SessionEnd() const { return sessionEnd_.get(); }
    // The connection to the X server is broken (never on another platform).
    bool DisplayBroken() const;
    // The display is gone: the core is left with no presentation (nothing is drawn or shown
    // any more), the program saves its session at once (platform::EndSessionAtOnce), and the
    // process exits with status 0. Only on the main thread.
    [[noreturn]] void DisplayLost();

    // ---- platform::Presentation ----
    std::int64_t NowMilliseconds() override;
    std::int64_t MonotonicMilliseconds() override;
    void WaitForInput(std::int64_t dueMilliseconds) override;
    int ScreenWidth() override;
    int ScreenHeight() override;
    int IconSize() override;
    TEXTMETRIC FontMetrics() override;
    void DrawText(HWND window, platform::Framebuffer& pixels, int x, int y, const std::string& text,
                  COLORREF color, const RECT& clip) override;
    void WindowCreated(HWND window) override;
    void WindowChanged(HWND window) override;
    void IconTextsChanged(HWND window) override;
    void WindowDestroyed(HWND window) override;
    void WindowPainted(HWND window, const RECT& changed) override;
    void ScrollBarChanged(HWND window) override;
    void MenuChanged(HMENU menu) override;
    void MessageBoxOpened(const platform::MessageBoxInfo& box) override;
    void MessageBoxClosed(int serial, int answer) override;
    void DialogOpened(HWND dialog) override;
    void DialogClosed(HWND dialog) override;
    void ControlChanged(HWND dialog, int id) override;
    void CursorChanged(HCURSOR cursor, int showCount) override;
    void MoveRequested(HWND window) override;
    InputState LastInput() override;
    void WatchInput(bool watch, std::int64_t idleMilliseconds) override;
    void WatchChannel(int descriptor) override;

    // ---- what the views share ----
    // Loaded at the first use.
    const QFont& SystemFont();
    bool FontLoaded() const { return fontLoaded_; }
    // A tray appeared or went away (the panel exited or restarted): the clock moves between
    // the StatusNotifierItem host, the X11 tray and the fallback window, in that order of
    // choice, and is in one of them only; nothing of the session changes.
    void SetTrayAvailable(bool available);            // the X11 system tray
    // Another X11 tray took the selection from the one the icon was docked in: it docks there.
    void TrayManagerChanged();
    void SetNotifierHostAvailable(bool available);    // a StatusNotifierItem host
    // The watcher on the bus changed hands: the items register with the new one.
    void NotifierWatcherChanged();
    // Opens the window's system menu at the point, unless the window is disabled (a dialog or
    // message box of it is open: that one is raised instead).
    void OpenSystemMenu(HWND window, const QPoint& globalPosition);
    // The desktop gave the keyboard to the window's view. A window that a dialog or message
    // box of it disables hands it on to that one: a window manager that picks the next window
    // to focus as a box closes may pick the clock over the dialog still open.
    void WindowActivated(HWND window);
    // The client area's top-left corner on the screen of a shown window; false for none.
    bool ClientOriginOf(HWND window, QPoint* origin) const;
    QWidget* WidgetOf(HWND window) const;   // the fallback window, a frame window or a dialog

    // ---- for tests: the views as they stand ----
    MiniWindow* MiniWindowOf(HWND window) const;
    TrayClock* TrayClockOf(HWND window) const;
    NotifierClock* NotifierClockOf(HWND window) const;
    FrameWindow* FrameWindowOf(HWND window) const;
    DialogWindow* DialogWindowOf(HWND dialog) const;
    MessageBoxWindow* OpenMessageBox() const;   // the innermost
    QMenu* SystemMenu() const { return menu_; }
    HWND SystemMenuWindow() const { return menuWindow_; }

private:
    void showWindow(HWND window);
    void settle();
    void retire(QWidget* widget);
    void fillMenu();
    void raiseBlocking();
    bool trayHeld();   // the X11 tray as last looked for

    xcb_connection_t* connection_ = nullptr;
    QFont font_;
    TEXTMETRIC metrics_{};
    bool fontLoaded_ = false;
    bool xembedTray_ = false;
    unsigned int trayAsked_ = 0;   // the first look for the X11 tray, until its answer is taken
    bool notifierHost_ = false;
    int notifierSerial_ = 0;   // numbers the items' service names
    bool settled_ = false;
    std::vector<std::function<void()>> afterFirstMap_;
    QTimer wake_;   // when the main context can't be waited on by hand
    std::unique_ptr<MainContextWait> mainLoop_;
    std::map<HWND, QPointer<MiniWindow>> minis_;
    std::map<HWND, std::unique_ptr<TrayClock>> trays_;
    std::map<HWND, std::unique_ptr<NotifierClock>> notifiers_;
    std::map<HWND, QPointer<FrameWindow>> frames_;
    std::map<HWND, QPointer<DialogWindow>> dialogs_;
    std::map<int, QPointer<MessageBoxWindow>> boxes_;
    QPointer<QMenu> menu_;
    HWND menuWindow_ = nullptr;
    bool waitCursor_ = false;
    std::unique_ptr<SessionEndWatch> sessionEnd_;
    std::unique_ptr<TrayWatch> trayWatch_;
    std::unique_ptr<NotifierWatch> notifierWatch_;
    std::unique_ptr<SettingsWatch> settingsWatch_;
    std::unique_ptr<QSocketNotifier> channelWatch_;
    std::unique_ptr<InputWatch> inputWatch_;
    // What the program asked for before the watch was made.
    bool inputWanted_ = false;
    std::int64_t idleWanted_ = 0;
};

// ---- application.cpp: the clock run on the desktop -----------------------------------------

// Runs WinMain with the command line on the desktop's display, under a Qt application named
// after the program and its version; argv is the program's own, which a display that answers
// only at a second try starts again. The resources must be installed first. Leaves the
// process with WinMain's exit code once the program ends (Qt's teardown is never waited for),
// and with 1, having said why on standard error, when no display can be reached.
int RunClockOnDesktop(char** argv, const char* version, const char* commandLine);

}  // namespace desktop
