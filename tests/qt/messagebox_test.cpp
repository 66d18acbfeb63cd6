// messagebox_test.cpp — message boxes: the buttons of each style, the default caption, and
// which answer a click or a key gives; the box closes when the core has its answer.
#include <QtTest/QTest>

#include "tests/harness/desktop.h"

namespace qt_test {
namespace {

using namespace harness;
using DesktopTest = On<DesktopStage>;

// What the person does to the box. EscapeThenEnter is for a box that Escape must leave open, so a
// second key is needed to end it.
enum class Act { Enter, Escape, ClickSecond, LetterN, EscapeThenEnter };

// A null caption stands for the default one. The buttons are listed in the order shown, with their
// mnemonics, and answer is what MessageBox has to return.
struct Row {
    const char* what;
    UINT style;
    const char* caption;
    std::vector<QString> buttons;
    Act act;
    int answer;
};

TEST_F(DesktopTest, MessageBoxButtonsAndAnswers) {
    const Row rows[] = {
        {"error box: OK, caption Error", MB_ICONEXCLAMATION, nullptr, {"OK"}, Act::Enter, IDOK},
        {"Escape on OK alone is OK", MB_ICONEXCLAMATION, nullptr, {"OK"}, Act::Escape, IDOK},
        {"question: Enter chooses Yes", MB_ICONEXCLAMATION | MB_YESNOCANCEL, "Notice", {"&Yes", "&No", "Cancel"}, Act::Enter, IDYES},
        {"question: Escape cancels", MB_ICONEXCLAMATION | MB_YESNOCANCEL, "Notice", {"&Yes", "&No", "Cancel"}, Act::Escape, IDCANCEL},
        {"question: a click on No", MB_ICONEXCLAMATION | MB_YESNOCANCEL, "Notice", {"&Yes", "&No", "Cancel"}, Act::ClickSecond, IDNO},
        {"question: the letter N", MB_ICONEXCLAMATION | MB_YESNOCANCEL, "Notice", {"&Yes", "&No", "Cancel"}, Act::LetterN, IDNO},
        {"yes or no: Escape does nothing", MB_YESNO, "Hourvex", {"&Yes", "&No"}, Act::EscapeThenEnter, IDYES},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows run within one test body, so the platform's state and the recorder are cleared
        // here, or one row's leavings would reach the next.
        platform::ResetPlatformState();
        Recorded = Recorder{};
        int answer = 0;
        // The answering step uses the box without a null check, so it may only run once there is
        // one.
        Until("the box shows", [&] { return desk.OpenMessageBox() != nullptr; });
        Then("answer it", [&] {
            desktop::MessageBoxWindow* box = desk.OpenMessageBox();
            EXPECT_EQ(box->windowTitle(), row.caption ? QString(row.caption) : QString("Error"));
            std::vector<QString> texts;
            for (const auto& [button, value] : box->Buttons()) texts.push_back(button->text());
            EXPECT_EQ(texts, row.buttons);
            switch (row.act) {
            case Act::Enter: QTest::keyClick(box, Qt::Key_Return); break;
            case Act::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
            // Index 1 is the second button shown, "&No" in the row that uses it.
            case Act::ClickSecond: QTest::mouseClick(box->Buttons()[1].first, Qt::LeftButton); break;
            case Act::LetterN: QTest::keyClick(box, Qt::Key_N); break;
            case Act::EscapeThenEnter:
                QTest::keyClick(box, Qt::Key_Escape);
                // Asks the core and not the widget: Escape must not have given an answer where the
                // box has no Cancel.
                EXPECT_TRUE(platform::GetOpenMessageBox(nullptr)) << "still open";
                QTest::keyClick(box, Qt::Key_Return);
                break;
            }
        });
        Run([&] {
            HWND clock = MakeClock();
            // Blocks until a step answers the box, so answer is set before the clock is destroyed.
            answer = MessageBox(clock, "Log file \"WORK.LOG\" is missing. Create it ?", row.caption, row.style);
            DestroyWindow(clock);
            return MessageLoop();
        });
        EXPECT_EQ(answer, row.answer);
        // The window object may outlive its box, so a hidden one counts as closed too.
        EXPECT_EQ(desk.OpenMessageBox() == nullptr || !desk.OpenMessageBox()->isVisible(), true) << "closed";
    }
}

}  // namespace
}  // namespace qt_test
