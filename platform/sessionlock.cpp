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

// Where the locks may go, in order: the user's runtime folder, then a folder of the user's own
// in the temporary folder.
std::vector<std::string> RuntimeFolders() {
    std::vector<std::string> folders;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') folders.push_back(std::string(runtime) + "/hourvex");
    const char* temporary = std::getenv("TMPDIR");
    std::string base = temporary && temporary[0] == '/' ? temporary : "/tmp";
    folders.push_back(base + "/hourvex-" + std::to_string(::getuid()));
    return folders;
}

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
    ::unlink(lock.path.c_str());
    ::close(lock.descriptor);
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

int LockFileForSession(LPCSTR name, BOOL asTheFile) {
    if (!name || !*name) return -1;
    const std::vector<std::string> lockNames = LockNames(name, asTheFile != FALSE);
    if (lockNames.empty()) return -1;
    for (const std::string& folderName : RuntimeFolders()) {
        const int folder = OpenRuntimeFolder(folderName);
        if (folder < 0) continue;
        // Every lock of the file or none: one that another holds means the file is in use.
        std::vector<HeldLock> taken;
        int result = 1;
        for (const std::string& lockName : lockNames) {
            HeldLock lock{};
            result = TakeLock(folder, folderName, lockName, &lock);
            if (result != 1) break;
            taken.push_back(lock);
        }
        ::close(folder);
        if (result == 1) {
            sessionLocks.held.insert(sessionLocks.held.end(), taken.begin(), taken.end());
        } else {
            for (const HeldLock& lock : taken) LetGo(lock);
        }
        return result;
    }
    return -1;
}
