// messages_test.cpp — the message queue and the timers on every presentation: what GetMessage
// gives in which order, and how timers are delivered, killed and refused.
#include "tests/harness/presentations.h"

namespace {

using namespace harness;

// The tests arrange posted messages, invalidations and timers, then check what comes out, either
// by calling GetMessage themselves or by scripting steps around Run. Time passes through
// desk.Elapse or an Until condition, and checks against the presentation's clock are lower bounds.
// Recorded keeps the log and the optional hook that answers messages; its quitOnDestroy is turned
// off in the tests where a destroyed window must not end the message flow.
template <class Stage>
class MessageContract : public On<Stage> {};
TYPED_TEST_SUITE(MessageContract, Presentations, PresentationName);

// Takes messages until the loop ends, then `more` after it, recording (message, wParam).
int TakeMessages(std::vector<std::pair<UINT, WPARAM>>& taken, int more) {
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        taken.emplace_back(msg.message, msg.wParam);
        DispatchMessage(&msg);
    }
    // WM_QUIT makes GetMessage return 0, so the loop body never sees it. It is recorded here, and
    // its code is saved before the reads below overwrite msg.
    taken.emplace_back(msg.message, msg.wParam);
    int code = static_cast<int>(msg.wParam);
    // Ask for no more messages than are certain to come, since GetMessage waits on an empty queue.
    // An undispatched WM_PAINT would be given again and hide the timer behind it.
    for (int i = 0; i < more; ++i) {
        GetMessage(&msg, nullptr, 0, 0);
        taken.emplace_back(msg.message, msg.wParam);
        if (msg.message != WM_QUIT) DispatchMessage(&msg);
    }
    return code;
}

TYPED_TEST(MessageContract, PostedMessagesComeFirstThenQuitThenPaintThenADueTimer) {
    HWND window = nullptr;
    std::vector<std::pair<UINT, WPARAM>> taken;
    this->Then("post, invalidate, quit, and let the timer fall due", [&] {
        PostMessage(window, WM_USER, 1, 0);
        PostMessage(window, WM_USER, 2, 0);
        InvalidateRect(window, nullptr, TRUE);
        PostQuitMessage(5);
        // Twice the 20 ms period passes before the loop reads again, so everything is pending at
        // once and the order comes from priority, not time: the quit was posted after the
        // invalidation yet comes out before the paint.
        SetTimer(window, 7, 20, nullptr);
        this->desk.Elapse(40);
    });
    int result = this->Run([&] {
        window = MakeWindow(WS_VISIBLE);
        return TakeMessages(taken, 2);
    });
    EXPECT_EQ(result, 5);
    // The leading paint comes from the window being shown, before the step runs.
    std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_PAINT, 0}, {WM_USER, 1}, {WM_USER, 2}, {WM_QUIT, 5}, {WM_PAINT, 0}, {WM_TIMER, 7},
    };
    EXPECT_EQ(taken, expected);
}

TYPED_TEST(MessageContract, PaintsComeOldestInvalidationFirst) {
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
    // Invalidating again does not renew a window's age: second keeps its place ahead of first.
    InvalidateRect(second, nullptr, FALSE);
    MSG a, b;
    GetMessage(&a, nullptr, 0, 0);
    // Dispatching validates second; left undispatched, it would be given again instead of first.
    DispatchMessage(&a);
    GetMessage(&b, nullptr, 0, 0);
    DispatchMessage(&b);
    EXPECT_EQ(a.hwnd, second);
    EXPECT_EQ(b.hwnd, first);
}

TYPED_TEST(MessageContract, AProcedureLeavingPaintToTheDefaultIsNotPaintedAgain) {
    HWND window = MakeWindow(WS_VISIBLE);
    this->Then("quit", [&] {
        EXPECT_TRUE(IsWindow(window));
        PostQuitMessage(0);
    });
    this->Run(MessageLoop);
    // If the default handling left the window invalid, WM_PAINT would keep coming and the count
    // would pass 1.
    EXPECT_EQ(CountOf(WM_PAINT), 1);
}

TYPED_TEST(MessageContract, WmCreateAnsweringMinusOneDestroysTheWindow) {
    Recorded.window = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_CREATE) return -1;
        return std::nullopt;
    };
    Recorded.quitOnDestroy = false;
    EXPECT_EQ(MakeWindow(), nullptr);
    // Asserted because the entries are indexed next; a size of 2 also means that creation stopped
    // without logging another message.
    ASSERT_EQ(Recorded.log.size(), 2u);
    EXPECT_EQ(Recorded.log[0].message, WM_CREATE);
    EXPECT_EQ(Recorded.log[1].message, WM_DESTROY);
    EXPECT_TRUE(platform::TopLevelWindows().empty());
}

TYPED_TEST(MessageContract, DestroyingAWindowDropsItsTimersAndQueuedMessages) {
    Recorded.quitOnDestroy = false;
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
    // The message to doomed was posted first, so getting other's here shows that the destroyed
    // window's was removed.
    GetMessage(&msg, nullptr, 0, 0);
    EXPECT_EQ(msg.hwnd, other);
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PostMessage(doomed, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(doomed, WM_USER, 0, 0), 0);
}

TYPED_TEST(MessageContract, TimerMessagesComeWhenDueNeverBefore) {
    constexpr UINT PERIOD_MS = 40;
    std::vector<std::int64_t> ticks;
    Recorded.window = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_TIMER) return std::nullopt;
        ticks.push_back(platform::CurrentPresentation()->NowMilliseconds());
        if (ticks.size() == 3) DestroyWindow(window);
        return 0;
    };
    std::int64_t started = 0;
    this->Until("three ticks", [&] { return ticks.size() == 3; });
    this->Run([&] {
        HWND clock = MakeClock();
        // Read before SetTimer, so the measured time is never shorter than the timer's own and a
        // punctual tick cannot look early.
        started = platform::CurrentPresentation()->NowMilliseconds();
        SetTimer(clock, 1, PERIOD_MS, nullptr);
        return MessageLoop();
    });
    ASSERT_EQ(ticks.size(), 3u);
    // The ticks are bounded from below at 40, 80 and 120 ms after the start; a late one is
    // allowed.
    for (std::size_t i = 0; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i] - started, static_cast<std::int64_t>((i + 1) * PERIOD_MS)) << "tick " << i;
}

TYPED_TEST(MessageContract, KillTimerDropsTheMessageOfADueTimer) {
    HWND window = nullptr;
    Recorded.window = [](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER) {
            EXPECT_TRUE(KillTimer(w, 1));
        }
        return std::nullopt;
    };
    std::int64_t killed = 0;
    // The timer falls due while a posted message waits before it; that message kills it.
    this->Then("let the timer fall due behind a message", [&] {
        // Posted messages go ahead of timers, so even with the 20 ms timer due, WM_USER is handled
        // first and KillTimer still finds the timer.
        this->desk.Elapse(40);
        PostMessage(window, WM_USER, 0, 0);
        killed = platform::CurrentPresentation()->NowMilliseconds();
    });
    // The 100 ms are five periods, room for a surviving timer to show itself.
    this->Until("the timer's periods pass", [&] {
        return platform::CurrentPresentation()->NowMilliseconds() >= killed + 100;
    });
    this->Then("quit", [] { PostQuitMessage(0); });
    this->Run([&] {
        window = MakeWindow();
        SetTimer(window, 1, 20, nullptr);
        return MessageLoop();
    });
    EXPECT_EQ(CountOf(WM_USER), 1);
    EXPECT_EQ(CountOf(WM_TIMER), 0);
    EXPECT_FALSE(KillTimer(window, 1));
}

TYPED_TEST(MessageContract, SetTimerRefusals) {
    HWND window = MakeWindow();
    auto callback = [](HWND, UINT, UINT, DWORD) {};
    struct Row {
        const char* name;
        std::function<UINT()> call;
        UINT expected;
    };
    // The rows run in order on one window. SetTimer answers with the id it was given, or 0 for a
    // refusal.
    const Row rows[] = {
        {"accepted", [&] { return SetTimer(window, 3, 100, nullptr); }, 3},
        {"set again", [&] { return SetTimer(window, 3, 200, nullptr); }, 3},
        {"no window", [] { return SetTimer(nullptr, 3, 100, nullptr); }, 0},
        {"period 0", [&] { return SetTimer(window, 4, 0, nullptr); }, 0},
        {"a callback", [&] { return SetTimer(window, 5, 100, callback); }, 0},
        {"refused by the test", [&] {
             platform::RefuseTimers(true);
             UINT id = SetTimer(window, 6, 100, nullptr);
             // The refusal lasts until it is lifted, so without this the last row would get 0
             // instead of 6.
             platform::RefuseTimers(false);
             return id;
         }, 0},
        {"accepted after the refusal ends", [&] { return SetTimer(window, 6, 100, nullptr); }, 6},
    };
    for (const Row& row : rows) EXPECT_EQ(row.call(), row.expected) << row.name;
}

}  // namespace
