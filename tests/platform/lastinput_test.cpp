// lastinput_test.cpp — the desktop's last input and lock as GetLastInputInfo tells them, and
// the notice NotifyLastInput asks for: when it comes, and that one waiting stands for many.
#include "tests/harness/harness.h"

namespace {

using harness::CoreTest;
using harness::MakeWindow;

class LastInputTest : public CoreTest {};

constexpr UINT NOTICE = WM_USER + 7;
constexpr UINT TIMER = 1;

// Runs the message loop until timer 1 fires, counting the notices that arrive meanwhile.
int NoticesUntilTheTimer() {
    int notices = 0;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) && msg.message != WM_TIMER)
        if (msg.message == NOTICE) ++notices;
    return notices;
}

TEST_F(LastInputTest, WhatTheDesktopTellsOrFalseWhenItTellsNeither) {
    struct Row {
        bool inputTimes, lockState;
        BOOL result;
        DWORD idle;      // GetTickCount() - dwTime
        BOOL locked;
    } rows[] = {
        {false, false, FALSE, 0, FALSE},
        {true, false, TRUE, 100000, FALSE},
        {false, true, TRUE, 0, TRUE},
        {true, true, TRUE, 100000, TRUE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "input " << row.inputTimes << ", lock " << row.lockState);
        desk.ReportPerson(row.inputTimes, row.lockState);
        LASTINPUTINFO info{sizeof info, 12345, 7};
        BOOL result = -1;
        DWORD idle = 0;
        scripted::Script script;
        script.Input().Lock().Advance(100);
        desk.Run(
            [&] {
                SetTimer(MakeWindow(), TIMER, 100000, nullptr);
                NoticesUntilTheTimer();
                result = GetLastInputInfo(&info);
                idle = GetTickCount() - info.dwTime;
                return 0;
            },
            script);
        EXPECT_EQ(result, row.result);
        if (!row.result) {
            EXPECT_EQ(info.dwTime, 12345u) << "left untouched";
            EXPECT_EQ(info.fLocked, 7);
            continue;
        }
        EXPECT_EQ(idle, row.idle);
        EXPECT_EQ(info.fLocked, row.locked);
    }
    LASTINPUTINFO wrongSize{sizeof(LASTINPUTINFO) + 4, 0, FALSE};
    desk.ReportPerson(true, true);
    EXPECT_FALSE(GetLastInputInfo(&wrongSize));
    EXPECT_FALSE(GetLastInputInfo(nullptr));
}

TEST_F(LastInputTest, NoticesComeAtTheIdleTimeAtTheInputAfterAndAtLockAndUnlock) {
    desk.ReportPerson(true, true);
    std::vector<int> notices;
    scripted::Script script;
    // Idle 59 s, input: nothing yet. Idle 60 s: one; input after it: one. Lock, unlock: one each.
    script.Advance(59).Input().Advance(61).Input().Lock().Unlock().Advance(200);
    desk.Run(
        [&] {
            HWND window = MakeWindow();
            EXPECT_TRUE(NotifyLastInput(window, NOTICE, 60000));
            SetTimer(window, TIMER, 59000, nullptr);
            for (int i = 0; i < 4; ++i) notices.push_back(NoticesUntilTheTimer());
            EXPECT_FALSE(NotifyLastInput(reinterpret_cast<HWND>(0x7777), NOTICE, 60000));
            return 0;
        },
        script);
    // Timer periods end at 59, 118, 177 and 236 s: the alarm at 119 s (60 s after the input at
    // 59), the input, lock and unlock at 120 s, and the alarm again at 180 s.
    EXPECT_EQ(notices, (std::vector<int>{0, 0, 4, 1}));
}

TEST_F(LastInputTest, OneNoticeWaitingStandsForAllAndANullWindowEndsThem) {
    HWND window = MakeWindow();
    EXPECT_TRUE(NotifyLastInput(window, NOTICE, 60000));
    platform::InputStateChanged();
    platform::InputStateChanged();
    MSG msg;
    int waiting = 0;
    while (PeekMessage(&msg, window, NOTICE, NOTICE, PM_REMOVE)) ++waiting;
    EXPECT_EQ(waiting, 1);
    EXPECT_TRUE(NotifyLastInput(nullptr, 0, 0));
    platform::InputStateChanged();
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

}  // namespace
