// settingswatch.cpp — the settings file on disk watched, so a change to it (also by replace)
// reaches the core.
#include "platform/qt/desktop.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

namespace {

// Writes come in bursts (a Save writes several keys, each a replace of the whole file).
constexpr int SETTLE_MS = 150;

// The folder is watched through dnotify rather than inotify. Closing an inotify instance
// waits for the kernel to retire its watches, several milliseconds on a busy machine, and the
// exit closes it, so every exit would pay that wait; a dnotify watch ends at no cost. Its
// events come as a real-time signal, whose handler only writes a byte to a pipe.
int NotifySignal() { return SIGRTMIN + 3; }
constexpr unsigned long WATCHED_EVENTS = DN_MODIFY | DN_CREATE | DN_DELETE | DN_RENAME | DN_ATTRIB | DN_MULTISHOT;

volatile int NotifyPipeWrite = -1;

void OnNotify(int) {
    int saved = errno;
    unsigned char byte = 0;
    if (NotifyPipeWrite >= 0) (void)!write(NotifyPipeWrite, &byte, 1);
    errno = saved;
}

}  // namespace

QString FileFingerprint(const QString& path) {
    struct stat info{};
    if (stat(QFile::encodeName(path).constData(), &info) != 0) return QString();
    return QStringLiteral("%1:%2:%3.%4")
        .arg(info.st_ino)
        .arg(info.st_size)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec);
}

SettingsWatch::SettingsWatch(const std::string& path)
    : path_(QFileInfo(QString::fromStdString(path)).absoluteFilePath()), fingerprint_(FileFingerprint(path_)) {
    settle_.setSingleShot(true);
    settle_.setInterval(SETTLE_MS);
    connect(&settle_, &QTimer::timeout, this, [this] { look(); });
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    NotifyPipeWrite = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char bytes[64];
        while (read(pipe_[0], bytes, sizeof bytes) > 0) {}
        settle_.start();
    });
    struct sigaction action{};
    action.sa_handler = OnNotify;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(NotifySignal(), &action, nullptr);
    rewatch();
}

SettingsWatch::~SettingsWatch() {
    if (folderFile_ >= 0) close(folderFile_);
    if (pipe_[0] < 0) return;
    if (NotifyPipeWrite == pipe_[1]) {
        // Ignored, not the default: a signal still queued would end the process.
        signal(NotifySignal(), SIG_IGN);
        NotifyPipeWrite = -1;
    }
    notifier_.reset();
    close(pipe_[0]);
    close(pipe_[1]);
}

// A replace removes the file and a delete its folder, so the folder is watched, not the file:
// the file's own, or while that does not exist the nearest one above it.
void SettingsWatch::rewatch() {
    QDir folder = QFileInfo(path_).absoluteDir();
    while (!folder.exists() && !folder.isRoot()) folder = QDir(QFileInfo(folder.absolutePath()).absolutePath());
    QString wanted = folder.absolutePath();
    if (wanted == folder_ && folderFile_ >= 0) return;
    if (folderFile_ >= 0) close(folderFile_);
    folder_ = wanted;
    folderFile_ = open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFile_ < 0) return;
    if (fcntl(folderFile_, F_SETSIG, NotifySignal()) != 0 || fcntl(folderFile_, F_NOTIFY, WATCHED_EVENTS) != 0) {
        close(folderFile_);
        folderFile_ = -1;
    }
}

void SettingsWatch::look() {
    rewatch();
    QString now = FileFingerprint(path_);
    if (now == fingerprint_) return;
    fingerprint_ = now;
    platform::SettingsChanged();
}

}  // namespace desktop
