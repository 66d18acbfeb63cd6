// menu_test.cpp — the clock's system menu as a popup: what it shows is the core's menu,
// choosing an item is the core's command, and a click opens it only while the clock takes
// input.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "tests/qt/desk.h"

namespace qt_test {
namespace {

constexpr UINT CMD_START = 300, CMD_EDIT = 301, CMD_QUIT = 302;

HWND MakeClockWithMenu() {
    HWND clock = MakeClock();
    HMENU menu = GetSystemMenu(clock, FALSE);
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | MF_CHECKED, CMD_START, "&Start Clock!");
    AppendMenu(menu, MF_STRING | MF_GRAYED, CMD_EDIT, "&Edit/view log file");
    AppendMenu(menu, MF_STRING, CMD_QUIT, "&Quit\tAlt+Q");
    return clock;
}

// The clock ends on its Quit command.
std::optional<LRESULT> QuitsOnCommand(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_SYSCOMMAND && wParam == CMD_QUIT) {
        DestroyWindow(window);
        return 0;
    }
    return std::nullopt;
}

QAction* ActionOf(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

void ExpectMirrors(QMenu* menu, HWND clock) {
    std::vector<platform::MenuItemInfo> items = platform::GetMenuItems(platform::SystemMenuOf(clock));
    QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction* action = actions[static_cast<qsizetype>(i)];
        SCOPED_TRACE(items[i].text);
        EXPECT_EQ(action->isSeparator(), items[i].separator);
        if (items[i].separator) continue;
        // The text keeps its mnemonic, and the part after the tab is the shortcut QMenu shows.
        EXPECT_EQ(action->text().toStdString(), items[i].text);
        EXPECT_EQ(action->isChecked(), items[i].checked);
        EXPECT_EQ(action->isEnabled(), !items[i].grayed);
    }
}

TEST_F(DesktopTest, PopupMirrorsTheMenuAndFollowsItsChanges) {
    Program.window = QuitsOnCommand;
    HWND clock = nullptr;
    auto menu = [this] { return desk.SystemMenu(); };
    Then("right-click the clock", [&] {
        desktop::MiniWindow* mini = desk.MiniWindowOf(clock);
        QTest::mouseClick(mini, Qt::RightButton, {}, QPoint(mini->width() / 2, 20));
    });
    Then("the menu is the core's", [&] {
        ASSERT_TRUE(menu() && menu()->isVisible()) << "a right click opens it at once";
        ExpectMirrors(menu(), clock);
        EXPECT_TRUE(ActionOf(menu(), "&Start Clock!")->isChecked());
        EXPECT_FALSE(ActionOf(menu(), "&Edit/view log file")->isEnabled());
        EXPECT_FALSE(ActionOf(menu(), "&Quit\tAlt+Q")->isCheckable()) << "no mark for an unchecked item";
        HMENU core = platform::SystemMenuOf(clock);
        CheckMenuItem(core, CMD_START, MF_UNCHECKED);
        AppendMenu(core, MF_STRING | MF_CHECKED, 303, "S&top Clock!");
    });
    Then("the open menu follows the core", [&] {
        ExpectMirrors(menu(), clock);
        EXPECT_FALSE(ActionOf(menu(), "&Start Clock!")->isChecked());
        ActionOf(menu(), "&Edit/view log file")->trigger();
        ActionOf(menu(), "&Quit\tAlt+Q")->trigger();
    });
    Run([&] {
        clock = MakeClockWithMenu();
        return MessageLoop();
    });
    std::vector<WPARAM> commands;
    for (const Delivery& d : DeliveriesOf(WM_SYSCOMMAND)) commands.push_back(d.wParam);
    EXPECT_EQ(commands, std::vector<WPARAM>{CMD_QUIT}) << "a greyed item chooses nothing";
}

TEST_F(DesktopTest, LeftClickOpensTheMenuAfterTheDoubleClickTimeAndADoubleClickQueriesOpen) {
    HWND clock = nullptr;
    QElapsedTimer sinceClick;
    auto menuOpen = [this] { return desk.SystemMenu() != nullptr && desk.SystemMenu()->isVisible(); };
    Then("left-click the clock", [&] {
        QTest::mouseClick(desk.MiniWindowOf(clock), Qt::LeftButton, {}, QPoint(30, 30));
        sinceClick.start();
        EXPECT_FALSE(menuOpen()) << "not yet: a second click may follow";
    });
    Until("the menu opens", menuOpen);
    Then("close it and double-click", [&] {
        desk.SystemMenu()->hide();
        QTest::mouseDClick(desk.MiniWindowOf(clock), Qt::LeftButton, {}, QPoint(30, 30));
        sinceClick.start();
    });
    Until("past the double-click time", [&] { return sinceClick.elapsed() > 2 * QApplication::doubleClickInterval(); });
    Then("no menu, and the window was asked", [&] {
        EXPECT_FALSE(menuOpen());
        EXPECT_EQ(DeliveriesOf(WM_QUERYOPEN).size(), 1u);
        EXPECT_TRUE(platform::GetWindowInfo(clock).minimized) << "refused, the icon stays closed";
        DestroyWindow(clock);
    });
    Program.window = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_QUERYOPEN) return 0;
        return std::nullopt;
    };
    Run([&] {
        clock = MakeClockWithMenu();
        return MessageLoop();
    });
}

TEST_F(DesktopTest, ClockDisabledByItsDialogOpensNoMenu) {
    HWND clock = nullptr;
    Then("right-click the clock behind its dialog", [&] {
        // The widget's own click bypasses Qt's modality: this is the core's refusal at work.
        QTest::mouseClick(desk.MiniWindowOf(clock), Qt::RightButton, {}, QPoint(30, 30));
        EXPECT_TRUE(desk.SystemMenu() == nullptr || !desk.SystemMenu()->isVisible());
        platform::PressEscape(platform::ActiveDialog());
    });
    Then("once the dialog is closed the click opens it", [&] {
        QTest::mouseClick(desk.MiniWindowOf(clock), Qt::RightButton, {}, QPoint(30, 30));
        EXPECT_TRUE(desk.SystemMenu() != nullptr && desk.SystemMenu()->isVisible());
        desk.SystemMenu()->hide();
        DestroyWindow(clock);
    });
    Run([&] {
        clock = MakeClockWithMenu();
        DialogBox(nullptr, "RADIOS", clock, TestDialogProcedure);
        return MessageLoop();
    });
}

}  // namespace
}  // namespace qt_test
