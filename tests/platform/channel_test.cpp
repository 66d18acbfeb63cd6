// channel_test.cpp — the clock channel: the request line read, the status answer both ways,
// and the socket itself between a clock and a command in another process: answered, refused
// to another uid, "busy" while the window is disabled, a stale socket replaced and a live one
// left alone, and the socket removed with the channel.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/channel.h"
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/platform/kernel_fixtures.h"

namespace {

using kernel_test::TempFolder;

// Checks the channel at two levels. The ClockRequest tests call the request parser and the status
// line's writer and reader directly, with no socket. The ChannelTest tests open a real channel for
// a log in a temporary folder and then fork: the child asks, the parent serves, and an accepted
// request reaches RecordingClock as a window message, counted in the global requests. The platform
// state and that counter belong to the whole process, so the fixture resets both before each test.
TEST(ClockRequest, OneShortLineOfAKnownWord) {
    // The first line decides and what follows it is ignored; without a newline the request is only
    // Partial. One \r before the newline is dropped, a second makes the word unknown. The newline
    // counts towards the limit: CHANNEL_REQUEST_MOST - 1 letters and a newline just fit and are
    // merely Unknown, while one letter more is TooLong, with or without its newline.
    struct Row {
        std::string received;
        platform::RequestRead read;
        UINT request;
    } rows[] = {
        {"start\n", platform::RequestRead::Request, CHANNEL_START},
        {"stop\r\n", platform::RequestRead::Request, CHANNEL_STOP},
        {"toggle\nstatus\n", platform::RequestRead::Request, CHANNEL_TOGGLE},
        {"status\nrest of the bytes", platform::RequestRead::Request, CHANNEL_STATUS},
        {"status", platform::RequestRead::Partial, 0},
        {"", platform::RequestRead::Partial, 0},
        {"Status\n", platform::RequestRead::Unknown, 0},
        {" stop\n", platform::RequestRead::Unknown, 0},
        {"stop \n", platform::RequestRead::Unknown, 0},
        {"stop\r\r\n", platform::RequestRead::Unknown, 0},
        {std::string("st\0p\n", 5), platform::RequestRead::Unknown, 0},
        {"\n", platform::RequestRead::Unknown, 0},
        {std::string(platform::CHANNEL_REQUEST_MOST - 1, 'x') + "\n", platform::RequestRead::Unknown, 0},
        {std::string(platform::CHANNEL_REQUEST_MOST, 'x') + "\n", platform::RequestRead::TooLong, 0},
        {std::string(platform::CHANNEL_REQUEST_MOST, 'x'), platform::RequestRead::TooLong, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.received);
        // Starts at 0 for each row, so an outcome other than Request must leave no request number
        // behind.
        UINT request = 0;
        EXPECT_EQ(platform::ReadClockRequest(row.received, &request), row.read);
        EXPECT_EQ(request, row.request);
    }
}

TEST(ClockRequest, TheStatusAnswerReadsBackAsWritten) {
    CLOCKSTATUS status{};
    status.running = TRUE;
    status.elapsed = 4500;
    std::strcpy(status.elapsedText, "01:15");
    status.today = 24000;
    std::strcpy(status.todayText, "06:40");
    status.started = 1766739600;
    // The tab separates the fields and a line is one answer, so a tab or newline in the log's path
    // has to come out as a space; the path therefore reads back altered, not as it was given.
    const std::string line = platform::StatusAnswerLine(status, "/home/a b/odd\tname\n.log");
    EXPECT_EQ(line, "status\t1\t4500\t01:15\t24000\t06:40\t1766739600\t/home/a b/odd name .log");
    CLOCKSTATUS read{};
    std::string log;
    ASSERT_TRUE(platform::ReadStatusAnswer(line, &read, &log));
    EXPECT_EQ(read.running, TRUE);
    EXPECT_EQ(read.elapsed, 4500);
    EXPECT_STREQ(read.todayText, "06:40");
    EXPECT_EQ(read.started, 1766739600);
    EXPECT_EQ(log, "/home/a b/odd name .log");
    // Refused in turn: a running flag that is neither 0 nor 1, an elapsed time that is no number,
    // a line that lacks the log, another answer, an empty one, and an elapsed text of 34
    // characters.
    for (const char* wrong : {"status\t2\t1\ta\t1\tb\t1\tlog", "status\t1\tx\ta\t1\tb\t1\tlog", "status\t1\t1\ta\t1\tb\t1",
                              "ok", "", "status\t1\t1\t0123456789012345678901234567890123\t1\tb\t1\tlog"})
        EXPECT_FALSE(platform::ReadStatusAnswer(wrong, &read, &log)) << wrong;
}

// The channel is told this number when it opens and sends the window its requests under it.
constexpr UINT REQUEST_MESSAGE = WM_USER + 7;

struct Requests {
    int count = 0;
    WPARAM last = 0;
};
// Global because a window procedure gets no pointer to the fixture. It counts in the parent, where
// the channel is served; a change made in a forked child would not be seen here.
Requests requests;

// Stands in for the clock's window: wParam is the request and, for a status, lParam points to the
// CLOCKSTATUS to fill in. The texts are hours and minutes with the seconds dropped, so 3675
// seconds is 01:01. started is left alone, and the answer line then shows it as 0.
LRESULT RecordingClock(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != REQUEST_MESSAGE) return DefWindowProc(window, message, wParam, lParam);
    ++requests.count;
    requests.last = wParam;
    if (wParam == CHANNEL_STATUS) {
        auto* status = reinterpret_cast<CLOCKSTATUS*>(lParam);
        status->running = TRUE;
        status->elapsed = 75;
        std::strcpy(status->elapsedText, "00:01");
        status->today = 3675;
        std::strcpy(status->todayText, "01:01");
    }
    return 1;
}

class ChannelTest : public ::testing::Test {
protected:
    ChannelTest() {
        platform::ResetPlatformState();
        requests = {};
        ::mkdir(root_.PathOf("run").c_str(), 0755);
        // The run folder is left empty, and the tests look for the channel's folder under the
        // second root, as Folder() spells it.
        platform::UseRuntimeFolderRoots(root_.PathOf("run"), root_.Path());
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = RecordingClock;
        windowClass.lpszClassName = "ChannelClock";
        RegisterClass(&windowClass);
        window_ = CreateWindow("ChannelClock", "Hourvex", WS_OVERLAPPEDWINDOW, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
        log_ = root_.PathOf("work.log");
        kernel_test::WriteBytes(log_, "");
    }
    ~ChannelTest() override {
        // Runs while root_ still exists, since members are destroyed only after this body.
        platform::EndProcess();
        platform::UseRuntimeFolderRoots("", "");
    }

    std::string Folder() const { return root_.PathOf("hourvex-" + std::to_string(::getuid())); }
    std::string SocketPath(const std::string& log) const {
        // The first of the log's names is the one the socket file is expected under.
        return Folder() + "/" + platform::ClockChannelNames(log)[0];
    }

    // Runs `ask` in a child process while this one serves the channel, as the clock's event
    // loop does; the child's text.
    std::string FromChild(const std::function<std::string()>& ask) {
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(out[0]);
            // The child ends with _exit after this, so it never returns into the test or runs the
            // fixture's destructor on its copy of the state.
            const std::string text = ask();
            (void)!::write(out[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(out[1]);
        std::string text;
        for (;;) {
            // Serving and reading take turns in one thread: each pass serves the channel, then
            // waits at most 10 ms for the child's text. The loop ends when read returns 0, which
            // needs the parent's own write end closed first.
            platform::ServeClockChannel();
            struct ::pollfd wait {out[0], POLLIN, 0};
            if (::poll(&wait, 1, 10) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out[0]);
        ::waitpid(child, nullptr, 0);
        return text;
    }
    // The result is the return value, a colon and the answer: "1:ok" when a clock answered, "0:"
    // when none was found.
    std::string Ask(const std::string& log, const char* request) {
        return FromChild([&] {
            std::string answer;
            const int asked = platform::AskRunningClock(log, request, &answer, 2000);
            return std::to_string(asked) + ":" + answer;
        });
    }

    TempFolder root_;
    HWND window_ = nullptr;
    std::string log_;
};

TEST_F(ChannelTest, AnswersTheUsersCommandsByAnyNameOfTheLog) {
    ASSERT_TRUE(OpenClockChannel(window_, REQUEST_MESSAGE, log_.c_str()));
    struct ::stat status {};
    ASSERT_EQ(::stat(SocketPath(log_).c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    EXPECT_EQ(Ask(log_, "status"), "1:status\t1\t75\t00:01\t3675\t01:01\t0\t" + log_);
    EXPECT_EQ(requests.last, CHANNEL_STATUS);
    // The same file under another spelling of its path must lead to the same socket.
    EXPECT_EQ(Ask(root_.Path() + "/./work.log", "toggle"), "1:ok");
    EXPECT_EQ(requests.last, CHANNEL_TOGGLE);
    ASSERT_EQ(::mkdir(root_.PathOf("other").c_str(), 0755), 0);
    ASSERT_EQ(::link(log_.c_str(), root_.PathOf("other/linked.log").c_str()), 0);
    EXPECT_EQ(Ask(root_.PathOf("other/linked.log"), "stop"), "1:ok") << "a hard link, by the file's identity";
    EXPECT_EQ(Ask(log_, "pause"), "1:error\tunknown request");
    // Status, toggle and stop make three; "pause" was answered by the channel without reaching the
    // window.
    EXPECT_EQ(requests.count, 3);
    EXPECT_EQ(Ask(root_.PathOf("else.log"), "status"), "0:");

    // While a dialog or message box disables the window, only the status reaches it.
    EnableWindow(window_, FALSE);
    EXPECT_EQ(Ask(log_, "start"), "1:busy");
    EXPECT_EQ(Ask(log_, "status").substr(0, 9), "1:status\t");
    // Only the status was added to the three; the refused start never became a message.
    EXPECT_EQ(requests.count, 4);

    CloseClockChannel();
    EXPECT_NE(::lstat(SocketPath(log_).c_str(), &status), 0) << "the socket goes with the channel";
    EXPECT_EQ(Ask(log_, "status"), "0:");
}

TEST_F(ChannelTest, AStaleSocketIsReplacedAndALiveOneLeftAlone) {
    // Opened once so that the folder exists for the bind by hand below, and closed again because
    // bind fails on a path that is already taken.
    ASSERT_TRUE(OpenClockChannel(window_, REQUEST_MESSAGE, log_.c_str()));
    const std::string path = SocketPath(log_);
    CloseClockChannel();
    // A crash leaves the socket file with nobody listening.
    struct ::sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Closing a bound socket does not remove its file, so this leaves what a crash would.
    ASSERT_EQ(::bind(stale, reinterpret_cast<struct ::sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(OpenClockChannel(window_, REQUEST_MESSAGE, log_.c_str()));
    EXPECT_EQ(Ask(log_, "start"), "1:ok");
    CloseClockChannel();

    // Another program listens there: this one does not take its place.
    const int live = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(live, reinterpret_cast<struct ::sockaddr*>(&address), sizeof address), 0);
    // From here a connect succeeds, held in the backlog though nothing accepts it, whereas the
    // closed socket above refuses one. That is what tells live from stale.
    ASSERT_EQ(::listen(live, 4), 0);
    EXPECT_FALSE(OpenClockChannel(window_, REQUEST_MESSAGE, log_.c_str()));
    struct ::stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << "the live program's socket stays";
    ::close(live);
}

TEST_F(ChannelTest, APeerOfAnotherUidIsRefused) {
    if (::getuid() != 0) GTEST_SKIP() << "only root can run a peer as another user";
    ASSERT_TRUE(OpenClockChannel(window_, REQUEST_MESSAGE, log_.c_str()));
    // The folder and the socket opened to everyone, as by a mistake: the uid check is all
    // that stands in the way.
    const std::string path = SocketPath(log_);
    // A connect needs search permission on the folders along the path and write permission on the
    // socket, so all three are opened.
    ASSERT_EQ(::chmod(root_.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Folder().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const std::string answer = FromChild([&] {
        // The group goes first: once setuid has given up root, setgid would fail. Only the child
        // changes; the parent serves on as root.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return std::string("no other uid");
        struct ::sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // A failed connect gets a text of its own, so file permissions stopping the peer cannot
        // pass for the uid check.
        if (::connect(fd, reinterpret_cast<struct ::sockaddr*>(&address), sizeof address) != 0)
            return std::string("not reached: ") + std::strerror(errno);
        (void)!::write(fd, "status\n", 7);
        struct ::pollfd wait {fd, POLLIN, 0};
        ::poll(&wait, 1, 2000);
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Closed unanswered: the end of the stream, or a reset for the request left unread.
        return n <= 0 ? std::string("reached, closed unanswered") : "answered " + std::string(buffer, n);
    });
    ::chmod(Folder().c_str(), 0700);
    EXPECT_EQ(answer, "reached, closed unanswered");
    // Closing the connection is not enough: the request must not have reached the window either.
    EXPECT_EQ(requests.count, 0);
}

}  // namespace
