// completion_test.cpp — the list of completions on the desktop: a popup under the field that
// shows the core's items and choice, leaves the focus in the field, takes a click on an item,
// and closes when the field loses the focus.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "tests/harness/desktop.h"

namespace qt_test {
namespace {

using namespace harness;
using CompletionPopupTest = On<DesktopStage>;

// Drives the completion popup of a dialog's edit control through one long conversation: type,
// choose with Down, narrow, click, type again, leave with Tab. The steps are queued first and run
// one by one inside Run, while DialogBox waits for input. Each step checks the result of the one
// before and ends with the next key or click, so their order is fixed.
constexpr LPCSTR OFFERED[] = {"Quarterly report", "quarry visit", "Code review"};

// The list is attached while the dialog is being set up, before anything can be typed. An empty
// optional passes the other messages back to the calling procedure, which ends the dialog on
// Cancel.
std::optional<BOOL> OffersComments(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return std::nullopt;
    SetDlgItemCompletions(dialog, 110, OFFERED, static_cast<int>(std::size(OFFERED)), 10);
    return TRUE;
}

// Reads the text the core holds, not the widget's, so a test can check that the two agree.
std::string FieldText() {
    char buffer[256];
    GetDlgItemText(platform::ActiveDialog(), 110, buffer, sizeof buffer);
    return buffer;
}

TEST_F(CompletionPopupTest, PopupUnderTheFieldShowsTheItemsTakesAClickAndClosesWhenTheFieldIsLeft) {
    Recorded.dialog = OffersComments;
    desktop::DialogWindow* view = nullptr;
    QLineEdit* field = nullptr;
    // Asks the view anew on each call and gives null until the first step has found the view.
    auto popup = [&] { return view ? view->CompletionList() : nullptr; };
    auto rows = [&] {
        QStringList texts;
        for (int i = 0; i < popup()->count(); ++i) texts << popup()->item(i)->text();
        return texts;
    };
    Then("type qu", [&] {
        view = desk.DialogWindowOf(platform::ActiveDialog());
        ASSERT_NE(view, nullptr);
        field = qobject_cast<QLineEdit*>(view->Control(1));
        ASSERT_NE(field, nullptr);
        // The field can take the keyboard focus only in an active window.
        QApplication::setActiveWindow(view);
        field->setFocus();
        QTest::keyClicks(field, "qu");
    });
    Then("the popup shows under the field, the focus left in it", [&] {
        ASSERT_NE(popup(), nullptr);
        EXPECT_TRUE(popup()->isVisible());
        EXPECT_EQ(rows(), (QStringList{"Quarterly report", "quarry visit"}));
        EXPECT_EQ(popup()->geometry().topLeft(), field->mapToGlobal(QPoint(0, field->height())));
        EXPECT_EQ(popup()->width(), field->width());
        EXPECT_GE(popup()->height(), 2 * popup()->sizeHintForRow(0));
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_TRUE(popup()->selectedItems().isEmpty());
        QTest::keyClick(field, Qt::Key_Down);
    });
    Then("Down marks the first", [&] {
        EXPECT_EQ(popup()->currentRow(), 0);
        ASSERT_EQ(popup()->selectedItems().size(), 1);
        EXPECT_EQ(popup()->selectedItems()[0]->text(), "Quarterly report");
        QTest::keyClicks(field, "a");
    });
    Then("typing on narrows the list and chooses none", [&] {
        EXPECT_EQ(rows(), (QStringList{"Quarterly report", "quarry visit"}));
        EXPECT_TRUE(popup()->selectedItems().isEmpty());
        // This makes "quarr", which "Quarterly report" no longer matches at its fifth letter,
        // while "quarry visit" does.
        QTest::keyClicks(field, "rr");
    });
    Then("click the one left", [&] {
        ASSERT_EQ(rows(), QStringList{"quarry visit"});
        QListWidget* list = popup();
        // Item rectangles are in viewport coordinates, so the click has to go to the viewport and
        // not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    });
    Then("the click takes it, the cursor at its end", [&] {
        EXPECT_FALSE(popup()->isVisible());
        EXPECT_EQ(field->text(), "quarry visit");
        EXPECT_EQ(FieldText(), "quarry visit");
        EXPECT_EQ(field->cursorPosition(), field->text().size());
        EXPECT_EQ(QApplication::focusWidget(), field);
        // With everything selected, the typed "Co" replaces the old text; it matches "Code
        // review", so the list opens again for the Tab step.
        field->selectAll();
        QTest::keyClicks(field, "Co");
    });
    Then("Tab leaves the field", [&] {
        EXPECT_TRUE(popup()->isVisible());
        QTest::keyClick(field, Qt::Key_Tab);
    });
    Then("the list is gone, the field keeps what was typed", [&] {
        EXPECT_FALSE(popup()->isVisible());
        // Index 1 is the edit control, after its label. The core must have dropped its completions
        // too, not just the popup.
        EXPECT_TRUE(platform::GetDialogControls(platform::ActiveDialog())[1].completions.empty());
        EXPECT_EQ(FieldText(), "Co");
    });
    Act("Escape cancels", [](Person& p) { return p.Escape(); });
    int result = 0;
    Run([&] {
        HWND clock = MakeClock();
        result = DialogBox(nullptr, "TYPING", clock, RecordingDialogProcedure);
        DestroyWindow(clock);
        return MessageLoop();
    });
    EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
}  // namespace qt_test
