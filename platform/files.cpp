// files.cpp — the file calls over POSIX descriptors, with the fault seam tests use to make
// them fail where root (who runs the tests) would always succeed.
#include "platform/core.h"
#include "platform/testing.h"
#include "platform/utf8.h"
#include "platform/win.h"

#include <cerrno>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::core {

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastComponentOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform::core

namespace {

using platform::core::LastComponentOf;

struct FileFault {
    std::string name;
    platform::FileOperation operation;
    int error;
    int afterCount;
    int calls;   // matching calls seen so far
};

// Everything the file calls remember: the injected faults, and the name each open file was
// opened under so that a fault on Write, Flush or Truncate can find it by name.
struct FileState {
    std::vector<FileFault> faults;
    std::map<int, std::string> openNames;
};

FileState files;

// True (with errno set) when an injected fault makes this call fail.
bool Faulted(platform::FileOperation operation, const std::string& name) {
    std::string last = LastComponentOf(name);
    for (FileFault& fault : files.faults) {
        if (fault.operation != operation || (fault.name != name && fault.name != last)) continue;
        if (fault.calls++ >= fault.afterCount) {
            errno = fault.error;
            return true;
        }
    }
    return false;
}

bool FaultedOnFile(platform::FileOperation operation, HFILE file) {
    auto found = files.openNames.find(file);
    return found != files.openNames.end() && Faulted(operation, found->second);
}

int OpenFlags(UINT style) {
    if (style & OF_APPEND) return O_WRONLY | O_APPEND;
    switch (style & 0x3) {
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return O_RDONLY;
    }
}

// An open for writing anywhere, not only at the end: what an append-only file refuses.
bool CouldRewrite(int flags) { return (flags & O_ACCMODE) != O_RDONLY && !(flags & O_APPEND); }

}  // namespace

namespace platform {

void InjectFileFault(const std::string& name, FileOperation operation, int error, int afterCount) {
    files.faults.push_back(FileFault{name, operation, error, afterCount < 0 ? 0 : afterCount, 0});
}

void ClearFileFaults() { files.faults.clear(); }

}  // namespace platform

HFILE OpenFile(LPCSTR name, OFSTRUCT* info, UINT style) {
    if (info) {
        *info = OFSTRUCT{};
        info->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT));
        info->fFixedDisk = 1;
        if (name) platform::CopyUtf8(info->szPathName, sizeof info->szPathName, name);
    }
    int fd = -1;
    if (!name) {
        errno = EINVAL;
    } else if (!Faulted(platform::FileOperation::Open, name) &&
               !(CouldRewrite(OpenFlags(style)) && Faulted(platform::FileOperation::Rewrite, name))) {
        // A FIFO under a file's name would otherwise block the open until some writer came,
        // and the program with it; on a regular file the flag changes nothing.
        fd = ::open(name, OpenFlags(style) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    if (fd < 0) {
        if (info) info->nErrCode = static_cast<WORD>(errno);
        return HFILE_ERROR;
    }
    files.openNames[fd] = name;
    return fd;
}

HFILE _lcreat(LPCSTR name, int /*attribute*/) {
    if (!name) {
        errno = EINVAL;
        return HFILE_ERROR;
    }
    if (Faulted(platform::FileOperation::Create, name) || Faulted(platform::FileOperation::Rewrite, name))
        return HFILE_ERROR;
    int fd = ::open(name, O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return HFILE_ERROR;
    files.openNames[fd] = name;
    return fd;
}

HFILE CreateNewFile(LPCSTR name, unsigned mode) {
    if (!name) {
        errno = EINVAL;
        return HFILE_ERROR;
    }
    if (Faulted(platform::FileOperation::Create, name)) return HFILE_ERROR;
    int fd = ::open(name, O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC | O_NOCTTY, mode & 07777);
    if (fd < 0) return HFILE_ERROR;
    files.openNames[fd] = name;
    return fd;
}

int ReplaceFileAtomically(LPCSTR name, LPCSTR temporary, const void* bytes, UINT count, int mode) {
    if (!name || !temporary || (!bytes && count > 0)) {
        errno = EINVAL;
        return -1;
    }
    // A stale temporary of a crash, or a link someone planted under its name, goes first: the
    // new one is made afresh, so nothing is ever written through a link.
    if (::unlink(temporary) != 0 && errno != ENOENT) return -1;
    HFILE file = CreateNewFile(temporary, mode == KEEP_UMASK_MODE ? 0666u : static_cast<unsigned>(mode));
    if (file == HFILE_ERROR) return -1;
    const char* data = static_cast<const char*>(bytes);
    bool written = true;
    for (UINT done = 0; written && done < count;) {
        int n = _lwrite(file, data + done, count - done);
        if (n <= 0) written = false;
        else done += static_cast<UINT>(n);
    }
    // Exactly the mode asked for: the umask would take bits off a kept mode.
    if (written && mode != KEEP_UMASK_MODE) written = ::fchmod(file, static_cast<mode_t>(mode) & 07777) == 0;
    written = written && _lcommit(file) == 0;
    written = _lclose(file) == 0 && written;
    if (!written || crt::rename(temporary, name) != 0) {
        int error = errno;
        ::unlink(temporary);
        errno = error;
        return -1;
    }
    return crt::syncfolder(name) == 0 ? 0 : 1;
}

int _lread(HFILE file, void* buffer, UINT count) {
    std::size_t wanted = count > INT_MAX ? INT_MAX : count;
    for (;;) {
        ssize_t n = ::read(file, buffer, wanted);
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) return -1;
    }
}

int _lwrite(HFILE file, const void* buffer, UINT count) {
    if (FaultedOnFile(platform::FileOperation::Write, file)) return -1;
    std::size_t wanted = count > INT_MAX ? INT_MAX : count;
    const char* bytes = static_cast<const char*>(buffer);
    std::size_t written = 0;
    while (written < wanted) {
        ssize_t n = ::write(file, bytes + written, wanted - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        written += static_cast<std::size_t>(n);
    }
    return static_cast<int>(written);
}

LONGLONG _llseek(HFILE file, LONGLONG offset, int origin) {
    static_assert(sizeof(off_t) == sizeof(LONGLONG), "positions past 2 GiB need a 64-bit off_t");
    int whence = origin == FILE_END    ? SEEK_END
                 : origin == FILE_CURRENT ? SEEK_CUR
                 : origin == FILE_DATA    ? SEEK_DATA
                                          : SEEK_SET;
    off_t position = ::lseek(file, static_cast<off_t>(offset), whence);
    // Nothing but a hole, or nothing at all, from the offset on.
    if (position < 0 && whence == SEEK_DATA && errno == ENXIO && offset >= 0) position = ::lseek(file, 0, SEEK_END);
    return position < 0 ? -1 : static_cast<LONGLONG>(position);
}

HFILE _lclose(HFILE file) {
    files.openNames.erase(file);
    // The descriptor is gone even when close reports an error (EINTR included), so it is
    // never retried.
    return ::close(file) == 0 ? 0 : HFILE_ERROR;
}

int _lcommit(HFILE file) {
    if (FaultedOnFile(platform::FileOperation::Flush, file)) return -1;
    return ::fsync(file) == 0 ? 0 : -1;
}

int _lchsize(HFILE file, LONGLONG length) {
    if (FaultedOnFile(platform::FileOperation::Truncate, file)) return -1;
    if (length < 0) {
        errno = EINVAL;
        return -1;
    }
    return ::ftruncate(file, static_cast<off_t>(length)) == 0 ? 0 : -1;
}

namespace crt {

int stat(LPCSTR name, stat_t* info) {
    struct ::stat status {};
    if (!name || ::stat(name, &status) != 0) {
        if (!name) errno = ENOENT;
        return -1;
    }
    if (info) {
        info->st_mode = static_cast<unsigned>(status.st_mode & 07777);
        info->st_size = static_cast<std::int64_t>(status.st_size);
        // The mode decides first: root may write anything, yet a file whose owner write bit
        // is clear is read-only to the program, which refuses such a log as read-only. A
        // folder's write bit lets one make files in it, not write to it.
        info->writable = (status.st_mode & S_IWUSR) != 0 && !S_ISDIR(status.st_mode) && ::access(name, W_OK) == 0;
    }
    return 0;
}

int remove(LPCSTR name) {
    if (!name) {
        errno = ENOENT;
        return -1;
    }
    if (Faulted(platform::FileOperation::Delete, name)) return -1;
    return ::unlink(name) == 0 ? 0 : -1;
}

int rename(LPCSTR from, LPCSTR to) {
    if (!from || !to) {
        errno = ENOENT;
        return -1;
    }
    if (Faulted(platform::FileOperation::Rename, to)) return -1;
    return ::rename(from, to) == 0 ? 0 : -1;
}

int syncfolder(LPCSTR name) {
    if (!name) {
        errno = ENOENT;
        return -1;
    }
    std::string folder = platform::core::FolderOf(name);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int result = ::fsync(fd);
    int error = errno;
    ::close(fd);
    if (result == 0) return 0;
    // Some file systems cannot flush a folder; there is nothing more to do there.
    if (error == EINVAL || error == ENOTSUP || error == EROFS) return 0;
    errno = error;
    return -1;
}

}  // namespace crt
