// dialogs_test.cpp — modal dialogs and message boxes on every presentation: a person's acts
// give the procedure their commands and answers, and the owner is disabled while one is open.
#include "tests/harness/presentations.h"

#include <cstring>

namespace {

using namespace harness;

// Fixture without state of its own, for the tests that drive the harness's
// RecordingDialogProcedure or a plain message box. They reset Recorded by hand for each row, while
// the PICK tests use PickContract, whose constructor resets Pick.
template <class Stage>
class DialogContract : public On<Stage> {};
TYPED_TEST_SUITE(DialogContract, Presentations, PresentationName);

// What the PICK dialog's procedure saw and does.
struct PickState {
    // The lParam of WM_INITDIALOG, which carries DialogBoxParam's last argument.
    int initParameter = 0;
    // The command ids in order of arrival, stored before the procedure acts on them, so the one
    // that ends the dialog is here too.
    std::vector<int> commands;
    // Ends the dialog with 7 during WM_INITDIALOG, so a test can call DialogBox without queuing
    // any act of a person.
    bool endOnInit = false;
    int initialRadio = 102;
};
// Global because a dialog procedure is a plain function: the test sets the options here and reads
// back what the procedure stored.
PickState Pick;

// Each way out has its own result, so a test can tell them apart: 7 from the initialisation, 42
// from OK, IDCANCEL from Cancel. Ids without a case, such as 103 and 140, are recorded and change
// nothing, so the dialog stays open after them.
BOOL PickProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        Pick.initParameter = static_cast<int>(lParam);
        CheckRadioButton(dialog, 101, 103, Pick.initialRadio);
        if (Pick.endOnInit) EndDialog(dialog, 7);
        return TRUE;
    case WM_COMMAND:
        Pick.commands.push_back(static_cast<int>(wParam));
        switch (wParam) {
        case 101:
            CheckRadioButton(dialog, 101, 103, 101);
            return TRUE;
        case 130:
            // There is no EndDialog here: the dialog has to end because of the quit message alone,
            // which is what AQuitInsideTheDialogEndsItAndTheOuterLoop checks.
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

template <class Stage>
class PickContract : public On<Stage> {
protected:
    // Pick outlives a test, so each one starts from the defaults; a test that opens a second
    // dialog and compares commands has to reset it again itself.
    PickContract() { Pick = PickState{}; }
};
TYPED_TEST_SUITE(PickContract, Presentations, PresentationName);

// Asks for all three buttons rather than stopping at the first, so a mark left behind on a second
// button shows up in the comparison. The ids come out in ascending order.
std::vector<int> CheckedRadios(HWND dialog) {
    std::vector<int> checked;
    for (int id : {101, 102, 103})
        if (IsDlgButtonChecked(dialog, id)) checked.push_back(id);
    return checked;
}

// No step is queued and Run is not used: endOnInit closes each dialog that opens before a person
// could act. That makes 7 the sign that the template was found, against -1 for a missing one.
TYPED_TEST(PickContract, TemplatesAreFoundInAnyLetterCaseAndAMissingOneGivesMinusOne) {
    Pick.endOnInit = true;
    HWND owner = MakeWindow();
    EXPECT_EQ(DialogBox(nullptr, "NOSUCH", owner, PickProcedure), -1);
    EXPECT_EQ(DialogBox(nullptr, "pIcK", owner, PickProcedure), 7);
    EXPECT_EQ(DialogBoxParam(nullptr, "pick", owner, PickProcedure, 1234), 7);
    EXPECT_EQ(Pick.initParameter, 1234);
    EXPECT_EQ(platform::ActiveDialog(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// The dialog is opened right after SetTimer, so the three WM_TIMER messages can only be counted if
// the dialog's own loop dispatches messages for other windows. Only then is the state inspected
// and OK clicked.
TYPED_TEST(PickContract, TheOwnerIsDisabledWhileOpenAndTimersKeepFiring) {
    HWND owner = nullptr;
    this->Until("three timer messages", [] { return CountOf(WM_TIMER) >= 3; });
    // Captured by reference because owner is still null when this step is queued; it gets its
    // window inside Run.
    this->Then("look at the dialog and its owner", [&] {
        HWND dialog = platform::ActiveDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_STREQ(platform::GetDialogTemplate(dialog)->name, "PICK");
        EXPECT_EQ(platform::GetWindowInfo(dialog).owner, owner);
        EXPECT_TRUE(platform::GetWindowInfo(dialog).isDialog);
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_FALSE(platform::ChooseMenuCommand(owner, SC_CLOSE));
    });
    this->Act("OK", [](Person& p) { return p.Click(IDOK); });
    int result = this->Run([&] {
        owner = MakeClock();
        SetTimer(owner, 1, 20, nullptr);
        int answer = DialogBox(nullptr, "PICK", owner, PickProcedure);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(platform::ActiveDialog(), nullptr);
        // The dialog's window must be gone by the time DialogBox returns, not merely hidden,
        // leaving the owner as the only top-level window.
        EXPECT_EQ(platform::TopLevelWindows(), std::vector<HWND>{owner});
        return answer;
    });
    EXPECT_EQ(result, 42);
}

// A click on 103 is delivered but has no case in PickProcedure, so the mark stays on 102; a click
// on 101 reaches CheckRadioButton and moves it. The recorded commands prove that the first click
// did arrive.
TYPED_TEST(PickContract, OnlyTheProcedureChecksRadioButtons) {
    this->Then("the mark of WM_INITDIALOG", [] { EXPECT_EQ(CheckedRadios(platform::ActiveDialog()), std::vector<int>{102}); });
    this->Act("click Three", [](Person& p) { return p.Click(103); });
    this->Then("unchecked", [] { EXPECT_EQ(CheckedRadios(platform::ActiveDialog()), std::vector<int>{102}); });
    this->Act("click One", [](Person& p) { return p.Click(101); });
    this->Then("checked by the procedure", [] { EXPECT_EQ(CheckedRadios(platform::ActiveDialog()), std::vector<int>{101}); });
    this->Act("Escape", [](Person& p) { return p.Escape(); });
    EXPECT_EQ(this->Run([] { return DialogBox(nullptr, "PICK", MakeClock(), PickProcedure); }), IDCANCEL);
    EXPECT_EQ(Pick.commands, (std::vector<int>{103, 101, IDCANCEL}));
}

TYPED_TEST(PickContract, ClicksReachOnlyButtonsAndEnterTakesTheDefaultPushButton) {
    this->Then("what takes no click", [] {
        HWND dialog = platform::ActiveDialog();
        EXPECT_FALSE(platform::ClickControl(dialog, 110)) << "an edit control";
        EXPECT_FALSE(platform::ClickControl(dialog, 120)) << "a group box";
        EXPECT_FALSE(platform::ClickControl(dialog, 999)) << "no such control";
        EXPECT_FALSE(platform::TypeText(dialog, 101, "x")) << "typing into a button";
    });
    this->Act("type", [](Person& p) { return p.Type(110, "typed"); });
    this->Then("read it back", [] {
        char text[16];
        // The count is in bytes without the terminating null: 5 for "typed".
        EXPECT_EQ(GetDlgItemText(platform::ActiveDialog(), 110, text, sizeof text), 5);
        EXPECT_STREQ(text, "typed");
    });
    this->Act("Enter", [](Person& p) { return p.Enter(); });
    EXPECT_EQ(this->Run([] { return DialogBox(nullptr, "PICK", MakeClock(), PickProcedure); }), 42);

    // Clears the commands of the first dialog, so the list below holds only those of PLAIN. There
    // Enter gives 140, not IDOK, which shows that Enter follows the template's default button; as
    // 140 ends nothing, OK must be clicked as well.
    Pick = PickState{};
    this->Act("Enter", [](Person& p) { return p.Enter(); });
    this->Act("OK", [](Person& p) { return p.Click(IDOK); });
    EXPECT_EQ(this->Run([] { return DialogBox(nullptr, "PLAIN", MakeClock(), PickProcedure); }), 42);
    EXPECT_EQ(Pick.commands, (std::vector<int>{140, IDOK}));
}

struct CutRow {
    const char* text;
    // The buffer size passed to GetDlgItemText, terminating null included.
    int size;
    const char* expected;
};
// A size of 7 just holds the six letters of "report" and the null, 4 leaves room for "rep", and 1
// for the null alone. With size 3 two bytes are free, but 'd' and the first half of the i-acute
// would split a character, so only "d" is kept. The literals are broken before "a" because it is a
// hex digit and would be read as part of the escape.
const CutRow CUT_ROWS[] = {
    {"report", 16, "report"},
    {"report", 7, "report"},
    {"report", 4, "rep"},
    {"report", 1, ""},
    {"d\xC3\xAD" "a", 3, "d"},   // the two bytes of i-acute do not fit in 2
    {"d\xC3\xAD" "a", 4, "d\xC3\xAD"},
    {"x\xE2\x82\xAC", 4, "x"},   // the euro sign needs 3 bytes
    {"x\xE2\x82\xAC", 5, "x\xE2\x82\xAC"},
};

// Runs the whole table within WM_INITDIALOG and then ends the dialog, so the test needs no acts.
BOOL CuttingProcedure(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    for (const CutRow& row : CUT_ROWS) {
        SetDlgItemText(dialog, 110, row.text);
        char buffer[16];
        // Filled with a visible character, so a terminating null that was not written cannot be
        // hidden by a zero already in the buffer.
        std::memset(buffer, '#', sizeof buffer);
        int count = GetDlgItemText(dialog, 110, buffer, row.size);
        EXPECT_STREQ(buffer, row.expected) << row.text << " in " << row.size;
        EXPECT_EQ(count, static_cast<int>(std::strlen(row.expected))) << row.text << " in " << row.size;
    }
    char buffer[4] = "###";
    // For a control that does not exist the buffer must still be emptied, not left with its old
    // text.
    EXPECT_EQ(GetDlgItemText(dialog, 999, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EndDialog(dialog, 0);
    return TRUE;
}

TYPED_TEST(PickContract, GetDlgItemTextCutsOnCharacterBoundaries) {
    EXPECT_EQ(DialogBox(nullptr, "PICK", nullptr, CuttingProcedure), 0);
}

// The quit has to work twice: it ends the dialog, whose result is then IDCANCEL, and it must still
// be there for the outer GetMessage, which returns 0 for WM_QUIT and gives the exit code 9 in
// wParam.
TYPED_TEST(PickContract, AQuitInsideTheDialogEndsItAndTheOuterLoop) {
    this->Act("More", [](Person& p) { return p.Click(130); });
    int result = this->Run([] {
        HWND owner = MakeClock();
        int answer = DialogBox(nullptr, "PICK", owner, PickProcedure);
        EXPECT_EQ(answer, IDCANCEL);
        MSG msg;
        EXPECT_FALSE(GetMessage(&msg, nullptr, 0, 0));
        return static_cast<int>(msg.wParam);
    });
    EXPECT_EQ(result, 9);
}

TYPED_TEST(PickContract, AMessageBoxFromATimerInsideTheDialogIsTheOneAnswered) {
    HWND owner = nullptr;
    int inner = 0;
    Recorded.window = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_TIMER) return std::nullopt;
        // The timer is stopped before the box opens: the box runs a message loop of its own, in
        // which a further WM_TIMER would open another box on top of it.
        KillTimer(owner, 1);
        inner = MessageBox(platform::ActiveDialog(), "Save now?", "Notice", MB_YESNO);
        return 0;
    };
    this->Until("the box", [] { return platform::GetOpenMessageBox(nullptr); });
    this->Then("the box over the dialog", [&] {
        platform::MessageBoxInfo box;
        ASSERT_TRUE(platform::GetOpenMessageBox(&box));
        EXPECT_EQ(box.text, "Save now?");
        HWND dialog = platform::ActiveDialog();
        EXPECT_EQ(box.owner, dialog);
        EXPECT_FALSE(IsWindowEnabled(dialog));
        EXPECT_FALSE(platform::ClickControl(dialog, IDOK)) << "a dialog under a box takes no clicks";
        EXPECT_FALSE(platform::AnswerMessageBox(IDCANCEL)) << "a Yes/No box has no Cancel";
    });
    this->Act("No", [](Person& p) { return p.Answer(IDNO); });
    // The windows are released one level at a time: closing the box enables the dialog, while the
    // clock stays disabled until the dialog itself ends.
    this->Then("the dialog again", [&] {
        EXPECT_EQ(inner, IDNO);
        EXPECT_TRUE(IsWindowEnabled(platform::ActiveDialog()));
        EXPECT_FALSE(IsWindowEnabled(owner));
    });
    this->Act("OK", [](Person& p) { return p.Click(IDOK); });
    int result = this->Run([&] {
        owner = MakeClock();
        SetTimer(owner, 1, 20, nullptr);
        return DialogBox(nullptr, "PICK", owner, PickProcedure);
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(inner, IDNO);
}

TYPED_TEST(PickContract, MessageBoxesTakeOnlyTheirOwnButtons) {
    struct Row {
        UINT style;
        int answer;
        bool taken;
        // What MessageBox returns for a taken answer; the 0 in the refused rows is not compared. A
        // box with OK alone accepts IDCANCEL too, but reports IDOK.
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
        this->Then("answer", [&] {
            EXPECT_EQ(platform::AnswerMessageBox(row.answer), row.taken) << row.style << " " << row.answer;
            // A refused answer leaves the box open for the one that fits.
            if (!row.taken) {
                // The box must be closed or MessageBox would not return. The mask drops the icon
                // bits, leaving the set of buttons; IDYES fits the refused rows that are not
                // MB_OK, since they are all Yes/No kinds. A refused MB_OKCANCEL row would need
                // another answer.
                EXPECT_TRUE(platform::AnswerMessageBox((row.style & MB_TYPEMASK) == MB_OK ? IDOK : IDYES));
            }
        });
        int answer = this->Run([&] { return MessageBox(MakeClock(), "question", "Q", row.style); });
        if (row.taken) {
            EXPECT_EQ(answer, row.result) << row.style << " " << row.answer;
        }
    }
    EXPECT_FALSE(platform::AnswerMessageBox(IDOK)) << "no box is open";
}

// Two boxes in a row: the first passes a null caption and must show "Error", the second passes its
// own. Its owner was created disabled, to tell restoring the former state from simply enabling.
TYPED_TEST(PickContract, AMessageBoxDisablesItsOwnerAndShowsTheDefaultCaption) {
    HWND owner = nullptr, already = nullptr;
    auto expectBox = [](const char* caption, UINT style) {
        platform::MessageBoxInfo box;
        EXPECT_TRUE(platform::GetOpenMessageBox(&box));
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.style, style);
    };
    this->Act("the error", [&](Person& p) {
        expectBox("Error", MB_OK | MB_ICONEXCLAMATION);
        EXPECT_FALSE(IsWindowEnabled(owner));
        return p.Answer(IDOK);
    });
    this->Act("the notice", [&](Person& p) {
        expectBox("Hourvex", MB_OK);
        return p.Answer(IDOK);
    });
    int result = this->Run([&] {
        owner = MakeClock();
        already = MakeWindow(WS_DISABLED);
        MessageBox(owner, "Cannot open the log file.", nullptr, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_TRUE(IsWindowEnabled(owner));
        MessageBox(already, "Again.", "Hourvex", MB_OK);
        EXPECT_FALSE(IsWindowEnabled(already)) << "re-enabling keeps the state from before";
        return 0;
    });
    EXPECT_EQ(result, 0);
}

// Takes the whole wParam as the id, which holds while the notification code in its high word is 0,
// as it is for a button click.
std::vector<int> Commands() {
    std::vector<int> ids;
    for (const Delivery& d : DeliveriesOf(WM_COMMAND)) ids.push_back(static_cast<int>(d.wParam));
    return ids;
}

// The TYPING dialog: a field 110, Save (IDOK, the default) and Cancel.
TYPED_TEST(DialogContract, DialogActsGiveTheirCommandsAndTypedTextReachesTheProcedure) {
    struct Row {
        const char* what;
        std::function<bool(Person&)> act;
        // Expected both as the only WM_COMMAND delivered and as the dialog's result.
        int command;
    } rows[] = {
        {"Enter: the default button", [](Person& p) { return p.Enter(); }, IDOK},
        {"Escape: Cancel", [](Person& p) { return p.Escape(); }, IDCANCEL},
        {"a click on Cancel", [](Person& p) { return p.Click(IDCANCEL); }, IDCANCEL},
        {"a click on Save", [](Person& p) { return p.Click(IDOK); }, IDOK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Drops the deliveries of the row before, which Commands() would otherwise count, and the
        // hook that refers to that row's typed string.
        Recorded = Recorder{};
        std::string typed;
        // Handles only Save and leaves the rest to RecordingDialogProcedure by returning nullopt.
        // On Cancel typed therefore stays empty, although text was entered.
        Recorded.dialog = [&typed](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> std::optional<BOOL> {
            if (message != WM_COMMAND || wParam != IDOK) return std::nullopt;
            char buffer[64];
            GetDlgItemText(dialog, 110, buffer, sizeof buffer);
            typed = buffer;
            EndDialog(dialog, IDOK);
            return TRUE;
        };
        HWND clock = nullptr;
        this->Act("act", [&](Person& p) {
            EXPECT_FALSE(IsWindowEnabled(clock)) << "the owner is disabled while the dialog is open";
            return p.Type(110, "caf\xC3\xA9 report");
        });
        this->Act(row.what, row.act);
        int result = 0;
        this->Run([&] {
            clock = MakeClock();
            result = DialogBox(nullptr, "TYPING", clock, RecordingDialogProcedure);
            EXPECT_TRUE(IsWindowEnabled(clock)) << "and enabled again after it";
            DestroyWindow(clock);
            return MessageLoop();
        });
        EXPECT_EQ(Commands(), std::vector<int>{row.command});
        EXPECT_EQ(result, row.command);
        EXPECT_EQ(typed, row.command == IDOK ? "caf\xC3\xA9 report" : "");
    }
}

TYPED_TEST(DialogContract, MessageBoxGivesTheAnswerOfTheButtonPressed) {
    struct Row {
        UINT style;
        // Serves both as the button pressed and as the expected result, so each row must name a
        // button its box really has.
        int answer;
    } rows[] = {
        {MB_ICONEXCLAMATION, IDOK},
        {MB_ICONEXCLAMATION | MB_YESNOCANCEL, IDYES},
        {MB_ICONEXCLAMATION | MB_YESNOCANCEL, IDNO},
        {MB_ICONEXCLAMATION | MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "style " << row.style << ", answer " << row.answer);
        Recorded = Recorder{};
        HWND clock = nullptr;
        this->Act("act", [&](Person& p) {
            EXPECT_FALSE(IsWindowEnabled(clock)) << "the owner is disabled while the box is open";
            return p.Answer(row.answer);
        });
        int answer = 0;
        this->Run([&] {
            clock = MakeClock();
            answer = MessageBox(clock, "Log file \"WORK.LOG\" is missing. Create it ?", nullptr, row.style);
            DestroyWindow(clock);
            return MessageLoop();
        });
        EXPECT_EQ(answer, row.answer);
    }
}

}  // namespace
