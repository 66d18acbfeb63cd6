// dialogs_test.cpp — modal dialogs and message boxes on every presentation: a person's acts
// give the procedure their commands and answers, and the owner is disabled while one is open.
#include "tests/harness/presentations.h"

namespace {

using namespace harness;

template <class Stage>
class DialogContract : public On<Stage> {};
TYPED_TEST_SUITE(DialogContract, Presentations, PresentationName);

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
        int command;
    } rows[] = {
        {"Enter: the default button", [](Person& p) { return p.Enter(); }, IDOK},
        {"Escape: Cancel", [](Person& p) { return p.Escape(); }, IDCANCEL},
        {"a click on Cancel", [](Person& p) { return p.Click(IDCANCEL); }, IDCANCEL},
        {"a click on Save", [](Person& p) { return p.Click(IDOK); }, IDOK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Recorded = Recorder{};
        std::string typed;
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
