// sessionend.cpp — the end of the desktop session and the termination signals, both reaching
// the core as the end of the session.
#include "platform/qt/desktop.h"

#include <QtCore/QtGlobal>
#include <QtGui/QGuiApplication>
#include <QtGui/QSessionManager>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace desktop {

namespace {

constexpr int WATCHED_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach nothing but a variable of its own: the pipe's writing end.
volatile int SignalPipeWrite = -1;
struct sigaction PreviousActions[3];

void OnSignal(int number) {
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(number);
    if (SignalPipeWrite >= 0) (void)!write(SignalPipeWrite, &byte, 1);
    errno = saved;
}

// The presentation whose display is watched, and the thread the program runs on.
DesktopPresentation* WatchedDesk = nullptr;
pthread_t ProgramThread;
QtMessageHandler PreviousMessageHandler = nullptr;

// Qt warns that the connection broke ("The X11 connection broke ...") and exits with status 1
// right after, from inside its event processing: the only moment left to save the session.
// Any warning of the program's thread counts once the connection has an error, so no wording
// of Qt's is relied on.
void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (PreviousMessageHandler) PreviousMessageHandler(type, context, text);
    if (WatchedDesk && pthread_equal(pthread_self(), ProgramThread) && WatchedDesk->DisplayBroken())
        WatchedDesk->DisplayLost();
}

}  // namespace

void WatchDisplayLoss(DesktopPresentation* desk) {
    if (desk && !WatchedDesk) {
        ProgramThread = pthread_self();
        PreviousMessageHandler = qInstallMessageHandler(OnQtMessage);
    } else if (!desk && WatchedDesk) {
        qInstallMessageHandler(PreviousMessageHandler);
        PreviousMessageHandler = nullptr;
    }
    WatchedDesk = desk;
}

SessionEndWatch::SessionEndWatch() {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) == 0) {
        SignalPipeWrite = pipe_[1];
        notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
            unsigned char bytes[16];
            ssize_t count;
            while ((count = read(pipe_[0], bytes, sizeof bytes)) > 0)
                for (ssize_t i = 0; i < count; ++i) Request();
        });
        struct sigaction action{};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int i = 0; i < 3; ++i) sigaction(WATCHED_SIGNALS[i], &action, &PreviousActions[i]);
        // main() may have held them back until now; one that came meanwhile arrives here.
        sigset_t watched;
        sigemptyset(&watched);
        for (int number : WATCHED_SIGNALS) sigaddset(&watched, number);
        pthread_sigmask(SIG_UNBLOCK, &watched, nullptr);
    }
#if QT_CONFIG(sessionmanager)
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { Request(); });
#endif
}

SessionEndWatch::~SessionEndWatch() {
    if (pipe_[0] < 0) return;
    for (int i = 0; i < 3; ++i) sigaction(WATCHED_SIGNALS[i], &PreviousActions[i], nullptr);
    SignalPipeWrite = -1;
    notifier_.reset();
    close(pipe_[0]);
    close(pipe_[1]);
}

// Every request is one more end of the session: the program logs its session on the first,
// and a later one closes whatever holds that up. None ends the process by itself, so signals
// that come together (as session managers send them) never lose the session.
void SessionEndWatch::Request() { platform::EndSession(); }

}  // namespace desktop
