// completions_test.cpp — the list an edit control offers as a person types, on every
// presentation: what it holds, Down and Up choosing in it, and Enter and Escape acting on the
// list while it shows and on the dialog once it does not.
#include "tests/harness/presentations.h"

namespace {

using namespace harness;

template <class Stage>
class CompletionContract : public On<Stage> {
protected:
    // The TYPING dialog, whose field 110 offers these texts, two at a time; what the field
    // held at Save ("<cancelled>" after Cancel) and the dialog's result.
    struct Ending {
        std::string saved;
        int result = 0;
    };
    Ending RunTyping() {
        static constexpr LPCSTR OFFERED[] = {"Quarterly report", "Code review", "quarry visit",
                                             "QUARTERLY REPORT draft", "Qu"};
        Ending ending{"<cancelled>", 0};
        Recorded.dialog = [&ending](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> std::optional<BOOL> {
            if (message == WM_INITDIALOG) {
                EXPECT_EQ(SetDlgItemCompletions(dialog, 110, OFFERED, static_cast<int>(std::size(OFFERED)), 2), TRUE);
                return TRUE;
            }
            if (message == WM_COMMAND && wParam == IDOK) {
                char buffer[256];
                GetDlgItemText(dialog, 110, buffer, sizeof buffer);
                ending.saved = buffer;
            }
            return std::nullopt;
        };
        this->Run([&] {
            HWND clock = MakeClock();
            ending.result = DialogBox(nullptr, "TYPING", clock, RecordingDialogProcedure);
            DestroyWindow(clock);
            return MessageLoop();
        });
        return ending;
    }
    // The list under field 110 and the item chosen in it.
    void ExpectList(const std::string& what, std::vector<std::string> items, int chosen) {
        this->Then(what, [=] {
            const std::vector<platform::ControlInfo> controls = platform::GetDialogControls(platform::ActiveDialog());
            ASSERT_EQ(controls.size(), 6u);
            EXPECT_EQ(controls[1].completions, items) << what;
            EXPECT_EQ(controls[1].chosen, chosen) << what;
        });
    }
    void ExpectField(const std::string& what, const std::string& text) {
        this->Then(what, [=] {
            char buffer[256];
            GetDlgItemText(platform::ActiveDialog(), 110, buffer, sizeof buffer);
            EXPECT_EQ(std::string(buffer), text) << what;
        });
    }
};
TYPED_TEST_SUITE(CompletionContract, Presentations, PresentationName);

TYPED_TEST(CompletionContract, DownAndUpChooseInTheListAndEnterTakesTheChoiceIntoTheField) {
    this->Act("type qu", [](Person& p) { return p.Type(110, "qu"); });
    // Letters A to Z fold; two are shown of the three that begin so; the first is chosen by none.
    this->ExpectList("the list opens", {"Quarterly report", "quarry visit"}, -1);
    this->Act("Down", [](Person& p) { return p.Down(); });
    this->Act("Down", [](Person& p) { return p.Down(); });
    this->ExpectList("the second chosen", {"Quarterly report", "quarry visit"}, 1);
    this->ExpectField("the field keeps what was typed while choosing", "qu");
    this->Act("Down", [](Person& p) { return p.Down(); });
    this->ExpectList("past the last: none chosen", {"Quarterly report", "quarry visit"}, -1);
    this->Act("Up", [](Person& p) { return p.Up(); });
    this->ExpectList("Up from none: the last", {"Quarterly report", "quarry visit"}, 1);
    this->Act("Enter", [](Person& p) { return p.Enter(); });
    this->ExpectList("Enter closes the list", {}, -1);
    this->ExpectField("and puts the choice in the field", "quarry visit");
    this->Act("Enter", [](Person& p) { return p.Enter(); });
    const auto ending = this->RunTyping();
    EXPECT_EQ(ending.saved, "quarry visit");
    EXPECT_EQ(ending.result, IDOK);
    EXPECT_EQ(CountOf(WM_COMMAND), 1) << "only the last Enter reached the procedure";
}

TYPED_TEST(CompletionContract, WithTheListClosedEnterAndEscapeAreTheDialogsAgain) {
    // The text offered exactly is left out; what was typed stays when Enter chooses nothing.
    this->Act("type Qu", [](Person& p) { return p.Type(110, "Qu"); });
    this->ExpectList("Qu itself is not offered", {"Quarterly report", "quarry visit"}, -1);
    this->Act("Enter with none chosen", [](Person& p) { return p.Enter(); });
    this->ExpectList("closes the list", {}, -1);
    this->ExpectField("and keeps the text", "Qu");
    this->Act("type code", [](Person& p) { return p.Type(110, "code"); });
    this->ExpectList("the list opens again as the text changes", {"Code review"}, -1);
    this->Act("Escape", [](Person& p) { return p.Escape(); });
    this->ExpectList("Escape closes it", {}, -1);
    this->Act("type x", [](Person& p) { return p.Type(110, "x"); });
    this->ExpectList("nothing begins so", {}, -1);
    this->Act("type nothing", [](Person& p) { return p.Type(110, ""); });
    this->ExpectList("an empty field offers nothing", {}, -1);
    this->Act("Escape", [](Person& p) { return p.Escape(); });
    const auto ending = this->RunTyping();
    EXPECT_EQ(ending.result, IDCANCEL);
    EXPECT_EQ(ending.saved, "<cancelled>");
    ASSERT_EQ(CountOf(WM_COMMAND), 1);
    EXPECT_EQ(DeliveriesOf(WM_COMMAND)[0].wParam, static_cast<WPARAM>(IDCANCEL));
}

}  // namespace
