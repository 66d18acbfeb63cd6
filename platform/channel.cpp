// channel.cpp — the clock channel: the socket the running clock listens on for the user's own
// commands, and the command line's end of it. See channel.h for the lines it carries.
#include "platform/channel.h"

#include "platform/core.h"
#include "platform/hash.h"
#include "platform/testing.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace {

// The clock listening: one channel per process, like its one clock window. Outside CoreState
// because the socket is the process's, as the session locks are.
struct Channel {
    int listening = -1;
    HWND window = nullptr;
    UINT message = 0;
    std::string log;                  // the log's absolute name, as the status tells it
    std::vector<std::string> paths;   // the socket's names, the bound one first
    dev_t device = 0;                 // the socket file's identity: only ours is removed
    ino_t inode = 0;
};

Channel channel;

// A peer that connects and says nothing holds the clock no longer than this.
constexpr int REQUEST_WAIT_MS = 250;

std::int64_t MonotonicMs() {
    struct ::timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool SocketAddress(const std::string& path, struct ::sockaddr_un* address) {
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Connects to the socket at path: the descriptor, or -1 with errno set.
int ConnectTo(const std::string& path) {
    struct ::sockaddr_un address;
    if (!SocketAddress(path, &address)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<struct ::sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Reads up to a LF (not kept) or the end, for at most timeoutMs; false when nothing came.
bool ReadAnswerLine(int fd, int timeoutMs, std::string* line) {
    line->clear();
    const std::int64_t deadline = MonotonicMs() + timeoutMs;
    char buffer[512];
    for (;;) {
        const std::int64_t left = deadline - MonotonicMs();
        struct ::pollfd wait {fd, POLLIN, 0};
        if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0) return false;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return !line->empty();
        line->append(buffer, static_cast<std::size_t>(got));
        const std::size_t end = line->find('\n');
        if (end != std::string::npos) {
            line->resize(end);
            return true;
        }
        // No answer is this long: a peer that is no clock of ours.
        if (line->size() > 4096) return false;
    }
}

void SendWhole(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;   // a peer that does not read gets what fitted
        sent += static_cast<std::size_t>(n);
    }
}

std::string AbsoluteName(const std::string& name) {
    if (name.empty()) return name;
    if (char* real = ::realpath(name.c_str(), nullptr)) {
        std::string absolute(real);
        std::free(real);
        return absolute;
    }
    if (name[0] == '/') return name;
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder)) return name;
    return std::string(folder) + "/" + name;
}

// No TAB or line end inside a field of the answer.
std::string FieldText(std::string_view text) {
    std::string field(text);
    for (char& c : field)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return field;
}

bool ReadNumber(std::string_view text, long long* value) {
    if (text.empty() || text.size() > 20) return false;
    char digits[24];
    std::memcpy(digits, text.data(), text.size());
    digits[text.size()] = '\0';
    char* end = nullptr;
    errno = 0;
    *value = std::strtoll(digits, &end, 10);
    return errno == 0 && end == digits + text.size();
}

// Whether the window takes a command now: as the menu, which a disabled window refuses.
bool WindowTakesCommands(HWND window) {
    const platform::core::WindowRecord* w = platform::core::FindWindow(window);
    const platform::core::CoreState& s = platform::core::State();
    return w && w->enabled && s.openDialogs.empty() && s.openBoxes.empty();
}

std::string Answer(UINT request) {
    if (request == CHANNEL_STATUS) {
        CLOCKSTATUS status{};
        SendMessage(channel.window, channel.message, CHANNEL_STATUS, reinterpret_cast<LPARAM>(&status));
        return platform::StatusAnswerLine(status, channel.log) + "\n";
    }
    if (!WindowTakesCommands(channel.window)) return "busy\n";
    return SendMessage(channel.window, channel.message, request, 0) != 0 ? "ok\n" : "busy\n";
}

// One connection: the peer's uid checked, its one line read and answered.
void ServeConnection(int fd) {
    struct ::ucred peer {};
    socklen_t size = sizeof peer;
    // Another user's process (a folder opened to others by mistake) learns nothing, not even
    // that a clock runs here, and nothing is logged of it.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) return;
    std::string received;
    const std::int64_t deadline = MonotonicMs() + REQUEST_WAIT_MS;
    UINT request = 0;
    platform::RequestRead read = platform::RequestRead::Partial;
    while (read == platform::RequestRead::Partial) {
        char buffer[platform::CHANNEL_REQUEST_MOST];
        const ssize_t got = ::recv(fd, buffer, platform::CHANNEL_REQUEST_MOST - received.size(), MSG_DONTWAIT);
        if (got > 0) {
            received.append(buffer, static_cast<std::size_t>(got));
            read = platform::ReadClockRequest(received, &request);
            continue;
        }
        if (got == 0) {
            SendWhole(fd, "error\tno line end\n");
            return;
        }
        if (errno == EINTR) continue;
        const std::int64_t left = deadline - MonotonicMs();
        struct ::pollfd wait {fd, POLLIN, 0};
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0)
            return;
    }
    switch (read) {
    case platform::RequestRead::Request:
        SendWhole(fd, Answer(request));
        return;
    case platform::RequestRead::TooLong:
        SendWhole(fd, "error\trequest too long\n");
        return;
    default:
        SendWhole(fd, "error\tunknown request\n");
        return;
    }
}

// Whether a live program answers on the socket at path.
bool Answered(const std::string& path) {
    const int fd = ConnectTo(path);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    // A full backlog is a live listener too.
    return errno == EAGAIN;
}

}  // namespace

namespace platform {

RequestRead ReadClockRequest(std::string_view received, UINT* request) {
    const std::size_t end = received.find('\n');
    if (end == std::string_view::npos) return received.size() >= CHANNEL_REQUEST_MOST ? RequestRead::TooLong : RequestRead::Partial;
    if (end + 1 > CHANNEL_REQUEST_MOST) return RequestRead::TooLong;
    std::string_view line = received.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    struct Word {
        std::string_view text;
        UINT request;
    };
    static constexpr Word WORDS[] = {
        {"start", CHANNEL_START}, {"stop", CHANNEL_STOP}, {"toggle", CHANNEL_TOGGLE}, {"status", CHANNEL_STATUS}};
    for (const Word& word : WORDS) {
        if (line == word.text) {
            *request = word.request;
            return RequestRead::Request;
        }
    }
    return RequestRead::Unknown;
}

std::vector<std::string> ClockChannelNames(const std::string& logName) {
    if (logName.empty()) return {"clock-nolog"};
    // As the session locks name a log: its folder's identity with its name within it, so every
    // spelling of the folder finds it; the name is hashed, since a socket's whole path must
    // fit in about a hundred bytes.
    const std::string last = core::LastComponentOf(logName);
    struct ::stat status {};
    if (last.empty() || ::stat(core::FolderOf(logName).c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return {};
    const std::string key = std::to_string(status.st_dev) + "-" + std::to_string(status.st_ino) + "-" + last;
    char name[64];
    std::snprintf(name, sizeof name, "clock-%016llx", static_cast<unsigned long long>(Fnv1a(key)));
    std::vector<std::string> names{name};
    if (::stat(logName.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        std::snprintf(name, sizeof name, "clock-file-%llu-%llu", static_cast<unsigned long long>(status.st_dev),
                      static_cast<unsigned long long>(status.st_ino));
        names.push_back(name);
    }
    return names;
}

std::string StatusAnswerLine(const CLOCKSTATUS& status, const std::string& log) {
    char numbers[160];
    std::string line = "status\t";
    std::snprintf(numbers, sizeof numbers, "%d\t%lld\t", status.running ? 1 : 0, static_cast<long long>(status.elapsed));
    line += numbers;
    line += FieldText(std::string_view(status.elapsedText, strnlen(status.elapsedText, sizeof status.elapsedText)));
    std::snprintf(numbers, sizeof numbers, "\t%lld\t", static_cast<long long>(status.today));
    line += numbers;
    line += FieldText(std::string_view(status.todayText, strnlen(status.todayText, sizeof status.todayText)));
    std::snprintf(numbers, sizeof numbers, "\t%lld\t", static_cast<long long>(status.started));
    line += numbers;
    line += FieldText(log);
    return line;
}

bool ReadStatusAnswer(std::string_view line, CLOCKSTATUS* status, std::string* log) {
    std::string_view fields[8];
    for (int i = 0; i < 7; ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return false;
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    fields[7] = line;
    long long running = 0, elapsed = 0, today = 0, started = 0;
    if (fields[0] != "status" || !ReadNumber(fields[1], &running) || (running != 0 && running != 1) ||
        !ReadNumber(fields[2], &elapsed) || !ReadNumber(fields[4], &today) || !ReadNumber(fields[6], &started) ||
        fields[3].size() >= sizeof status->elapsedText || fields[5].size() >= sizeof status->todayText)
        return false;
    CLOCKSTATUS read{};
    read.running = running ? TRUE : FALSE;
    read.elapsed = elapsed;
    read.today = today;
    read.started = started;
    std::memcpy(read.elapsedText, fields[3].data(), fields[3].size());
    std::memcpy(read.todayText, fields[5].data(), fields[5].size());
    *status = read;
    *log = std::string(fields[7]);
    return true;
}

int AskRunningClock(const std::string& logName, const char* request, std::string* answer, int timeoutMilliseconds) {
    std::string folder;
    const int folderFd = core::OpenUserRuntimeFolder(&folder);
    if (folderFd < 0) return 0;
    ::close(folderFd);
    for (const std::string& name : ClockChannelNames(logName)) {
        const int fd = ConnectTo(folder + "/" + name);
        if (fd < 0) continue;   // none there, or one left by a clock that ended
        const std::string line = std::string(request) + "\n";
        SendWhole(fd, line);
        const bool answered = ReadAnswerLine(fd, timeoutMilliseconds, answer);
        ::close(fd);
        return answered ? 1 : -1;
    }
    return 0;
}

void ServeClockChannel() {
    if (channel.listening < 0) return;
    // What waits now, and no more: a flood of connections never keeps the clock from its work.
    for (int served = 0; served < 16 && channel.listening >= 0; ++served) {
        const int fd = ::accept4(channel.listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        ServeConnection(fd);
        ::close(fd);
    }
}

}  // namespace platform

BOOL OpenClockChannel(HWND window, UINT message, LPCSTR logName) {
    CloseClockChannel();
    const std::string log = logName ? logName : "";
    const std::vector<std::string> names = platform::ClockChannelNames(log);
    std::string folder;
    const int folderFd = names.empty() ? -1 : platform::core::OpenUserRuntimeFolder(&folder);
    if (folderFd < 0) return FALSE;
    const std::string path = folder + "/" + names[0];
    struct ::sockaddr_un address;
    int fd = SocketAddress(path, &address) ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) : -1;
    // One left by a clock that crashed answers nobody and goes; one that answers is a live
    // clock's, which this one must not take over.
    if (fd >= 0 && Answered(path)) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        ::unlinkat(folderFd, names[0].c_str(), 0);
        // Made 0600 as it is bound, so no moment finds it open to others.
        const mode_t mask = ::umask(0177);
        const bool bound = ::bind(fd, reinterpret_cast<struct ::sockaddr*>(&address), sizeof address) == 0;
        ::umask(mask);
        struct ::stat made {};
        if (!bound || ::listen(fd, 16) != 0 || ::fstatat(folderFd, names[0].c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0) {
            if (bound) ::unlinkat(folderFd, names[0].c_str(), 0);
            ::close(fd);
            fd = -1;
        } else {
            channel.device = made.st_dev;
            channel.inode = made.st_ino;
        }
    }
    if (fd < 0) {
        ::close(folderFd);
        return FALSE;
    }
    channel.listening = fd;
    channel.window = window;
    channel.message = message;
    channel.log = AbsoluteName(log);
    channel.paths = {path};
    // The log's other name, by the file itself: a hard link to the one socket.
    for (std::size_t i = 1; i < names.size(); ++i) {
        ::unlinkat(folderFd, names[i].c_str(), 0);
        if (::linkat(folderFd, names[0].c_str(), folderFd, names[i].c_str(), 0) == 0)
            channel.paths.push_back(folder + "/" + names[i]);
    }
    ::close(folderFd);
    platform::core::Shown().WatchChannel(fd);
    return TRUE;
}

void CloseClockChannel() {
    if (channel.listening < 0) return;
    platform::core::Shown().WatchChannel(-1);
    // Only names that still lead to this socket: a clock started since may have its own there.
    for (const std::string& path : channel.paths) {
        struct ::stat status {};
        if (::lstat(path.c_str(), &status) == 0 && status.st_dev == channel.device && status.st_ino == channel.inode)
            ::unlink(path.c_str());
    }
    ::close(channel.listening);
    channel = Channel{};
}
