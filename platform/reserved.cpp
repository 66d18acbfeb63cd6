// reserved.cpp — the user's folders, and files whose room on the disk is taken in advance, so
// that what must be saved when the disk is full can still be written.
#include "platform/core.h"
#include "platform/hash.h"
#include "platform/utf8.h"
#include "platform/win.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::core {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    std::vector<char> scratch(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return ".";
}

bool MakeFolders(const std::string& folder) {
    struct ::stat status {};
    if (::stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string prefix = folder.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace platform::core

namespace {

using platform::core::HomeFolder;
using platform::core::MakeFolders;

// The base name is only there for a person looking into the folder; the hash tells the files
// apart, so it is cut short.
constexpr std::size_t RESERVED_BASE_BYTES = 64;

// The state folder, made when missing, or "" when it cannot be trusted: what it holds is
// the user's sessions, for nobody else to read or to swap.
std::string StateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
    const std::string base = state && state[0] == '/' ? std::string(state) : HomeFolder() + "/.local/state";
    const std::string folder = base + "/hourvex";
    if (!MakeFolders(folder)) return "";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return "";
    struct ::stat status {};
    bool usable = ::fstat(fd, &status) == 0 && status.st_uid == ::getuid();
    if (usable && (status.st_mode & 07777) != 0700) usable = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return usable ? folder : "";
}

}  // namespace

int GetReservedFileName(LPCSTR name, LPSTR buffer, int size) {
    if (!name || !buffer || size <= 0) return 0;
    buffer[0] = '\0';
    char* real = ::realpath(name, nullptr);
    if (!real) return 0;
    const std::string path = real;
    std::free(real);
    const std::string folder = StateFolder();
    if (folder.empty()) return 0;
    const std::string last = platform::core::LastComponentOf(path);
    std::string reserved = folder + "/" + last.substr(0, platform::Utf8PrefixLength(last.c_str(), last.size(), RESERVED_BASE_BYTES));
    char hash[24];
    std::snprintf(hash, sizeof hash, "-%016" PRIx64 ".ILF", platform::Fnv1a(path));
    reserved += hash;
    if (reserved.size() >= static_cast<std::size_t>(size)) return 0;
    reserved.copy(buffer, reserved.size());
    buffer[reserved.size()] = '\0';
    return static_cast<int>(reserved.size());
}

int ReserveFile(LPCSTR name, UINT count) {
    if (!name) {
        errno = EINVAL;
        return -1;
    }
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct ::stat status {};
    // Zeros written, not a hole or a preallocation: every block then belongs to the file, and
    // writing over it later needs none.
    const std::vector<char> zeros(count, 0);
    bool done = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    for (UINT written = 0; done && written < count;) {
        const ssize_t n = ::pwrite(fd, zeros.data() + written, count - written, written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) done = false;
        else written += static_cast<UINT>(n);
    }
    done = done && ::ftruncate(fd, count) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (done) return 0;
    errno = error;
    return -1;
}

int WriteReservedFile(LPCSTR name, const void* bytes, UINT count) {
    if (!name || (!bytes && count > 0)) {
        errno = EINVAL;
        return -1;
    }
    const int fd = ::open(name, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct ::stat status {};
    bool done = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (done && status.st_size < static_cast<off_t>(count)) {
        errno = ENOSPC;
        done = false;
    }
    const char* data = static_cast<const char*>(bytes);
    for (UINT written = 0; done && written < count;) {
        const ssize_t n = ::pwrite(fd, data + written, count - written, written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) done = false;
        else written += static_cast<UINT>(n);
    }
    done = done && ::fdatasync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (done) return 0;
    errno = error;
    return -1;
}
