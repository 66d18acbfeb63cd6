// application.cpp — the clock on the desktop: the display tried, Qt started, WinMain run.
#include "platform/qt/desktop.h"

#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <thread>

#include <pthread.h>

namespace desktop {

namespace {

// Qt aborts when it cannot reach the display, with advice about reinstalling. The display is
// tried first, so a person reads what is wrong and nothing has been read or written yet.
// The trial connection stays open until Qt has its own: a server whose only client leaves
// resets itself (Xvfb does), and Qt would meet it resetting.
class DisplayTrial {
public:
    DisplayTrial() = default;
    DisplayTrial(const DisplayTrial&) = delete;
    DisplayTrial& operator=(const DisplayTrial&) = delete;
    ~DisplayTrial() { End(); }
    bool Reached() {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (platform != nullptr && std::strncmp(platform, "xcb", 3) != 0) return true;   // Qt's own
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0') {
            std::fputs("hourvex: cannot open the display (DISPLAY is not set)\n", stderr);
            return false;
        }
        // A server whose last client just left refuses for the moment it takes to reset.
        for (int attempt = 0; attempt < CONNECT_ATTEMPTS; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(CONNECT_PAUSE_MS));
            End();
            connection_ = xcb_connect(display, nullptr);
            if (xcb_connection_has_error(connection_) == 0) return true;
        }
        std::fprintf(stderr, "hourvex: cannot open the display %s\n", display);
        return false;
    }
    void End() {
        if (connection_ != nullptr) xcb_disconnect(connection_);
        connection_ = nullptr;
    }
private:
    static constexpr int CONNECT_ATTEMPTS = 10;
    static constexpr int CONNECT_PAUSE_MS = 50;
    xcb_connection_t* connection_ = nullptr;
};

}  // namespace

int RunClockOnDesktop(const char* programPath, const char* version, const char* commandLine) {
    // X11, through XWayland on a Wayland desktop: the fallback window needs its own place and
    // its stay-on-top, which Wayland does not give a client.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    DisplayTrial display;
    if (!display.Reached()) return 1;
    // Over shared memory, Qt waits for a round trip to the X server before it paints again, so
    // the clock's one repaint a minute would wake both of its threads several times. Our
    // windows are small: their pixels go over the socket, and a repaint is one wake-up.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");

    // The end of the session is watched from the first map on (below); a signal that comes
    // before waits until then rather than ending the process. Qt's threads, started from
    // here on, keep the signals blocked, so they reach the main thread.
    sigset_t ending;
    sigemptyset(&ending);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, number);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    // Every argument is part of the log file's name, so Qt sees none of them.
    int qtArgc = 1;
    char* qtArgv[] = {const_cast<char*>(programPath), nullptr};
    QApplication application(qtArgc, qtArgv);
    display.End();
    QApplication::setApplicationName(QStringLiteral("hourvex"));
    QApplication::setApplicationVersion(QString::fromLatin1(version));
    QApplication::setDesktopFileName(QStringLiteral("org.hourvex.hourvex"));
    // Closing a dialog or the help window never ends the program; the clock window does.
    QApplication::setQuitOnLastWindowClosed(false);

    DesktopPresentation presentation;
    // None of the watches is needed to show the clock: they come once it is on the screen.
    presentation.AfterFirstMap([&presentation] {
        presentation.WatchTray();
        presentation.WatchSessionEnd();
        presentation.WatchSettingsFile();
        presentation.WatchPerson();
    });
    platform::UsePresentation(&presentation);
    const int code = platform::RunWinMain(commandLine);
    // Every file the program writes is written, synced and closed within the call that
    // writes it, and the clock window is gone: nothing is left to save. Qt's teardown (the
    // watches, the X connection, the plugins and the libraries) would only keep the person
    // waiting for the exit, so the process leaves at once; the X server removes any window
    // still shown as the connection closes.
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace desktop
