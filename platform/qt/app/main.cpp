// main.cpp — the desktop program: Hourvex on Qt 6 Widgets.
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/presentation.h"
#include "platform/qt/desktop.h"
#include "report/report.h"
#include "resources/resources.h"

namespace {

constexpr const char* USAGE =
    "Usage: hourvex [LOGFILE]\n"
    "       hourvex --report [OPTIONS] [LOGFILE]\n"
    "A personal time logger: a small clock face that counts the time of the session.\n"
    "When the session ends it appends one line (date, time, elapsed time, comment) to LOGFILE.\n"
    "\n"
    "  --report   print the hours logged per day, week, month or comment and exit\n"
    "             (hourvex --report --help tells more)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "To report a problem, see \"Reporting problems and contributing\" in\n"
    HOURVEX_DOCDIR "/README.md\n";

}  // namespace

int main(int argc, char** argv) {
    // The report needs no display, so it is answered before Qt is asked for one: it works
    // over ssh and in scripts.
    if (argc >= 2 && std::strcmp(argv[1], "--report") == 0)
        return RunReport(argc - 2, argv + 2, ReportStreams{stdout, stderr, isatty(STDOUT_FILENO) == 1});
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("hourvex %s\n%s\nReleased under the MIT licence.\n", HOURVEX_VERSION, COPYRIGHT_LINE);
        return 0;
    }
    // X11, through XWayland on a Wayland desktop: the fallback window needs its own place and
    // its stay-on-top, which Wayland does not give a client.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    // Over shared memory, Qt waits for a round trip to the X server before it paints again, so
    // the clock's one repaint a minute would wake both of its threads several times. Our
    // windows are small: their pixels go over the socket, and a repaint is one wake-up.
    if (qEnvironmentVariableIsEmpty("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");

    // Every argument is part of the log file's name, so Qt sees none of them.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("hourvex"));
    QApplication::setApplicationVersion(QStringLiteral(HOURVEX_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.hourvex.hourvex"));
    // Closing a dialog or the help window never ends the program; the clock window does.
    QApplication::setQuitOnLastWindowClosed(false);

    desktop::DesktopPresentation presentation;
    presentation.WatchSessionEnd();
    presentation.WatchSettingsFile();
    platform::UsePresentation(&presentation);
    platform::UseResources(ProgramResources);
    int code = platform::RunWinMain(argc, argv);
    // Every file the program writes is written, synced and closed within the call that
    // writes it, and the clock window is gone: nothing is left to save. Qt's teardown (the
    // watches, the X connection, the plugins and the libraries) would only keep the person
    // waiting for the exit, so the process leaves at once; the X server removes any window
    // still shown as the connection closes.
    std::fflush(nullptr);
    std::_Exit(code);
}
