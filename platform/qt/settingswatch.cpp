// settingswatch.cpp — the settings file on disk watched, so a change to it (also by replace)
// reaches the core.
#include "platform/qt/desktop.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <sys/stat.h>

namespace desktop {

namespace {

// Writes come in bursts (a Save writes several keys, each a replace of the whole file).
constexpr int SETTLE_MS = 150;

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
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
    rewatch();
}

// A replace removes the watched file: the new one is watched again, and so is the folder (or,
// while it does not exist yet, the nearest folder above it).
void SettingsWatch::rewatch() {
    QFileInfo file(path_);
    if (file.exists() && !watcher_.files().contains(path_)) watcher_.addPath(path_);
    QDir folder = file.absoluteDir();
    while (!folder.exists() && !folder.isRoot()) folder = QDir(QFileInfo(folder.absolutePath()).absolutePath());
    QString folderPath = folder.absolutePath();
    QStringList stale = watcher_.directories();
    stale.removeAll(folderPath);
    if (!stale.isEmpty()) watcher_.removePaths(stale);
    if (!watcher_.directories().contains(folderPath)) watcher_.addPath(folderPath);
}

void SettingsWatch::look() {
    rewatch();
    QString now = FileFingerprint(path_);
    if (now == fingerprint_) return;
    fingerprint_ = now;
    platform::SettingsChanged();
}

}  // namespace desktop
