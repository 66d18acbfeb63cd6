// person_test.cpp — what a person does in a dialog or a message box, one test body run on both
// presentations: the scripted one the program tests use, and the desktop offscreen. Both must
// give the program the same messages, so that what the program tests prove holds on the desktop
// too.
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <memory>

#include "tests/qt/desk.h"
#include "tests/scripted/scripted.h"

namespace qt_test {
namespace {

// A person's acts. Each returns false when what it acts on is not on the screen (yet).
class Person {
public:
    virtual ~Person() = default;
    virtual bool Enter() = 0;    // in the open dialog
    virtual bool Escape() = 0;
    // The id is the control's id in the dialog, as in IDOK, not its position.
    virtual bool Click(int id) = 0;
    // The text is UTF-8.
    virtual bool Type(int id, const std::string& text) = 0;   // replaces the field's text
    virtual bool Answer(int answer) = 0;   // presses the open message box's button
};

// A presentation under test: runs a program, doing each act when the program waits for input.
class Stage {
public:
    virtual ~Stage() = default;
    // Acts are queued in order and must be queued before Run, which works through them.
    virtual void Then(std::function<bool(Person&)> act) = 0;
    // Returns the program's own exit code.
    virtual int Run(const std::function<int()>& program) = 0;
};

// Acts on the core directly, with no widgets between. The active dialog is looked up at each act,
// so one person serves whichever dialog is open.
class ScriptedPerson final : public Person {
public:
    bool Enter() override { return platform::PressEnter(platform::ActiveDialog()); }
    bool Escape() override { return platform::PressEscape(platform::ActiveDialog()); }
    bool Click(int id) override { return platform::ClickControl(platform::ActiveDialog(), id); }
    bool Type(int id, const std::string& text) override { return platform::TypeText(platform::ActiveDialog(), id, text); }
    bool Answer(int answer) override { return platform::AnswerMessageBox(answer); }
};

class ScriptedStage final : public Stage {
public:
    ScriptedStage() { platform::UseResources(TEST_RESOURCES); }
    void Then(std::function<bool(Person&)> act) override {
        // The act is copied into the script, as it runs long after this call has returned. Here it
        // gets one try: a false result fails the test.
        script_.Then([this, act] { EXPECT_TRUE(act(person_)) << "nothing to act on"; });
    }
    int Run(const std::function<int()>& program) override { return desk_.Run(program, script_); }

private:
    scripted::Desk desk_;
    scripted::Script script_;
    ScriptedPerson person_;
};

// On the desktop a person acts on the widgets: keys go to the widget with the focus, as they
// would from the keyboard.
class DesktopPerson final : public Person {
public:
    // Keeps only a reference, so the desk has to outlive the person.
    explicit DesktopPerson(const StepDesk& desk) : desk_(desk) {}
    bool Enter() override { return Key(Qt::Key_Return); }
    bool Escape() override { return Key(Qt::Key_Escape); }
    bool Click(int id) override {
        // The cast gives null both for a missing control and for one that is not a button, and
        // either way the act reports false.
        auto* button = qobject_cast<QAbstractButton*>(Control(id));
        if (!button) return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    bool Type(int id, const std::string& text) override {
        auto* edit = qobject_cast<QLineEdit*>(Control(id));
        if (!edit) return false;
        edit->setFocus();
        // With everything selected, the typed text replaces what the field held.
        edit->selectAll();
        // One key event carries the whole text: keyClicks knows only ASCII keys.
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString::fromUtf8(text), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString::fromUtf8(text), Qt::NoModifier);
        return true;
    }
    bool Answer(int answer) override {
        desktop::MessageBoxWindow* box = desk_.OpenMessageBox();
        // A box that is still there but hidden has had its answer and counts as absent.
        if (!box || !box->isVisible()) return false;
        for (const auto& [button, value] : box->Buttons()) {
            // Buttons are found by the answer they give, not by their text; an answer the box does
            // not offer ends in false.
            if (value != answer) continue;
            QTest::mouseClick(button, Qt::LeftButton);
            return true;
        }
        return false;
    }

private:
    desktop::DialogWindow* Dialog() const { return desk_.DialogWindowOf(platform::ActiveDialog()); }
    // Turns a control's id into its widget. The dialog window knows its widgets by position, so
    // the id is first looked up in the core's list of controls and its index there is passed on.
    // Null when no dialog is open or no control has the id.
    QWidget* Control(int id) const {
        desktop::DialogWindow* dialog = Dialog();
        if (!dialog) return nullptr;
        const std::vector<platform::ControlInfo> controls = platform::GetDialogControls(dialog->Dialog());
        for (std::size_t i = 0; i < controls.size(); ++i)
            if (controls[i].id == id) return dialog->Control(static_cast<int>(i));
        return nullptr;
    }
    bool Key(Qt::Key key) {
        desktop::DialogWindow* dialog = Dialog();
        if (!dialog) return false;
        // Without a focused widget the key goes to the dialog window itself.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key);
        return true;
    }
    const StepDesk& desk_;
};

class DesktopStage final : public Stage {
public:
    DesktopStage() : person_(desk_) {
        platform::ResetPlatformState();
        platform::UsePresentation(&desk_);
        platform::UseResources(TEST_RESOURCES);
    }
    // The reset comes while the desk is still the presentation. The desk is then withdrawn before
    // it is destroyed, since members go only after this body ends, so the platform is not left
    // with a dangling pointer.
    ~DesktopStage() override {
        platform::ResetPlatformState();
        platform::UsePresentation(nullptr);
    }
    void Then(std::function<bool(Person&)> act) override {
        // Hands the act's result back as the step's own instead of expecting it to be true at
        // once, unlike the scripted stage; an act that never gets done shows up in Run as a step
        // left over.
        desk_.steps.emplace_back("a person's act", [this, act] { return act(person_); });
    }
    int Run(const std::function<int()>& program) override {
        desk_.running.start();
        const int code = program();
        EXPECT_TRUE(desk_.steps.empty()) << "acts left undone";
        return code;
    }

private:
    // Declared before the person, who is constructed with a reference to it.
    StepDesk desk_;
    DesktopPerson person_;
};

// A plain function pointer makes the stage, so each row of a test can have a fresh one.
struct Presentation {
    const char* name;
    std::unique_ptr<Stage> (*make)();
};

// GoogleTest finds this by its name and uses it to print the parameter; otherwise it would show
// the raw bytes.
void PrintTo(const Presentation& presentation, std::ostream* out) { *out << presentation.name; }

// Program is shared by all the tests, so it is cleared on both sides of each one. Tests that loop
// over rows clear it again for each row, as SetUp runs only once for them all.
class BothPresentations : public ::testing::TestWithParam<Presentation> {
protected:
    void SetUp() override { Program = TestProgram{}; }
    void TearDown() override { Program = TestProgram{}; }
};

// The control ids of the WM_COMMAND messages delivered so far, in order of arrival.
std::vector<int> Commands() {
    std::vector<int> ids;
    for (const Delivery& d : DeliveriesOf(WM_COMMAND)) ids.push_back(static_cast<int>(d.wParam));
    return ids;
}

// The TYPING dialog: a field 110, Save (IDOK, the default) and Cancel.
TEST_P(BothPresentations, DialogActsGiveTheirCommandsAndTypedTextReachesTheProcedure) {
    // Each row ends the dialog in a different way and names the one command it must give.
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
        Program = TestProgram{};
        std::string typed;
        Program.dialog = [&typed](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> std::optional<BOOL> {
            // Only Save is handled here, so typed stays empty after a Cancel, while DialogBox must
            // still return IDCANCEL.
            if (message != WM_COMMAND || wParam != IDOK) return std::nullopt;
            char buffer[64];
            GetDlgItemText(dialog, 110, buffer, sizeof buffer);
            typed = buffer;
            EndDialog(dialog, IDOK);
            return TRUE;
        };
        // Made anew for each row and destroyed at the end of it, before the next row makes its
        // own.
        std::unique_ptr<Stage> stage = GetParam().make();
        HWND clock = nullptr;
        // Takes clock by reference: it is null now and set by the program before the dialog opens.
        stage->Then([&](Person& p) {
            EXPECT_FALSE(IsWindowEnabled(clock)) << "the owner is disabled while the dialog is open";
            return p.Type(110, "caf\xC3\xA9 report");
        });
        stage->Then(row.act);
        int result = 0;
        stage->Run([&] {
            clock = MakeClock();
            result = DialogBox(nullptr, "TYPING", clock, TestDialogProcedure);
            EXPECT_TRUE(IsWindowEnabled(clock)) << "and enabled again after it";
            DestroyWindow(clock);
            return MessageLoop();
        });
        // Exactly one command: the typing before it must not have given one.
        EXPECT_EQ(Commands(), std::vector<int>{row.command});
        EXPECT_EQ(result, row.command);
        EXPECT_EQ(typed, row.command == IDOK ? "caf\xC3\xA9 report" : "");
    }
}

// A limit counts characters, so a comment in any script keeps as many as one in English.
TEST_P(BothPresentations, LimitedFieldKeepsItsFirstCharactersAndAScrollingFieldTakesAnyWidth) {
    const std::string wide = "gedit --new-window --standalone --class=hourvex-log-editor";
    // Limit 5 keeps "café " of "café report": five characters, but six bytes, as the é takes two.
    // Limit 3 keeps the a, the four-byte character and the b. That literal is split before "bc"
    // because b and c are hex digits and would otherwise be read as part of the \x80 escape.
    struct Row {
        const char* what;
        int limit;
        std::string typed, kept;
    } rows[] = {
        {"two-byte characters count one each", 5, "caf\xC3\xA9 report", "caf\xC3\xA9 "},
        {"so does one beyond 16 bits", 3, "a\xF0\x9F\x98\x80" "bc", "a\xF0\x9F\x98\x80" "b"},
        {"Cyrillic up to the limit", 4, "\xD0\xB4\xD0\xB5\xD0\xBD\xD1\x8C", "\xD0\xB4\xD0\xB5\xD0\xBD\xD1\x8C"},
        {"no limit, wider than the field", 0, wide, wide},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Program = TestProgram{};
        std::string kept;
        Program.dialog = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> std::optional<BOOL> {
            if (message == WM_INITDIALOG) {
                // Zero means that no limit is set at all, so the message is not sent. Where there
                // is one, it is in place before the person types.
                if (row.limit > 0) {
                    EXPECT_EQ(SendDlgItemMessage(dialog, 110, EM_LIMITTEXT, row.limit, 0), TRUE);
                }
                return TRUE;
            }
            if (message != WM_COMMAND || wParam != IDOK) return std::nullopt;
            char buffer[256];
            GetDlgItemText(dialog, 110, buffer, sizeof buffer);
            kept = buffer;
            EndDialog(dialog, IDOK);
            return TRUE;
        };
        std::unique_ptr<Stage> stage = GetParam().make();
        stage->Then([&](Person& p) { return p.Type(110, row.typed); });
        stage->Then([](Person& p) { return p.Enter(); });
        stage->Run([&] {
            HWND clock = MakeClock();
            DialogBox(nullptr, "TYPING", clock, TestDialogProcedure);
            DestroyWindow(clock);
            return MessageLoop();
        });
        EXPECT_EQ(kept, row.kept);
    }
}

// Covers each button of the three-button box, OK alone, and No in a box without Cancel.
TEST_P(BothPresentations, MessageBoxGivesTheAnswerOfTheButtonPressed) {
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
        Program = TestProgram{};
        std::unique_ptr<Stage> stage = GetParam().make();
        HWND clock = nullptr;
        stage->Then([&](Person& p) {
            EXPECT_FALSE(IsWindowEnabled(clock)) << "the owner is disabled while the box is open";
            return p.Answer(row.answer);
        });
        int answer = 0;
        stage->Run([&] {
            clock = MakeClock();
            answer = MessageBox(clock, "Log file \"WORK.LOG\" is missing. Create it ?", nullptr, row.style);
            DestroyWindow(clock);
            return MessageLoop();
        });
        EXPECT_EQ(answer, row.answer);
    }
}

// The last argument makes the presentation's name part of each test's name, so a failure shows
// which one broke. GoogleTest takes only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Each, BothPresentations,
    ::testing::Values(Presentation{"Scripted", [] { return std::unique_ptr<Stage>(new ScriptedStage); }},
                      Presentation{"Desktop", [] { return std::unique_ptr<Stage>(new DesktopStage); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qt_test
