// request_fuzz.cpp — the clock channel's request reader over arbitrary bytes, through a real
// socket: whatever a peer sends (cut anywhere, of any length, with NULs, CRs and several
// lines), the clock answers with one line of the channel's and closes, never hangs, and acts
// only on a request line it knows.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/channel.h"
#include "platform/presentation.h"
#include "platform/testing.h"

#include "tests/fuzz/scratch.h"

namespace {

constexpr UINT REQUEST_MESSAGE = WM_USER + 2;
int taken = 0;

LRESULT ClockProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != REQUEST_MESSAGE) return DefWindowProc(window, message, wParam, lParam);
    ++taken;
    if (wParam == CHANNEL_STATUS) {
        auto* status = reinterpret_cast<CLOCKSTATUS*>(lParam);
        status->running = TRUE;
        std::strcpy(status->elapsedText, "01:15");
        std::strcpy(status->todayText, "06:40");
    }
    return 1;
}

HWND clockWindow = nullptr;
std::string socketPath;

void SetUp() {
    const std::string& folder = fuzz::MakeScratchFolder();
    platform::UseRuntimeFolderRoots(folder + "/run", folder);
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = ClockProcedure;
    windowClass.lpszClassName = "FuzzClock";
    RegisterClass(&windowClass);
    clockWindow = CreateWindow("FuzzClock", "Hourvex", WS_OVERLAPPEDWINDOW, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
    fuzz::Require(OpenClockChannel(clockWindow, REQUEST_MESSAGE, "") != FALSE, "the channel opens");
    socketPath = folder + "/hourvex-" + std::to_string(::getuid()) + "/" + platform::ClockChannelNames("")[0];
}

bool KnownAnswer(std::string_view answer) {
    if (answer.empty() || answer.back() != '\n' || answer.find('\n') != answer.size() - 1) return false;
    return answer == "ok\n" || answer == "busy\n" || answer.starts_with("error\t") || answer.starts_with("status\t");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!clockWindow) SetUp();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    UINT request = 0;
    const platform::RequestRead read = platform::ReadClockRequest(bytes, &request);
    // A request is only ever a known word on the first line, within the limit.
    if (read == platform::RequestRead::Request) {
        const std::size_t end = bytes.find('\n');
        fuzz::Require(end != std::string_view::npos && end < platform::CHANNEL_REQUEST_MOST, "a request is one short line");
        fuzz::Require(request >= CHANNEL_START && request <= CHANNEL_STATUS, "a request is a known one");
    }

    struct ::sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    fuzz::Require(fd >= 0, "a socket");
    fuzz::Require(::connect(fd, reinterpret_cast<struct ::sockaddr*>(&address), sizeof address) == 0, "the clock listens");
    // What fits the socket's buffer goes; the end of the input is the end of the peer's
    // sending, so the clock never waits on a line still to come.
    (void)::send(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 16384), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    const int before = taken;
    platform::ServeClockChannel();
    std::string answer;
    char buffer[512];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    fuzz::Require(KnownAnswer(answer), "one line of the channel's in answer");
    fuzz::Require((taken > before) == (read == platform::RequestRead::Request), "only a request reaches the clock");
    // Clock commands are posted by the clock's own procedure in the program; here nothing queues.
    return 0;
}
