// queue_test.cpp — the timers on the scripted presentation's virtual clock, to the millisecond:
// each period, a late timer's one message, and the icon's size for a window shown minimized.
// What every presentation shares is in the contract tests.
#include "tests/harness/harness.h"

namespace {

using harness::CountOf;
using harness::CoreTest;
using harness::MakeWindow;
using harness::MessageLoop;
using harness::Recorded;

class QueueTest : public CoreTest {
protected:
    // The clock jumps, as when the machine was busy or asleep: due timers are late.
    void JumpClock(int minutes) { desk.SetLocalTime(2026, 3, 5, 14, 7 + minutes, 0); }
};

TEST_F(QueueTest, TimersFireAtEachPeriodOnTheVirtualClock) {
    HWND window = MakeWindow();
    std::int64_t start = desk.NowMilliseconds();
    SetTimer(window, 1, 1000, nullptr);
    SetTimer(window, 2, 2500, nullptr);
    scripted::Script script;
    script.Advance(5).Then([] { PostQuitMessage(0); });
    desk.Run(MessageLoop, script);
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
    desk.Run(MessageLoop, script);
    EXPECT_FALSE(desk.RunFailed());
    ASSERT_EQ(CountOf(WM_TIMER), 2);
    std::vector<std::int64_t> at;
    for (const auto& d : Recorded.log)
        if (d.message == WM_TIMER) at.push_back(d.at - jumped);
    EXPECT_EQ(at, (std::vector<std::int64_t>{0, 1000}));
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
