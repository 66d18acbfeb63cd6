// desk_test.cpp — the scripted desk itself: what it records of the message boxes, and how it
// fails a run that it cannot carry on, naming what was open.
#include "tests/harness/harness.h"

#include <gtest/gtest-spi.h>

namespace {

using harness::CoreTest;
using harness::MakeWindow;
using harness::RecordingDialogProcedure;

// Runs small programs on the scripted desk and checks the desk's own bookkeeping. A run takes a
// program and a script; the script acts whenever the program waits in a box, a dialog or the
// message loop. Afterwards the tests read the recorded boxes, the clock and the failure state, and
// expected failures are caught by a part of their text.
class DeskTest : public CoreTest {};

TEST_F(DeskTest, BoxesAreRecordedWithTheirCaptionStyleAndAnswer) {
    // The two sources of answers are mixed on purpose: the queued IDOK goes to the first box and
    // the script's IDNO to the second.
    desk.QueueAnswer(IDOK);
    scripted::Script script;
    script.Answer(IDNO);
    desk.Run(
        [] {
            HWND owner = MakeWindow();
            MessageBox(owner, "Cannot open the log file.", nullptr, MB_OK | MB_ICONEXCLAMATION);
            return MessageBox(owner, "Merge?", "Notice", MB_YESNOCANCEL);
        },
        script);
    ASSERT_EQ(desk.Boxes().size(), 2u);
    // The program passed a null caption; the record holds the text shown in its place.
    EXPECT_EQ(desk.Boxes()[0].caption, "Error");
    EXPECT_EQ(desk.Boxes()[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(desk.Boxes()[0].answer, IDOK);
    EXPECT_EQ(desk.Boxes()[1].caption, "Notice");
    EXPECT_EQ(desk.Boxes()[1].answer, IDNO);
    EXPECT_EQ(desk.BoxTexts(), (std::vector<std::string>{"Cannot open the log file.", "Merge?"}));
}

TEST_F(DeskTest, TheDeskFailsClearlyWhenABoxIsLeftUnanswered) {
    int result = 0;
    EXPECT_NONFATAL_FAILURE(
        result = desk.Run([] { return MessageBox(nullptr, "The disk is full.", nullptr, MB_OK); }, scripted::Script{}),
        "the message box \"The disk is full.\"");
    // The box never returned to the program, so the result is the desk's own -1, not a button.
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(desk.RunFailed());
    EXPECT_TRUE(platform::TopLevelWindows().empty()) << "a failed run leaves a fresh state";
}

TEST_F(DeskTest, TheDeskNamesTheStepThatFindsNothingToActOn) {
    scripted::Script script;
    // IDOK is 1, hence "Click(1)" in the failure text. An open message box does not count as a
    // dialog to click in.
    script.Click(IDOK);
    EXPECT_NONFATAL_FAILURE(desk.Run([] { return MessageBox(nullptr, "Busy", nullptr, MB_OK); }, script),
                            "Click(1), failed: no dialog is open");

    scripted::Script dialogLeftOpen;
    EXPECT_NONFATAL_FAILURE(
        desk.Run([] { return DialogBox(nullptr, "PICK", nullptr, RecordingDialogProcedure); }, dialogLeftOpen),
        "the dialog PICK is open");
}

// The clock moves to the limit and no further; a condition that held by then passes, even
// when the program ended first.
TEST_F(DeskTest, AnUntilThatNeverHoldsFailsAtItsLimit) {
    scripted::Script never;
    never.AdvanceUntil("a box", [] { return platform::GetOpenMessageBox(nullptr); }, 5000);
    // Read before the run, so that the difference below is the time spent waiting and not the
    // clock's absolute value.
    std::int64_t started = desk.NowMilliseconds();
    EXPECT_NONFATAL_FAILURE(desk.Run(harness::MessageLoop, never), "Until(a box), failed: the condition did not hold");
    EXPECT_EQ(desk.NowMilliseconds() - started, 5000);

    scripted::Script ended;
    // The timer destroys the window after 1000 ms and that ends the program, well before the 5000
    // ms limit; the condition is true by then, so the step passes.
    ended.AdvanceUntil("the window gone", [] { return platform::TopLevelWindows().empty(); }, 5000);
    desk.Run(
        [] {
            HWND window = MakeWindow();
            SetTimer(window, 1, 1000, nullptr);
            harness::Recorded.window = [](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (message == WM_TIMER) DestroyWindow(w);
                return std::nullopt;
            };
            harness::Recorded.quitOnDestroy = true;
            return harness::MessageLoop();
        },
        ended);
    EXPECT_FALSE(desk.RunFailed());
}

}  // namespace
