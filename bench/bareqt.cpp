// bareqt.cpp — the floor: a Qt 6 Widgets program that shows what Hourvex shows at its smallest
// and does nothing else: a 64 x 64 frameless window, or with --tray a tray icon. With --text
// the window also shows a line of text below the square and is sized to it, as Hourvex's
// fallback window is, so the table can tell what Qt's font system alone costs. With --tick
// (or --tray --tick) it changes once a minute as a clock must: the window repaints one digit's
// rectangle, the tray icon gets a new picture, so the table can tell what Qt's own paint of
// a minute costs.
#include <QtGui/QFontMetrics>
#include <QtCore/QTimer>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSystemTrayIcon>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstring>

namespace {

constexpr int FACE = 64;
constexpr int MINUTE_MS = 60000;
// About the size of one of the face's digits.
const QRect DIGIT(30, 24, 8, 14);

// The square, black, and in --tick a digit's rectangle in a colour that changes each minute.
class TickWindow : public QWidget {
public:
    TickWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setFixedSize(FACE, FACE);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void Tick() {
        ++minutes_;
        repaint(DIGIT);
    }
protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::black);
        painter.fillRect(DIGIT & event->rect(), minutes_ % 2 ? Qt::white : Qt::gray);
    }
private:
    int minutes_ = 0;
};

class TextWindow : public QWidget {
public:
    TextWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        QFontMetrics metrics(font());
        setFixedSize(std::max(FACE, metrics.horizontalAdvance(text_) + 6), FACE + metrics.height() + 6);
    }
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect((width() - FACE) / 2, 0, FACE, FACE), Qt::black);
        painter.drawText(QRect(0, FACE + 3, width(), height() - FACE - 3), Qt::AlignHCenter, text_);
    }
private:
    QString text_ = QStringLiteral("Hourvex");
};

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc >= 2 ? argv[1] : "";
    const bool ticking = std::strcmp(argv[argc - 1], "--tick") == 0;
    // As Hourvex starts: X11, and no argument reaches Qt.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    // A clock paints as Hourvex does, over the X socket: shared memory would wake the program
    // again for the server's notice that each image was taken.
    if (ticking) qputenv("QT_XCB_NO_MITSHM", "1");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);

    if (std::strcmp(mode, "--tray") == 0) {
        QPixmap face(32, 32);
        face.fill(Qt::black);
        QSystemTrayIcon icon{QIcon(face)};
        icon.show();
        QTimer minute;
        int minutes = 0;
        QObject::connect(&minute, &QTimer::timeout, [&] {
            face.fill(++minutes % 2 ? Qt::white : Qt::black);
            icon.setIcon(QIcon(face));
        });
        if (ticking) minute.start(MINUTE_MS);
        return QApplication::exec();
    }
    if (std::strcmp(mode, "--text") == 0) {
        TextWindow window;
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.show();
        return QApplication::exec();
    }
    if (ticking) {
        TickWindow window;
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.show();
        QTimer minute;
        QObject::connect(&minute, &QTimer::timeout, [&] { window.Tick(); });
        minute.start(MINUTE_MS);
        return QApplication::exec();
    }
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setFixedSize(FACE, FACE);
    window.show();
    return QApplication::exec();
}
