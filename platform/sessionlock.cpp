// sessionlock.cpp — one running program per file: a lock held for the whole run, so a second
// program on the same log learns that the first one's incremental log file is no leftover.
#include "platform/core.h"
#include "platform/testing.h"
#include "platform/win.h"

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct HeldLock {
    int descriptor;
    std::string path;   // empty for the lock on the file itself, which has no lock file
};

// The locks this process holds. The kernel lets them go when the process ends; a test's next
// "process" in the same test process must start without them.
struct SessionLocks {
    std::vector<HeldLock> held;
};

SessionLocks sessionLocks;

// Where the user's runtime folders are looked for: the machine's own, or a test's.
struct RuntimeRoots {
    std::string userRuntime = "/run/user";
    std::string temporary = "/tmp";
};

RuntimeRoots runtimeRoots;

// The folder, or -1. In a temporary folder that everyone shares, anyone could have put a link
// or a folder of their own under the expected name first: only the user's own folder, with
// the mode 0700 it was made with and no symbolic link, is used.
int OpenRuntimeFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct ::stat status {};
    if (::fstat(fd, &status) != 0 || status.st_uid != ::getuid() || (status.st_mode & 0777) != 0700) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Where the folder may go, in order. From the uid alone: every process of the user finds the
// same folder however its environment was set up (a terminal without XDG_RUNTIME_DIR, another
// TMPDIR), or two of them could each think the log their own.
std::vector<std::string> RuntimeFolderCandidates() {
    const std::string uid = std::to_string(::getuid());
    std::vector<std::string> folders;
    const std::string userRuntime = runtimeRoots.userRuntime + "/" + uid;
    struct ::stat status {};
    if (::lstat(userRuntime.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid())
        folders.push_back(userRuntime + "/hourvex");
    folders.push_back(runtimeRoots.temporary + "/hourvex-" + uid);
    return folders;
}

// The lock files' names: the folder's identity, so that every spelling of the folder
// (relative, absolute, through a link) gives the same name, with the file's own name within
// it; and, asTheFile and when the file exists, the file's own identity, so that it is the same
// lock under any name or folder that reaches it (a link, a hard link). Empty when the folder
// does not exist or a name would be too long for one.
std::vector<std::string> LockNames(const std::string& name, bool asTheFile) {
    std::string folder = platform::core::FolderOf(name);
    std::string last = platform::core::LastComponentOf(name);
    struct ::stat status {};
    if (last.empty() || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return {};
    std::string lock = std::to_string(status.st_dev) + "-" + std::to_string(status.st_ino) + "-" + last;
    if (lock.size() > NAME_MAX) return {};
    std::vector<std::string> names{lock};
    if (asTheFile && ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        names.push_back("file-" + std::to_string(status.st_dev) + "-" + std::to_string(status.st_ino));
    return names;
}

void LetGo(const HeldLock& lock) {
    // Removed while still held, so nobody can win the old file after this (see TryLock),
    // and no lock file outlives its holder.
    if (!lock.path.empty()) ::unlink(lock.path.c_str());
    ::close(lock.descriptor);
}

// The file's own lock: an open file description lock, which stays with this one descriptor
// for the run, whatever other descriptors of the file open and close, and which needs no
// folder, so it holds where no lock folder can be made. A read lock, on a descriptor opened
// for reading only: one open for writing for the whole run would keep the file system from
// being remounted read-only. Read locks do not exclude each other, so another holder is found
// by asking whether a write lock could be had: a lock of another description stands in its
// way. 1 taken, 0 held by another, -1 none to take (no regular file, a file system without
// such locks).
int LockTheFileItself(const std::string& name, HeldLock* taken) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct ::stat status {};
    struct ::flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;   // from 0, and a length of 0: the whole file however it grows
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EAGAIN || error == EACCES ? 0 : -1;
    }
    struct ::flock other {};
    other.l_type = F_WRLCK;
    other.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &other) == 0 && other.l_type != F_UNLCK) {
        ::close(fd);
        return 0;
    }
    *taken = HeldLock{fd, ""};
    return 1;
}

bool SameFile(const struct ::stat& a, const struct ::stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Attempt { Taken, Held, Failed, Again };

Attempt TryLock(int folder, const std::string& lockName, int* descriptor) {
    int fd = ::openat(folder, lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return Attempt::Failed;
    struct ::stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return Attempt::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Attempt::Held : Attempt::Failed;
    }
    // A holder that lets go removes the file first; a lock won on a file so removed is
    // nobody's, and the one to take is on the file that is there now.
    struct ::stat current {};
    if (::fstatat(folder, lockName.c_str(), &current, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(opened, current)) {
        ::close(fd);
        return Attempt::Again;
    }
    *descriptor = fd;
    return Attempt::Taken;
}

}  // namespace

namespace platform::core {

void ReleaseSessionLocks() {
    for (const HeldLock& lock : sessionLocks.held) LetGo(lock);
    sessionLocks.held.clear();
}

int OpenUserRuntimeFolder(std::string* path) {
    for (const std::string& folder : RuntimeFolderCandidates()) {
        const int fd = OpenRuntimeFolder(folder);
        if (fd < 0) continue;
        if (path) *path = folder;
        return fd;
    }
    return -1;
}

}  // namespace platform::core

namespace {

// Takes one lock file in the folder: 1, 0 (held by another) or -1.
int TakeLock(int folder, const std::string& folderName, const std::string& lockName, HeldLock* taken) {
    for (int tries = 0; tries < 8; ++tries) {
        int descriptor = -1;
        const Attempt attempt = TryLock(folder, lockName, &descriptor);
        if (attempt == Attempt::Again) continue;
        if (attempt != Attempt::Taken) return attempt == Attempt::Held ? 0 : -1;
        *taken = HeldLock{descriptor, folderName + "/" + lockName};
        return 1;
    }
    return -1;
}

}  // namespace

namespace platform {

void UseRuntimeFolderRoots(const std::string& userRuntimeRoot, const std::string& temporaryRoot) {
    runtimeRoots = RuntimeRoots{};
    if (!userRuntimeRoot.empty()) runtimeRoots.userRuntime = userRuntimeRoot;
    if (!temporaryRoot.empty()) runtimeRoots.temporary = temporaryRoot;
}

}  // namespace platform

namespace {

// The name's lock files, into taken: 1, 0 (one is another's) or -1 (none could be made; what
// was taken is kept).
int TakeNameLocks(const std::string& name, bool asTheFile, std::vector<HeldLock>* taken) {
    const std::vector<std::string> lockNames = LockNames(name, asTheFile);
    std::string folderName;
    const int folder = lockNames.empty() ? -1 : platform::core::OpenUserRuntimeFolder(&folderName);
    if (folder < 0) return -1;
    int result = 1;
    for (const std::string& lockName : lockNames) {
        HeldLock lock{};
        result = TakeLock(folder, folderName, lockName, &lock);
        if (result != 1) break;
        taken->push_back(lock);
    }
    ::close(folder);
    return result;
}

}  // namespace

int LockFileForSession(LPCSTR name, BOOL asTheFile) {
    if (!name || !*name) return -1;
    // The lock files first: two programs that start at once meet there, one of them first.
    // They hold by name too, where the file's own lock stays with the file it was taken on
    // and an editor that renames a new file over the name makes a file that nobody holds.
    std::vector<HeldLock> taken;
    int result = TakeNameLocks(name, asTheFile != FALSE, &taken);
    if (result != 0 && asTheFile) {
        HeldLock itself{};
        const int file = LockTheFileItself(name, &itself);
        if (file == 1) taken.push_back(itself);
        if (file == 0) result = 0;
    }
    // Every lock of the file or none: one that another holds means the file is in use. On -1
    // what was taken holds all the same, while the caller is told it cannot be sure.
    if (result == 0) {
        for (const HeldLock& lock : taken) LetGo(lock);
        return 0;
    }
    sessionLocks.held.insert(sessionLocks.held.end(), taken.begin(), taken.end());
    return result;
}
