// dialog_test.cpp — dialogs built from their templates: controls where the template puts them,
// the dialog where its template and its owner put it, and a person's clicks, typing and keys
// reaching the dialog procedure, whose word alone sets what the controls show.
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>

#include "resources/resources.h"
#include "tests/harness/desktop.h"

namespace qt_test {
namespace {

using namespace harness;
using DesktopTest = On<DesktopStage>;

using desktop::DialogUnits;
using desktop::DialogWindow;

// Opens dialogs from templates and compares the widgets with the template data, then clicks and
// types on them and compares what the dialog procedure received. Steps queued with Then or Until
// run while DialogBox waits inside Run, so they must be queued before Run and one of them must end
// the dialog. Recorded supplies the procedure's answers, and the message log is read back through
// CommandsReceived. Controls are addressed by their index in the template, where 0 is the first
// label in RADIOS and TYPING.
constexpr DWORD TYPE_MASK = 0x000F;

// Looks the view up at each call, so steps need not keep a pointer to a dialog that may have been
// closed.
DialogWindow* OpenDialog(const DesktopStage& desk) { return desk.DialogWindowOf(platform::ActiveDialog()); }

QRect ExpectedRect(const DialogControl& control, const DialogUnits& units) {
    // The template gives dialog units, which depend on the font; the conversion yields the pixels
    // to expect.
    QRect rect = units.Rect(control.x, control.y, control.width, control.height);
    // An icon shows at its own size.
    if (control.kind == ControlKind::Static && (control.style & TYPE_MASK) == SS_ICON) rect.setSize(QSize(32, 32));
    return rect;
}

// The widget kind that stands for each control kind, and what it shows.
void ExpectWidgetFor(const DialogControl& control, QWidget* widget) {
    SCOPED_TRACE(control.text);
    QString text = QString::fromUtf8(control.text);
    // The type is a number in the low four bits, not a set of flags, so it is masked and compared
    // as a whole. BS_GROUPBOX is 7, for example, and would pass a bit test for BS_RADIOBUTTON, 4.
    DWORD type = control.style & TYPE_MASK;
    switch (control.kind) {
    case ControlKind::Static:
        ASSERT_NE(qobject_cast<QLabel*>(widget), nullptr);
        if (type == SS_ICON)
            EXPECT_FALSE(qobject_cast<QLabel*>(widget)->pixmap().isNull());
        else
            EXPECT_EQ(qobject_cast<QLabel*>(widget)->text().remove('&'), QString(text).remove('&'));
        break;
    case ControlKind::Edit:
        ASSERT_NE(qobject_cast<QLineEdit*>(widget), nullptr);
        break;
    case ControlKind::Button:
        if (type == BS_GROUPBOX) {
            ASSERT_NE(qobject_cast<QGroupBox*>(widget), nullptr);
            EXPECT_EQ(qobject_cast<QGroupBox*>(widget)->title(), text);
        } else if (type == BS_RADIOBUTTON) {
            auto* radio = qobject_cast<QRadioButton*>(widget);
            ASSERT_NE(radio, nullptr);
            EXPECT_EQ(radio->text(), text);
            // Left on, Qt would uncheck the neighbouring buttons by itself at a click, and the
            // marks would no longer be the procedure's decision.
            EXPECT_FALSE(radio->autoExclusive());
        } else {
            auto* button = qobject_cast<QPushButton*>(widget);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), text);
            EXPECT_EQ(button->isDefault(), type == BS_DEFPUSHBUTTON);
        }
        break;
    }
}

// The next widget after `from` in the focus chain that Tab stops at.
QWidget* NextTabStop(QWidget* from) {
    // The focus chain is a ring, so the walk ends when it comes back to its start. Visibility is
    // asked relative to the window, which leaves out hidden children whatever the state of the
    // window itself.
    for (QWidget* next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(next->window())) return next;
    // Nothing else takes Tab, so the focus would stay where it is.
    return from;
}

// The parameter is a pointer to the template under test, so the same checks run once for each
// template named in the instantiation below.
class ProgramTemplates : public DesktopTest, public ::testing::WithParamInterface<const DialogTemplate*> {};

TEST_P(ProgramTemplates, ControlsStandWhereTheTemplatePutsThemInItsTabOrder) {
    // Replaces the test's own resources, so that DialogBox finds the program's templates by name.
    platform::UseResources(ProgramResources);
    const DialogTemplate& layout = *GetParam();
    Then("look at the dialog", [&] {
        DialogWindow* view = OpenDialog(desk);
        ASSERT_NE(view, nullptr);
        DialogUnits units = desktop::DialogUnitsOf(desk.FontMetrics());
        EXPECT_EQ(view->Client()->size(), QSize(units.X(layout.width), units.Y(layout.height)));
        // Fatal, because the loop below indexes the view by the template's count.
        ASSERT_EQ(view->ControlCount(), layout.controlCount);
        std::vector<QWidget*> tabStops;
        for (int i = 0; i < layout.controlCount; ++i) {
            const DialogControl& control = layout.controls[i];
            QWidget* widget = view->Control(i);
            EXPECT_EQ(widget->geometry(), ExpectedRect(control, units)) << control.text;
            EXPECT_EQ(widget->parentWidget(), view->Client());
            ExpectWidgetFor(control, widget);
            // Collected in template order, which is the order Tab has to follow further down.
            if (control.style & WS_TABSTOP) tabStops.push_back(widget);
        }
        ASSERT_FALSE(tabStops.empty());
        EXPECT_EQ(view->focusWidget(), tabStops.front()) << "the first tab stop has the focus";
        // Writing i + 1 on the left avoids subtracting from an unsigned size; a dialog with a
        // single tab stop simply compares nothing.
        for (std::size_t i = 0; i + 1 < tabStops.size(); ++i)
            EXPECT_EQ(NextTabStop(tabStops[i]), tabStops[i + 1]) << "tab stop " << i;
        platform::PressEscape(platform::ActiveDialog());
    });
    Run([&] {
        HWND clock = MakeClock();
        DialogBox(nullptr, layout.name, clock, RecordingDialogProcedure);
        DestroyWindow(clock);
        return MessageLoop();
    });
}

INSTANTIATE_TEST_SUITE_P(Desktop, ProgramTemplates,
                         ::testing::Values(&OptionsTemplate, &CommentTemplate, &AboutTemplate),
                         [](const auto& info) { return std::string(info.param->name); });

TEST_F(DesktopTest, DialogStandsAtItsTemplatePositionFromTheClockAndWhollyOnTheScreen) {
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Row {
        const char* where;
        QPoint clock;   // the fallback window's top-left corner; none: where it starts
        // False when the place the template asks for already lies on the screen; true when the
        // dialog must be shifted from it to fit.
        bool moved;
    } rows[] = {
        {"clock near the top-left corner", screen.topLeft() + QPoint(10, 10), false},
        {"clock at the bottom-left corner", QPoint(), true},
        {"clock at the right edge", QPoint(screen.right() - 70, screen.top() + 10), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        // The fixture resets the platform once per test, so each further row has to do it itself
        // to start without the previous row's windows.
        platform::ResetPlatformState();
        // Declared outside both lambdas because the program creates the window and the step, which
        // runs later within DialogBox, needs its handle.
        HWND clock = nullptr;
        Then("look at the dialog", [&] {
            DialogWindow* view = OpenDialog(desk);
            ASSERT_NE(view, nullptr);
            DialogUnits units = desktop::DialogUnitsOf(desk.FontMetrics());
            // 20 and 10 are the position in the RADIOS template, in dialog units, counted from the
            // clock's client area and not from the screen.
            QPoint wanted = desk.MiniWindowOf(clock)->ClientOrigin() + QPoint(units.X(20), units.Y(10));
            QRect placed = view->frameGeometry();
            EXPECT_TRUE(screen.contains(placed)) << "on the screen";
            EXPECT_EQ(placed.topLeft() == wanted, !row.moved) << "moved only as needed";
            platform::PressEscape(platform::ActiveDialog());
        });
        Run([&] {
            clock = MakeClock();
            // A null point leaves the clock where it starts. Qt also calls (0, 0) null, so a row
            // cannot ask for exactly that corner.
            if (!row.clock.isNull()) desk.MiniWindowOf(clock)->move(row.clock);
            DialogBox(nullptr, "RADIOS", clock, RecordingDialogProcedure);
            DestroyWindow(clock);
            return MessageLoop();
        });
    }
}

// Lists the commands since the log was last cleared, in order of arrival, so the expected lists
// grow from step to step. The whole wParam serves as the id, which holds for button clicks because
// their notification code is zero.
std::vector<int> CommandsReceived() {
    std::vector<int> ids;
    for (const Delivery& d : DeliveriesOf(WM_COMMAND)) ids.push_back(static_cast<int>(d.wParam));
    return ids;
}

// The procedure checks One or Two when clicked, and leaves Three alone.
std::optional<BOOL> ChecksOneAndTwoOnly(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Checks the last argument's button and clears the others from 101 to 103, so one call
        // keeps a single mark.
        CheckRadioButton(dialog, 101, 103, 101);
        return TRUE;
    }
    if (message == WM_COMMAND && (wParam == 101 || wParam == 102)) {
        CheckRadioButton(dialog, 101, 103, static_cast<int>(wParam));
        return TRUE;
    }
    // A click on Three ends here: the message is recorded, but no mark changes.
    return std::nullopt;
}

TEST_F(DesktopTest, RadioButtonClickReachesTheProcedureWhichAloneSetsTheMarks) {
    Recorded.dialog = ChecksOneAndTwoOnly;
    // Indexes 1 to 3 are the buttons 101 to 103, as the label comes first in the template.
    auto radio = [this](int index) { return qobject_cast<QRadioButton*>(OpenDialog(desk)->Control(index)); };
    auto marks = [&] { return std::vector<bool>{radio(1)->isChecked(), radio(2)->isChecked(), radio(3)->isChecked()}; };
    Then("the mark of WM_INITDIALOG shows", [&] { EXPECT_EQ(marks(), (std::vector<bool>{true, false, false})); });
    // The click and the check are separate steps so that the program can handle the command in
    // between.
    Then("click Two", [&] { QTest::mouseClick(radio(2), Qt::LeftButton); });
    Then("Two is checked", [&] {
        EXPECT_EQ(CommandsReceived(), std::vector<int>{102});
        EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
    });
    Then("click Three", [&] { QTest::mouseClick(radio(3), Qt::LeftButton); });
    Then("Three is not checked: the procedure did not check it", [&] {
        EXPECT_EQ(CommandsReceived(), (std::vector<int>{102, 103}));
        EXPECT_EQ(marks(), (std::vector<bool>{false, true, false}));
    });
    Then("Alt+O, the mnemonic of One", [&] {
        // Qt fires shortcuts only in the active window. The key goes to Two on purpose, since a
        // mnemonic works from any control of the dialog.
        QApplication::setActiveWindow(OpenDialog(desk));
        QTest::keyClick(radio(2), Qt::Key_O, Qt::AltModifier);
    });
    // A mnemonic shows the button pressed for a moment before it clicks, so this step is tried
    // again until the third command is there.
    Until("the mnemonic's click arrives", [&] { return CommandsReceived().size() == 3; });
    Then("One is checked", [&] {
        EXPECT_EQ(CommandsReceived(), (std::vector<int>{102, 103, 101}));
        EXPECT_EQ(marks(), (std::vector<bool>{true, false, false}));
        QTest::mouseClick(qobject_cast<QPushButton*>(OpenDialog(desk)->Control(5)), Qt::LeftButton);
    });
    int result = 0;
    Run([&] {
        HWND clock = MakeClock();
        result = DialogBox(nullptr, "RADIOS", clock, RecordingDialogProcedure);
        DestroyWindow(clock);
        return MessageLoop();
    });
    EXPECT_EQ(result, IDCANCEL);
}

// Filled in by the procedure before it calls EndDialog, because the controls are gone when
// DialogBox returns.
struct TypedTexts {
    std::string wide;
    std::string narrow;
};

TEST_F(DesktopTest, TypingReachesGetDlgItemTextAndANonScrollingFieldTakesOnlyWhatItShows) {
    TypedTexts read;
    Recorded.dialog = [&read](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> std::optional<BOOL> {
        if (message == WM_INITDIALOG) {
            SetDlgItemText(dialog, 111, "ab");
            return TRUE;
        }
        if (message == WM_COMMAND && wParam == IDOK) {
            char buffer[200];
            GetDlgItemText(dialog, 110, buffer, sizeof buffer);
            read.wide = buffer;
            GetDlgItemText(dialog, 111, buffer, sizeof buffer);
            read.narrow = buffer;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return std::nullopt;
    };
    auto edit = [this](int index) { return qobject_cast<QLineEdit*>(OpenDialog(desk)->Control(index)); };
    // The narrow field is 40 dialog units wide, about ten average characters, and w is a wide
    // letter, so sixty of them cannot fit.
    const QString longText(60, QLatin1Char('w'));
    Then("type into both", [&] {
        EXPECT_EQ(edit(3)->text(), "ab") << "SetDlgItemText shows";
        QTest::keyClicks(edit(1), "report on Qt");
        // Puts the cursor after "ab" and clears any selection, so the typing adds to the text
        // instead of replacing it.
        edit(3)->end(false);
        QTest::keyClicks(edit(3), longText);
    });
    Then("press Enter in the first", [&] { QTest::keyClick(edit(1), Qt::Key_Return); });
    Run([&] {
        HWND clock = MakeClock();
        DialogBox(nullptr, "TYPING", clock, RecordingDialogProcedure);
        DestroyWindow(clock);
        return MessageLoop();
    });
    EXPECT_EQ(read.wide, "report on Qt");
    // How many letters fit depends on the font, so only the bounds are checked: more than the 2
    // set at the start, fewer than the 62 that were offered.
    EXPECT_GT(read.narrow.size(), 2u) << "it took some typing";
    EXPECT_LT(read.narrow.size(), 2u + longText.size()) << "but not more than it shows";
    EXPECT_EQ(read.narrow.substr(0, 2), "ab");
}

// A full field refuses a key in its middle rather than push its own end out, and an insertion
// keeps only what fits, as a limited edit control of the program's era did.
TEST_F(DesktopTest, LimitedFieldRefusesKeysWhenFullAndKeepsWhatFitsOfAnInsertion) {
    std::string read;
    Recorded.dialog = [&read](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> std::optional<BOOL> {
        if (message == WM_INITDIALOG) {
            SendDlgItemMessage(dialog, 110, EM_LIMITTEXT, 5, 0);
            return TRUE;
        }
        if (message == WM_COMMAND && wParam == IDOK) {
            char buffer[200];
            GetDlgItemText(dialog, 110, buffer, sizeof buffer);
            read = buffer;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return std::nullopt;
    };
    auto edit = [this] { return qobject_cast<QLineEdit*>(OpenDialog(desk)->Control(1)); };
    Then("fill the field and type in its middle", [&] {
        QTest::keyClicks(edit(), "--new-window");
        // The first five characters are kept and the remaining keys refused.
        EXPECT_EQ(edit()->text(), "--new");
        edit()->setCursorPosition(2);
        QTest::keyClicks(edit(), "x");
        EXPECT_EQ(edit()->text(), "--new");
        // Deleting the second hyphen leaves "-new", four characters, with room for one. Of the
        // four inserted letters only the first gets in, and "new" after the cursor stays whole.
        edit()->setCursorPosition(1);
        edit()->del();
        edit()->insert(QString::fromUtf8("\xD0\xB4\xD0\xB5\xD0\xBD\xD1\x8C"));
        EXPECT_EQ(edit()->text(), QString::fromUtf8("-\xD0\xB4new"));
    });
    Then("press Enter", [&] { QTest::keyClick(edit(), Qt::Key_Return); });
    Run([&] {
        HWND clock = MakeClock();
        DialogBox(nullptr, "TYPING", clock, RecordingDialogProcedure);
        DestroyWindow(clock);
        return MessageLoop();
    });
    // Five characters but six bytes, since the core's text is UTF-8: the limit counts characters.
    EXPECT_EQ(read, "-\xD0\xB4new");
}

TEST_F(DesktopTest, EnterEscapeAndFocusedButtonsGiveTheirCommands) {
    struct Row {
        const char* what;
        int focused;   // control index that has the focus
        Qt::Key key;
        int command;
    } rows[] = {
        {"Enter in an edit control: the default button", 1, Qt::Key_Return, IDOK},
        {"Enter on the keypad", 1, Qt::Key_Enter, IDOK},
        {"Escape: Cancel", 1, Qt::Key_Escape, IDCANCEL},
        {"Enter on a focused push button: that button", 5, Qt::Key_Return, IDCANCEL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        platform::ResetPlatformState();
        // CommandsReceived reads the log from its beginning, so commands of earlier rows would
        // otherwise appear in this row's list.
        Recorded = Recorder{};
        Then("press the key", [&] {
            QWidget* widget = OpenDialog(desk)->Control(row.focused);
            widget->setFocus();
            QTest::keyClick(widget, row.key);
        });
        int result = 0;
        Run([&] {
            HWND clock = MakeClock();
            result = DialogBox(nullptr, "TYPING", clock, RecordingDialogProcedure);
            DestroyWindow(clock);
            return MessageLoop();
        });
        // Exactly one command is expected. In the last row Enter on Cancel must give IDCANCEL
        // without also setting off the default button.
        EXPECT_EQ(CommandsReceived(), std::vector<int>{row.command});
        EXPECT_EQ(result, row.command);
    }
}

}  // namespace
}  // namespace qt_test
