// queue_test.cpp — the message queue and the timers: what GetMessage gives in which order, and
// how timers are delivered, coalesced, killed and refused.
#include "tests/harness/harness.h"

namespace {

using harness::CountOf;
using harness::CoreTest;
using harness::MakeWindow;
using harness::Recorded;

// What GetMessage returned, in order, as (message, wParam).
std::vector<std::pair<UINT, WPARAM>> Taken;

void TakeAndDispatch(int count) {
    for (int i = 0; i < count; ++i) {
        MSG msg;
        GetMessage(&msg, nullptr, 0, 0);
        Taken.emplace_back(msg.message, msg.wParam);
        if (msg.message != WM_QUIT) DispatchMessage(&msg);
    }
}

class QueueTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Taken.clear();
    }
    // The clock jumps, as when the machine was busy or asleep: due timers are late.
    void JumpClock(int minutes) { desk.SetLocalTime(2026, 3, 5, 14, 7 + minutes, 0); }
};

TEST_F(QueueTest, PostedMessagesComeFirstThenQuitThenPaintThenTimer) {
    HWND window = nullptr;
    scripted::Script script;
    script.Then([&] {
        PostMessage(window, WM_USER, 1, 0);
        PostMessage(window, WM_USER, 2, 0);
        InvalidateRect(window, nullptr, TRUE);
        PostQuitMessage(5);
        JumpClock(1);
    });
    int result = desk.Run(
        [&] {
            window = MakeWindow(WS_VISIBLE);
            SetTimer(window, 7, 1000, nullptr);
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) {
                Taken.emplace_back(msg.message, msg.wParam);
                DispatchMessage(&msg);
            }
            Taken.emplace_back(msg.message, msg.wParam);
            TakeAndDispatch(2);
            return static_cast<int>(msg.wParam);
        },
        script);
    EXPECT_EQ(result, 5);
    std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_PAINT, 0}, {WM_USER, 1}, {WM_USER, 2}, {WM_QUIT, 5}, {WM_PAINT, 0}, {WM_TIMER, 7},
    };
    EXPECT_EQ(Taken, expected);
}

TEST_F(QueueTest, PaintsComeOldestInvalidationFirst) {
    HWND first = MakeWindow(WS_VISIBLE);
    HWND second = MakeWindow(WS_VISIBLE);
    // Both are invalid from being shown; validate them and invalidate in the other order.
    for (HWND w : {first, second}) {
        PAINTSTRUCT ps;
        BeginPaint(w, &ps);
        EndPaint(w, &ps);
    }
    InvalidateRect(second, nullptr, FALSE);
    InvalidateRect(first, nullptr, FALSE);
    InvalidateRect(second, nullptr, FALSE);
    MSG a, b;
    GetMessage(&a, nullptr, 0, 0);
    DispatchMessage(&a);
    GetMessage(&b, nullptr, 0, 0);
    DispatchMessage(&b);
    EXPECT_EQ(a.hwnd, second);
    EXPECT_EQ(b.hwnd, first);
}

TEST_F(QueueTest, AProcedureLeavingPaintToTheDefaultIsNotPaintedAgain) {
    HWND window = MakeWindow(WS_VISIBLE);
    scripted::Script script;
    script.Then([&] {
        EXPECT_TRUE(IsWindow(window));
        PostQuitMessage(0);
    });
    desk.Run(
        [] {
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
            return 0;
        },
        script);
    EXPECT_FALSE(desk.RunFailed());
    EXPECT_EQ(CountOf(WM_PAINT), 1);
}

TEST_F(QueueTest, TimersFireAtEachPeriodOnTheVirtualClock) {
    HWND window = MakeWindow();
    std::int64_t start = desk.NowMilliseconds();
    SetTimer(window, 1, 1000, nullptr);
    SetTimer(window, 2, 2500, nullptr);
    scripted::Script script;
    script.Advance(5).Then([] { PostQuitMessage(0); });
    desk.Run(
        [] {
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
            return 0;
        },
        script);
    std::vector<std::pair<WPARAM, std::int64_t>> fired;
    for (const auto& d : Recorded.log)
        if (d.message == WM_TIMER) fired.emplace_back(d.wParam, d.at - start);
    std::vector<std::pair<WPARAM, std::int64_t>> expected = {
        {1, 1000}, {1, 2000}, {2, 2500}, {1, 3000}, {1, 4000}, {1, 5000}, {2, 5000},
    };
    EXPECT_EQ(fired, expected);
}

TEST_F(QueueTest, ATimerLateByManyPeriodsGivesOneMessageAndCountsOnFromThen) {
    HWND window = MakeWindow();
    SetTimer(window, 1, 1000, nullptr);
    std::int64_t jumped = 0;
    scripted::Script script;
    script.Then([&] {
              JumpClock(60);
              jumped = desk.NowMilliseconds();
          })
        .AdvanceMilliseconds(999)
        .Then([] { EXPECT_EQ(CountOf(WM_TIMER), 1); })
        .AdvanceMilliseconds(1)
        .Then([] {
            EXPECT_EQ(CountOf(WM_TIMER), 2);
            PostQuitMessage(0);
        });
    desk.Run(
        [] {
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
            return 0;
        },
        script);
    EXPECT_FALSE(desk.RunFailed());
    ASSERT_EQ(CountOf(WM_TIMER), 2);
    std::vector<std::int64_t> at;
    for (const auto& d : Recorded.log)
        if (d.message == WM_TIMER) at.push_back(d.at - jumped);
    EXPECT_EQ(at, (std::vector<std::int64_t>{0, 1000}));
}

TEST_F(QueueTest, KillTimerDropsTheMessageOfADueTimer) {
    HWND window = MakeWindow();
    SetTimer(window, 1, 1000, nullptr);
    Recorded.window = [](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER) {
            EXPECT_TRUE(KillTimer(w, 1));
        }
        return std::nullopt;
    };
    scripted::Script script;
    // The timer falls due while a posted message waits before it; that message kills it.
    script.Then([&] {
              JumpClock(5);
              PostMessage(window, WM_USER, 0, 0);
          })
        .Advance(10)
        .Then([] { PostQuitMessage(0); });
    desk.Run(
        [] {
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
            return 0;
        },
        script);
    EXPECT_EQ(CountOf(WM_USER), 1);
    EXPECT_EQ(CountOf(WM_TIMER), 0);
    EXPECT_FALSE(KillTimer(window, 1));
}

TEST_F(QueueTest, DestroyingAWindowDropsItsTimersAndQueuedMessages) {
    HWND doomed = MakeWindow();
    HWND other = MakeWindow(0, 100, 50, doomed);
    SetTimer(doomed, 1, 1000, nullptr);
    PostMessage(doomed, WM_USER, 1, 0);
    PostMessage(other, WM_USER, 2, 0);
    EXPECT_TRUE(DestroyWindow(doomed));
    EXPECT_FALSE(IsWindow(doomed));
    // An owned window outlives its owner.
    EXPECT_TRUE(IsWindow(other));
    EXPECT_FALSE(KillTimer(doomed, 1));
    MSG msg;
    GetMessage(&msg, nullptr, 0, 0);
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PostMessage(doomed, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(doomed, WM_USER, 0, 0), 0);
}

TEST_F(QueueTest, SetTimerRefusals) {
    HWND window = MakeWindow();
    auto callback = [](HWND, UINT, UINT, DWORD) {};
    struct Row {
        const char* name;
        std::function<UINT()> call;
        UINT expected;
    };
    const Row rows[] = {
        {"accepted", [&] { return SetTimer(window, 3, 100, nullptr); }, 3},
        {"set again", [&] { return SetTimer(window, 3, 200, nullptr); }, 3},
        {"no window", [] { return SetTimer(nullptr, 3, 100, nullptr); }, 0},
        {"period 0", [&] { return SetTimer(window, 4, 0, nullptr); }, 0},
        {"a callback", [&] { return SetTimer(window, 5, 100, callback); }, 0},
        {"refused by the test", [&] {
             platform::RefuseTimers(true);
             UINT id = SetTimer(window, 6, 100, nullptr);
             platform::RefuseTimers(false);
             return id;
         }, 0},
        {"accepted after the refusal ends", [&] { return SetTimer(window, 6, 100, nullptr); }, 6},
    };
    for (const Row& row : rows) EXPECT_EQ(row.call(), row.expected) << row.name;
}

TEST_F(QueueTest, WmCreateAnsweringMinusOneDestroysTheWindow) {
    Recorded.window = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CREATE) return -1;
        return std::nullopt;
    };
    EXPECT_EQ(MakeWindow(), nullptr);
    ASSERT_EQ(Recorded.log.size(), 2u);
    EXPECT_EQ(Recorded.log[0].message, WM_CREATE);
    EXPECT_EQ(Recorded.log[1].message, WM_DESTROY);
    EXPECT_TRUE(platform::TopLevelWindows().empty());
}

TEST_F(QueueTest, ShownMinimizedTheWindowGetsTheIconSizeAsSizeMinimized) {
    desk.SetIconSize(48);
    HWND window = MakeWindow(0, 300, 200);
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    ASSERT_EQ(CountOf(WM_SIZE), 1);
    const auto& size = Recorded.log.back();
    EXPECT_EQ(size.message, WM_SIZE);
    EXPECT_EQ(size.wParam, SIZE_MINIMIZED);
    EXPECT_EQ(LOWORD(size.lParam), 48);
    EXPECT_EQ(HIWORD(size.lParam), 48);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 48);
    EXPECT_EQ(platform::GetFramebuffer(window)->pixels.size(), 48u * 48u);
    EXPECT_TRUE(platform::SetClientSize(window, 64, 40));
    EXPECT_EQ(Recorded.log.back().wParam, SIZE_MINIMIZED);
    EXPECT_EQ(Recorded.log.back().lParam, MAKELONG(64, 40));
}

}  // namespace
