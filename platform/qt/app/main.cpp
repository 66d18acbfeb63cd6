// main.cpp — the desktop program: Hourvex on Qt 6 Widgets.
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <pthread.h>

#include <unistd.h>

#include "platform/presentation.h"
#include "platform/qt/desktop.h"
#include "report/report.h"
#include "resources/resources.h"

namespace {

constexpr const char* USAGE =
    "Usage: hourvex [--] [LOGFILE]\n"
    "       hourvex --report [OPTIONS] [LOGFILE]\n"
    "A personal time logger: a small clock face that counts the time of the session.\n"
    "When the session ends it appends one line (date, time, elapsed time, comment) to LOGFILE.\n"
    "\n"
    "  --report   print the hours logged per day, week, month or comment and exit\n"
    "             (hourvex --report --help tells more)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "  --         ends the options: a LOGFILE that begins with - follows it\n"
    "\n"
    "To report a problem, see \"Reporting problems and contributing\" in\n"
    HOURVEX_DOCDIR "/README.md\n";

// What the arguments ask for. Every argument that is no option is part of the log file's
// name, so an option misspelt must be refused, not taken for a file to create.
struct Arguments {
    enum Kind { Run, Help, Version, Refused } kind = Run;
    const char* refused = nullptr;   // the first unknown option
    std::vector<char*> program;      // argv[0] and the words of the log file's name
};

Arguments ReadArguments(int argc, char** argv) {
    Arguments read;
    read.program.push_back(argv[0]);
    bool options = true;
    bool help = false, version = false;
    for (int i = 1; i < argc; ++i) {
        char* argument = argv[i];
        if (options && std::strcmp(argument, "--") == 0) {
            options = false;
        } else if (options && argument[0] == '-') {
            if (std::strcmp(argument, "--help") == 0) {
                help = true;
            } else if (std::strcmp(argument, "--version") == 0) {
                version = true;
            } else if (read.refused == nullptr) {
                read.refused = argument;
            }
        } else {
            read.program.push_back(argument);
        }
    }
    if (read.refused != nullptr)
        read.kind = Arguments::Refused;
    else if (help)
        read.kind = Arguments::Help;
    else if (version)
        read.kind = Arguments::Version;
    read.program.push_back(nullptr);
    return read;
}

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

int main(int argc, char** argv) {
    // The report needs no display, so it is answered before Qt is asked for one: it works
    // over ssh and in scripts.
    if (argc >= 2 && std::strcmp(argv[1], "--report") == 0)
        return RunReport(argc - 2, argv + 2, ReportStreams{stdout, stderr, isatty(STDOUT_FILENO) == 1});
    Arguments arguments = ReadArguments(argc, argv);
    switch (arguments.kind) {
    case Arguments::Refused:
        std::fprintf(stderr, "hourvex: unknown option %s\n%s", arguments.refused, USAGE);
        return 2;
    case Arguments::Help:
        std::fputs(USAGE, stdout);
        return 0;
    case Arguments::Version:
        std::printf("hourvex %s\n%s\nReleased under the MIT licence.\n", VERSION, COPYRIGHT_LINE);
        return 0;
    case Arguments::Run:
        break;
    }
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
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    display.End();
    QApplication::setApplicationName(QStringLiteral("hourvex"));
    QApplication::setApplicationVersion(QString::fromLatin1(VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.hourvex.hourvex"));
    // Closing a dialog or the help window never ends the program; the clock window does.
    QApplication::setQuitOnLastWindowClosed(false);

    desktop::DesktopPresentation presentation;
    // None of the watches is needed to show the clock: they come once it is on the screen.
    presentation.AfterFirstMap([&presentation] {
        presentation.WatchTray();
        presentation.WatchSessionEnd();
        presentation.WatchSettingsFile();
    });
    platform::UsePresentation(&presentation);
    platform::UseResources(ProgramResources);
    int code = platform::RunWinMain(static_cast<int>(arguments.program.size()) - 1, arguments.program.data());
    // Every file the program writes is written, synced and closed within the call that
    // writes it, and the clock window is gone: nothing is left to save. Qt's teardown (the
    // watches, the X connection, the plugins and the libraries) would only keep the person
    // waiting for the exit, so the process leaves at once; the X server removes any window
    // still shown as the connection closes.
    std::fflush(nullptr);
    std::_Exit(code);
}
