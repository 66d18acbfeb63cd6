// sessionlock.cpp — one running program per file: a lock held for the whole run, so a second
// program on the same log learns that the first one's incremental log file is no leftover.
#include "platform/core.h"
#include "platform/win.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct HeldLock {
    int descriptor;
    std::string path;
};

// The locks this process holds. The kernel lets them go when the process ends; a test's next
// "process" in the same test process must start without them.
struct SessionLocks {
    std::vector<HeldLock> held;
};

SessionLocks sessionLocks;

std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/hourvex";
    const char* temporary = std::getenv("TMPDIR");
    std::string base = temporary && temporary[0] == '/' ? temporary : "/tmp";
    return base + "/hourvex-" + std::to_string(::getuid());
}

// The runtime folder, or -1. In a temporary folder that everyone shares, anyone could have put
// a link or a folder of their own under the expected name first: only the user's own folder,
// writable by nobody else, is used.
int OpenRuntimeFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct ::stat status {};
    if (::fstat(fd, &status) != 0 || status.st_uid != ::getuid() || (status.st_mode & 022) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The lock's file name: the folder's identity, so that every spelling of the folder (relative,
// absolute, through a link) gives the same name, and the file's own name within it. Empty
// when the folder does not exist or the name would be too long for one.
std::string LockName(const std::string& name) {
    std::string folder = platform::core::FolderOf(name);
    std::string last = platform::core::LastComponentOf(name);
    struct ::stat status {};
    if (last.empty() || ::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return "";
    std::string lock = std::to_string(status.st_dev) + "-" + std::to_string(status.st_ino) + "-" + last;
    return lock.size() > NAME_MAX ? "" : lock;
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
    for (const HeldLock& lock : sessionLocks.held) {
        // Removed while still held, so nobody can win the old file after this (see TryLock),
        // and a test run leaves nothing behind.
        ::unlink(lock.path.c_str());
        ::close(lock.descriptor);
    }
    sessionLocks.held.clear();
}

}  // namespace platform::core

int LockFileForSession(LPCSTR name) {
    if (!name || !*name) return -1;
    const std::string lockName = LockName(name);
    if (lockName.empty()) return -1;
    const std::string folderName = RuntimeFolder();
    const int folder = OpenRuntimeFolder(folderName);
    if (folder < 0) return -1;
    int result = -1;
    for (int tries = 0; tries < 8; ++tries) {
        int descriptor = -1;
        const Attempt attempt = TryLock(folder, lockName, &descriptor);
        if (attempt == Attempt::Again) continue;
        if (attempt == Attempt::Taken) {
            sessionLocks.held.push_back(HeldLock{descriptor, folderName + "/" + lockName});
            result = 1;
        } else {
            result = attempt == Attempt::Held ? 0 : -1;
        }
        break;
    }
    ::close(folder);
    return result;
}
