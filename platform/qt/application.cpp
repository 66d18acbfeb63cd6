// application.cpp — the clock on the desktop: the display tried, Qt started, WinMain run.
#include "platform/qt/desktop.h"

#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

namespace {

// Qt aborts when it cannot reach the display, with advice about reinstalling. Rather than try
// the display first (a connection and a round trip to the server before Qt makes its own), the
// program holds back Qt's messages while Qt starts, so that a display Qt cannot reach is told
// in a line of ours, before anything has been read or written. A server that refuses for a
// moment (one resetting after its last client left) is tried again for half a second; once it
// answers, the program starts anew on it, keeping that connection open until Qt has its own, so
// that the server has a client all along and does not reset again under Qt.
class QtStartWatch {
public:
    QtStartWatch(char** argv, const char* display) {
        argv_ = argv;
        display_ = display;
        previous_ = qInstallMessageHandler(&QtStartWatch::Message);
    }
    QtStartWatch(const QtStartWatch&) = delete;
    QtStartWatch& operator=(const QtStartWatch&) = delete;
    // Qt has started: what it said goes out now, as it would have, and a connection held for
    // it across the new start is let go.
    ~QtStartWatch() {
        qInstallMessageHandler(previous_);
        Replay();
        if (const char* held = std::getenv(HELD_VARIABLE)) {
            const int fd = std::atoi(held);
            struct stat status {};
            if (fd > STDERR_FILENO && ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode)) ::close(fd);
            ::unsetenv(HELD_VARIABLE);
        }
    }

private:
    struct Held {
        QtMsgType type;
        std::string file, function, category;
        int line;
        QString text;
    };
    static constexpr const char* HELD_VARIABLE = "HOURVEX_HELD_DISPLAY";
    static constexpr int CONNECT_ATTEMPTS = 10;   // Qt's own the first
    static constexpr int CONNECT_PAUSE_MS = 50;

    static void Message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg) Failed(context, text);
        std::lock_guard<std::mutex> lock(mutex_);
        held_.push_back(Held{type, context.file ? context.file : "", context.function ? context.function : "",
                             context.category ? context.category : "", context.line, text});
    }
    static void Replay() {
        std::vector<Held> held;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held.swap(held_);
        }
        for (const Held& message : held) {
            QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                       message.category.c_str());
            previous_(message.type, context, message.text);
        }
    }
    // Qt gives up as it starts. A display that stays out of reach is told, and the program
    // leaves; one that answers now starts the program again, once. Any other failure is Qt's
    // to tell.
    [[noreturn]] static void Failed(const QMessageLogContext& context, const QString& text) {
        xcb_connection_t* connection = nullptr;
        for (int attempt = 1; attempt < CONNECT_ATTEMPTS && connection == nullptr; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(CONNECT_PAUSE_MS));
            connection = xcb_connect(display_, nullptr);
            if (xcb_connection_has_error(connection) != 0) {
                xcb_disconnect(connection);
                connection = nullptr;
            }
        }
        if (connection == nullptr) {
            std::fprintf(stderr, "hourvex: cannot open the display %s\n", display_);
            std::fflush(nullptr);
            std::_Exit(1);
        }
        if (std::getenv(HELD_VARIABLE) == nullptr) {
            const int fd = xcb_get_file_descriptor(connection);
            ::fcntl(fd, F_SETFD, 0);
            ::setenv(HELD_VARIABLE, std::to_string(fd).c_str(), 1);
            std::fflush(nullptr);
            ::execv("/proc/self/exe", argv_);
        }
        qInstallMessageHandler(previous_);
        Replay();
        previous_(QtFatalMsg, context, text);
        std::abort();
    }

    static inline char** argv_ = nullptr;
    static inline const char* display_ = nullptr;
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::mutex mutex_;
    static inline std::vector<Held> held_;
};

}  // namespace

int RunClockOnDesktop(char** argv, const char* version, const char* commandLine) {
    // X11, through XWayland on a Wayland desktop: the fallback window needs its own place and
    // its stay-on-top, which Wayland does not give a client.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const bool x11 = std::strncmp(platform, "xcb", 3) == 0;   // any other is Qt's own to tell
    const char* display = std::getenv("DISPLAY");
    if (x11 && (display == nullptr || display[0] == '\0')) {
        std::fputs("hourvex: cannot open the display (DISPLAY is not set)\n", stderr);
        return 1;
    }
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
    // A write to a socket whose other end has gone (a display closing a connection as it
    // resets, before the first request reaches it; a session bus going away) would end the
    // process at once, without a word and with the running session unsaved. Ignored, the
    // write fails, and whoever made it tells the failure. Started programs get the default
    // back as they start.
    std::signal(SIGPIPE, SIG_IGN);

    // Every argument is part of the log file's name, so Qt sees none of them.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    std::optional<QtStartWatch> watch;
    if (x11) watch.emplace(argv, display);
    QApplication application(qtArgc, qtArgv);
    watch.reset();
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
