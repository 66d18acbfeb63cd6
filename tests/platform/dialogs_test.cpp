// dialogs_test.cpp — modal dialogs and message boxes: templates, controls, the owner's
// disabling, and the loop that keeps timers running while they are open.
#include "tests/harness/harness.h"

#include <gtest/gtest-spi.h>

#include <cstring>

namespace {

using harness::CountOf;
using harness::CoreTest;
using harness::MakeWindow;
using harness::Recorded;

// What the dialog procedure of the tests saw and does.
struct PickState {
    // The lParam of WM_INITDIALOG, which is how the last argument of DialogBoxParam arrives.
    int initParameter = 0;
    // Each WM_COMMAND id in order of arrival, also the ids that the procedure otherwise ignores.
    std::vector<int> commands;
    // Makes the dialog close itself while it is being set up, so a test can open one without a
    // script to answer it.
    bool endOnInit = false;
    int initialRadio = 102;
};
// Shared by the procedure and the tests, because a dialog procedure is a plain function and can
// capture nothing. A test that runs a second dialog must reset it in between, or the commands of
// both add up.
PickState Pick;

// Each way out has its own result, so a test can tell from the number which path closed the
// dialog: 7 from the setup, 42 from OK, IDCANCEL from Cancel, and 9 as the code of a posted quit.
BOOL PickProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Pick.initParameter = static_cast<int>(lParam);
        CheckRadioButton(dialog, 101, 103, Pick.initialRadio);
        if (Pick.endOnInit) EndDialog(dialog, 7);
        return TRUE;
    case WM_COMMAND:
        // Recorded before the inner switch, so that ids without a case, such as 103 and 140, are
        // seen too.
        Pick.commands.push_back(static_cast<int>(wParam));
        switch (wParam) {
        case 101:
            // Button 101 is the one radio button whose click moves the check mark. 103 is left
            // without a case, so that a test can see that a click alone changes nothing.
            CheckRadioButton(dialog, 101, 103, 101);
            return TRUE;
        case 130:
            // No EndDialog here: the dialog has to close because of the quit message itself.
            PostQuitMessage(9);
            return TRUE;
        case IDOK:
            EndDialog(dialog, 42);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return TRUE;
        }
    default:
        return FALSE;
    }
}

class DialogTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Pick outlives the single test, so the commands and flags of the one before must go.
        Pick = PickState{};
    }
};

// Gives all checked ids and not just the first, so that two marks in one group would show up in
// the comparison.
std::vector<int> CheckedRadios(HWND dialog) {
    std::vector<int> checked;
    for (int id : {101, 102, 103})
        if (IsDlgButtonChecked(dialog, id)) checked.push_back(id);
    return checked;
}

TEST_F(DialogTest, TemplatesAreFoundInAnyLetterCaseAndAMissingOneGivesMinusOne) {
    // With this set both dialogs below end during their setup, and no desk run is needed.
    Pick.endOnInit = true;
    HWND owner = MakeWindow();
    // -1 cannot be mistaken for a dialog that ran, since the procedure would have ended it with 7.
    EXPECT_EQ(DialogBox(nullptr, "NOSUCH", owner, PickProcedure), -1);
    EXPECT_EQ(DialogBox(nullptr, "pIcK", owner, PickProcedure), 7);
    EXPECT_EQ(DialogBoxParam(nullptr, "pick", owner, PickProcedure, 1234), 7);
    EXPECT_EQ(Pick.initParameter, 1234);
    EXPECT_EQ(platform::ActiveDialog(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, TheOwnerIsDisabledWhileOpenAndTimersKeepFiring) {
    // Declared outside the program because the script steps compare against it; the program fills
    // it in before the dialog opens, so the steps see the real window.
    HWND owner = nullptr;
    scripted::Script script;
    // Three seconds with a 1000 ms timer make the three WM_TIMER messages counted below, all
    // delivered while the dialog's loop is running.
    script.Advance(3)
        .Then([&] {
            HWND dialog = platform::ActiveDialog();
            // ASSERT leaves only this lambda, not the test; the script still goes on to the click.
            ASSERT_NE(dialog, nullptr);
            EXPECT_STREQ(platform::GetDialogTemplate(dialog)->name, "PICK");
            EXPECT_EQ(platform::GetWindowInfo(dialog).owner, owner);
            EXPECT_TRUE(platform::GetWindowInfo(dialog).isDialog);
            EXPECT_FALSE(IsWindowEnabled(owner));
            EXPECT_FALSE(platform::ChooseMenuCommand(owner, SC_CLOSE));
            EXPECT_EQ(CountOf(WM_TIMER), 3);
        })
        .Click(IDOK);
    int result = desk.Run(
        [&] {
            owner = MakeWindow();
            SetTimer(owner, 1, 1000, nullptr);
            int answer = DialogBox(nullptr, "PICK", owner, PickProcedure);
            // Checked inside the program right after DialogBox returns, since the owner must be
            // usable again before the caller's next statement.
            EXPECT_TRUE(IsWindowEnabled(owner));
            EXPECT_EQ(platform::ActiveDialog(), nullptr);
            EXPECT_EQ(platform::TopLevelWindows(), std::vector<HWND>{owner});
            return answer;
        },
        script);
    EXPECT_EQ(result, 42);
}

TEST_F(DialogTest, OnlyTheProcedureChecksRadioButtons) {
    scripted::Script script;
    script.Then([] { EXPECT_EQ(CheckedRadios(platform::ActiveDialog()), std::vector<int>{102}); })
        .Click(103)
        .Then([] { EXPECT_EQ(CheckedRadios(platform::ActiveDialog()), std::vector<int>{102}); })
        .Click(101)
        .Then([] { EXPECT_EQ(CheckedRadios(platform::ActiveDialog()), std::vector<int>{101}); })
        .Escape();
    EXPECT_EQ(desk.Run([] { return DialogBox(nullptr, "PICK", nullptr, PickProcedure); }, script), IDCANCEL);
    // The click on 103 did reach the procedure although the mark stayed at 102, and Escape arrived
    // as an ordinary IDCANCEL command.
    EXPECT_EQ(Pick.commands, (std::vector<int>{103, 101, IDCANCEL}));
}

TEST_F(DialogTest, ClicksReachOnlyButtonsAndEnterTakesTheDefaultPushButton) {
    scripted::Script script;
    script.Then([] {
              HWND dialog = platform::ActiveDialog();
              EXPECT_FALSE(platform::ClickControl(dialog, 110)) << "an edit control";
              EXPECT_FALSE(platform::ClickControl(dialog, 120)) << "a group box";
              EXPECT_FALSE(platform::ClickControl(dialog, 999)) << "no such control";
              EXPECT_FALSE(platform::TypeText(dialog, 101, "x")) << "typing into a button";
          })
        .Type(110, "typed")
        .Then([] {
            char text[16];
            // The count leaves out the terminating zero: "typed" gives 5.
            EXPECT_EQ(GetDlgItemText(platform::ActiveDialog(), 110, text, sizeof text), 5);
            EXPECT_STREQ(text, "typed");
        })
        .Enter();
    // The result 42 shows that Enter was delivered as IDOK in this dialog.
    EXPECT_EQ(desk.Run([] { return DialogBox(nullptr, "PICK", nullptr, PickProcedure); }, script), 42);

    // The first run has already recorded its own command; without the reset the list compared at
    // the end would begin with it.
    Pick = PickState{};
    scripted::Script plain;
    // Here Enter sends 140, which the procedure records but does not act on. The dialog stays
    // open, so the script needs the click on OK to finish the run.
    plain.Enter().Click(IDOK);
    EXPECT_EQ(desk.Run([] { return DialogBox(nullptr, "PLAIN", nullptr, PickProcedure); }, plain), 42);
    EXPECT_EQ(Pick.commands, (std::vector<int>{140, IDOK}));
}

// One call of GetDlgItemText: the text in the control, the buffer size given, and what must come
// back. The size includes the terminating zero, so "report" in 4 leaves room for "rep", and in 1
// for nothing but the zero. A character of several bytes that does not fit whole is dropped whole.
struct CutRow {
    const char* text;
    int size;
    const char* expected;
};
const CutRow kCutRows[] = {
    {"report", 16, "report"},
    {"report", 7, "report"},
    {"report", 4, "rep"},
    {"report", 1, ""},
    {"d\xC3\xAD" "a", 3, "d"},   // the two bytes of i-acute do not fit in 2
    {"d\xC3\xAD" "a", 4, "d\xC3\xAD"},
    {"x\xE2\x82\xAC", 4, "x"},   // the euro sign needs 3 bytes
    {"x\xE2\x82\xAC", 5, "x\xE2\x82\xAC"},
};

// Goes through the table during WM_INITDIALOG, when the controls already exist, and then closes
// the dialog, so no script is needed.
BOOL CuttingProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    for (const CutRow& row : kCutRows) {
        SetDlgItemText(dialog, 110, row.text);
        char buffer[16];
        // With '#' in place of zeros, the end of the string in the buffer must have been written
        // by the call and cannot be left over.
        std::memset(buffer, '#', sizeof buffer);
        int count = GetDlgItemText(dialog, 110, buffer, row.size);
        EXPECT_STREQ(buffer, row.expected) << row.text << " in " << row.size;
        // The count is in bytes after the cut, not the length of the full text: 1 for the first
        // i-acute row and 3 for the second.
        EXPECT_EQ(count, static_cast<int>(std::strlen(row.expected))) << row.text << " in " << row.size;
    }
    // An unknown control must still empty the buffer, not just return 0, so that the caller never
    // reads old contents.
    char buffer[4] = "###";
    EXPECT_EQ(GetDlgItemText(dialog, 999, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // The 0 is the result the test expects; a missing template would have given -1.
    EndDialog(dialog, 0);
    return TRUE;
}

TEST_F(DialogTest, GetDlgItemTextCutsOnCharacterBoundaries) {
    EXPECT_EQ(DialogBox(nullptr, "PICK", nullptr, CuttingProcedure), 0);
}

TEST_F(DialogTest, AQuitInsideTheDialogEndsItAndTheOuterLoop) {
    scripted::Script script;
    script.Click(130);
    int result = desk.Run(
        [] {
            HWND owner = MakeWindow();
            int answer = DialogBox(nullptr, "PICK", owner, PickProcedure);
            // Nobody called EndDialog; the quit closes the dialog as if it had been cancelled.
            EXPECT_EQ(answer, IDCANCEL);
            MSG msg;
            // The dialog's loop met the quit first, yet the outer loop must still receive it, with
            // its exit code 9. Were it swallowed there, the program would go on running after it
            // was told to stop.
            EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
            return static_cast<int>(msg.wParam);
        },
        script);
    EXPECT_EQ(result, 9);
}

TEST_F(DialogTest, AMessageBoxFromATimerInsideTheDialogIsTheOneAnswered) {
    HWND owner = nullptr;
    int inner = 0;
    // Runs in the owner's window procedure, called from the dialog's loop. The box therefore opens
    // on top of a dialog whose DialogBox call has not returned yet.
    Recorded.window = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_TIMER) return std::nullopt;
        // Stopped before the box opens: timers go on while a box waits, and another tick would
        // open a second box inside the first.
        KillTimer(owner, 1);
        inner = MessageBox(platform::ActiveDialog(), "Save now?", "Notice", MB_YESNO);
        return 0;
    };
    scripted::Script script;
    script.Advance(1)
        .Then([&] {
            platform::MessageBoxInfo box;
            ASSERT_TRUE(platform::GetOpenMessageBox(&box));
            EXPECT_EQ(box.text, "Save now?");
            HWND dialog = platform::ActiveDialog();
            EXPECT_EQ(box.owner, dialog);
            // The disabling is chained: the dialog has disabled the main window, and the box now
            // disables the dialog.
            EXPECT_FALSE(IsWindowEnabled(dialog));
            EXPECT_FALSE(platform::ClickControl(dialog, IDOK)) << "a dialog under a box takes no clicks";
            EXPECT_FALSE(platform::AnswerMessageBox(IDCANCEL)) << "a Yes/No box has no Cancel";
        })
        .Answer(IDNO)
        .Then([&] {
            // By this step MessageBox has returned inside the timer handler. Only the innermost
            // link is undone: the dialog is enabled again, but the main window stays disabled
            // until the dialog closes.
            EXPECT_EQ(inner, IDNO);
            EXPECT_TRUE(IsWindowEnabled(platform::ActiveDialog()));
            EXPECT_FALSE(IsWindowEnabled(owner));
        })
        .Click(IDOK);
    int result = desk.Run(
        [&] {
            owner = MakeWindow();
            SetTimer(owner, 1, 1000, nullptr);
            return DialogBox(nullptr, "PICK", owner, PickProcedure);
        },
        script);
    EXPECT_EQ(result, 42);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].answer, IDNO);
}

TEST_F(DialogTest, MessageBoxesTakeOnlyTheirOwnButtons) {
    // What a box of one style does with one answer. The result column counts only where the answer
    // is taken; the 0 in the other rows is never compared. An OK box takes IDCANCEL as well but
    // reports IDOK, as it has no other button.
    struct Row {
        UINT style;
        int answer;
        bool taken;
        int result;
    };
    const Row rows[] = {
        {MB_OK, IDOK, true, IDOK},
        {MB_OK, IDCANCEL, true, IDOK},
        {MB_OK, IDYES, false, 0},
        {MB_YESNOCANCEL | MB_ICONEXCLAMATION, IDNO, true, IDNO},
        {MB_YESNOCANCEL, IDCANCEL, true, IDCANCEL},
        {MB_YESNOCANCEL, IDOK, false, 0},
        {MB_YESNO, IDCANCEL, false, 0},
        {MB_OKCANCEL, IDCANCEL, true, IDCANCEL},
    };
    for (const Row& row : rows) {
        scripted::Script script;
        // Calls the platform directly instead of using the script's Answer step, because the test
        // needs the returned bool of a refusal.
        script.Then([&] {
            EXPECT_EQ(platform::AnswerMessageBox(row.answer), row.taken) << row.style << " " << row.answer;
            // A refused answer leaves the box open for the one that fits.
            if (!row.taken) {
                // The refused rows are of type OK, Yes/No or Yes/No/Cancel, so IDOK or IDYES
                // always fits. The mask strips the icon bits before the comparison. Without this
                // second answer the run would fail with a box still open.
                EXPECT_TRUE(platform::AnswerMessageBox((row.style & MB_TYPEMASK) == MB_OK ? IDOK : IDYES));
            }
        });
        int answer = desk.Run([&] { return MessageBox(nullptr, "question", "Q", row.style); }, script);
        if (row.taken) {
            EXPECT_EQ(answer, row.result) << row.style << " " << row.answer;
        }
    }
    EXPECT_FALSE(platform::AnswerMessageBox(IDOK)) << "no box is open";
}

TEST_F(DialogTest, AMessageBoxDisablesItsOwnerAndShowsTheDefaultCaption) {
    HWND owner = MakeWindow();
    EnableWindow(owner, TRUE);
    // Disabled from the start, to tell "put back the earlier state" from "enable the owner when
    // the box closes".
    HWND already = MakeWindow(WS_DISABLED);
    // One queued answer for each box, so the script can stay empty.
    desk.QueueAnswer(IDOK);
    desk.QueueAnswer(IDOK);
    scripted::Script script;
    int result = desk.Run(
        [&] {
            MessageBox(owner, "Cannot open the log file.", nullptr, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_TRUE(IsWindowEnabled(owner));
            MessageBox(already, "Again.", "Hourvex", MB_OK);
            EXPECT_FALSE(IsWindowEnabled(already)) << "re-enabling keeps the state from before";
            return 0;
        },
        script);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(desk.Boxes().size(), 2u);
    EXPECT_EQ(desk.Boxes()[0].caption, "Error");
    EXPECT_EQ(desk.Boxes()[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(desk.Boxes()[1].caption, "Hourvex");
}

TEST_F(DialogTest, TheDeskFailsClearlyWhenABoxIsLeftUnanswered) {
    // Starts at 0 so that the -1 checked below must come from the failed run.
    int result = 0;
    EXPECT_NONFATAL_FAILURE(
        result = desk.Run([] { return MessageBox(nullptr, "The disk is full.", nullptr, MB_OK); }, scripted::Script{}),
        "the message box \"The disk is full.\"");
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(desk.RunFailed());
    EXPECT_TRUE(platform::TopLevelWindows().empty()) << "a failed run leaves a fresh state";
}

TEST_F(DialogTest, TheDeskNamesTheStepThatFindsNothingToActOn) {
    scripted::Script script;
    script.Click(IDOK);
    EXPECT_NONFATAL_FAILURE(desk.Run([] { return MessageBox(nullptr, "Busy", nullptr, MB_OK); }, script),
                            "Click(1), failed: no dialog is open");

    // An empty script leaves the dialog waiting. The failure names it by its template, as a
    // message box is named by its text.
    scripted::Script dialogLeftOpen;
    EXPECT_NONFATAL_FAILURE(desk.Run([] { return DialogBox(nullptr, "PICK", nullptr, PickProcedure); }, dialogLeftOpen),
                            "the dialog PICK is open");
}

}  // namespace
