// menu_test.cpp — the clock's system menu as a popup: what it shows is the core's menu,
// choosing an item is the core's command, and a click opens it only while the clock takes
// input.
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <algorithm>

#include "tests/harness/desktop.h"

namespace qt_test {
namespace {

using namespace harness;
using DesktopTest = On<DesktopStage>;

// Each id comes back as the wParam of WM_SYSCOMMAND, which is how a test tells the chosen item;
// 303 is taken below for an item added while the menu is open.
constexpr UINT CMD_START = 300, CMD_EDIT = 301, CMD_QUIT = 302;

// Appends one item for each state the popup has to show: a separator, a checked item, a greyed
// one, and a text whose part after the tab is a shortcut. They follow whatever the window's system
// menu already holds, so the tests find items by text and never by a fixed position.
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
    // Only the Quit item is handled here; for other messages the nullopt below states no result of
    // its own.
    if (message == WM_SYSCOMMAND && wParam == CMD_QUIT) {
        DestroyWindow(window);
        return 0;
    }
    return std::nullopt;
}

// The whole text has to match, with its mnemonic and the part after the tab: "&Quit\tAlt+Q" finds
// the item, "Quit" does not. Gives the first match, or null when there is none.
QAction* ActionOf(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

// Compares item by item in order, reading the core's menu afresh on each call, so it can be called
// again after the core's menu has changed.
void ExpectMirrors(QMenu* menu, HWND clock) {
    std::vector<platform::MenuItemInfo> items = platform::GetMenuItems(platform::SystemMenuOf(clock));
    QList<QAction*> actions = menu->actions();
    // The loop indexes the actions by the core's count, so unequal sizes have to stop here. The
    // assertion leaves only this helper; the calling step goes on.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction* action = actions[static_cast<qsizetype>(i)];
        SCOPED_TRACE(items[i].text);
        EXPECT_EQ(action->isSeparator(), items[i].separator);
        // A separator has no text, mark or greying to compare.
        if (items[i].separator) continue;
        // The text keeps its mnemonic, and the part after the tab is the shortcut QMenu shows.
        EXPECT_EQ(action->text().toStdString(), items[i].text);
        EXPECT_EQ(action->isChecked(), items[i].checked);
        EXPECT_EQ(action->isEnabled(), !items[i].grayed);
    }
}

// The steps are queued while clock is still null and take it by reference; the program given to
// Run fills it in before they use it.
TEST_F(DesktopTest, PopupMirrorsTheMenuAndFollowsItsChanges) {
    Recorded.window = QuitsOnCommand;
    HWND clock = nullptr;
    // Asked anew at each use, because there may be no popup until the first click.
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
        // Both changes go to the core's menu while the popup is open, one to an existing item and
        // one adding an item. They are checked in the next step, not in this one.
        CheckMenuItem(core, CMD_START, MF_UNCHECKED);
        AppendMenu(core, MF_STRING | MF_CHECKED, 303, "S&top Clock!");
    });
    Then("the open menu follows the core", [&] {
        ExpectMirrors(menu(), clock);
        EXPECT_FALSE(ActionOf(menu(), "&Start Clock!")->isChecked());
        // The greyed item goes first, while the clock still exists: a command from it would be
        // recorded ahead of CMD_QUIT and break the comparison at the end.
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

TEST_F(DesktopTest, EitherClickOpensTheMenuAtOnceBesideThePointerAndADoubleClickQueriesOpen) {
    HWND clock = nullptr;
    auto menuOpen = [this] { return desk.SystemMenu() != nullptr && desk.SystemMenu()->isVisible(); };
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        // The button is captured by value, since the loop variable is gone by the time the step
        // runs.
        Then("click the clock", [&, button] {
            desktop::MiniWindow* mini = desk.MiniWindowOf(clock);
            const QPoint at(30, 30);
            QTest::mouseClick(mini, button, {}, at);
            ASSERT_TRUE(menuOpen()) << "no wait for a second click";
            QRect shown = desk.SystemMenu()->geometry();
            QPoint pointer = mini->mapToGlobal(at);
            // The menu grown by one pixel on each side must still miss the pointer, so even
            // touching it fails.
            EXPECT_FALSE(shown.adjusted(-1, -1, 1, 1).contains(pointer)) << "a second click chooses nothing";
            // Clamping the pointer into the menu's rectangle gives the menu's nearest point. With
            // the pointer at (500, 300) and the menu's corner MENU_OFFSET right and below, that
            // point is the corner itself, and the distance is 2 * MENU_OFFSET, just the limit
            // allowed.
            QPoint nearest(std::clamp(pointer.x(), shown.left(), shown.right()),
                           std::clamp(pointer.y(), shown.top(), shown.bottom()));
            EXPECT_LE((nearest - pointer).manhattanLength(), 2 * desktop::MENU_OFFSET) << "beside it";
            // Hidden so that the next click has to open it again.
            desk.SystemMenu()->hide();
        });
    }
    Then("double-click", [&] { QTest::mouseDClick(desk.MiniWindowOf(clock), Qt::LeftButton, {}, QPoint(30, 30)); });
    Then("the window was asked to open", [&] {
        EXPECT_EQ(DeliveriesOf(WM_QUERYOPEN).size(), 1u);
        EXPECT_TRUE(platform::GetWindowInfo(clock).minimized) << "refused, the icon stays closed";
        // A double click begins with a single one, which may have opened the menu too.
        if (desk.SystemMenu()) desk.SystemMenu()->hide();
        DestroyWindow(clock);
    });
    // Zero refuses WM_QUERYOPEN, so the clock has to stay minimized. Set after the steps are
    // queued but before Run, which is soon enough.
    Recorded.window = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_QUERYOPEN) return 0;
        return std::nullopt;
    };
    Run([&] {
        clock = MakeClockWithMenu();
        return MessageLoop();
    });
}

// The menu lies wholly in the free area with a corner just beside the pointer, whichever
// edge the clock sits at; a menu taller than the room on either side still stays on screen.
TEST(MenuPlacement, WhollyOnScreenWithACornerBesideThePointer) {
    const QRect area(0, 0, 1024, 740);   // a panel 28 pixels high along the bottom
    const QSize menu(200, 300);
    const int d = desktop::MENU_OFFSET;
    // The corner is the menu's top left. It lies d right of and below the pointer where there is
    // room; otherwise the menu flips and its last pixel lies d before the pointer. At x = 1000 a
    // menu 200 wide starts at 1000 - d - 199 and ends at 1000 - d. From inside the bottom panel it
    // is pushed up instead: 740 - 300 = 440 is its first row and 739 its last.
    struct Row {
        const char* where;
        QPoint pointer;
        QPoint corner;
    } rows[] = {
        {"the middle", {500, 300}, {500 + d, 300 + d}},
        {"near the right edge", {1000, 300}, {1000 - d - 199, 300 + d}},
        {"above the bottom edge", {500, 700}, {500 + d, 700 - d - 299}},
        {"above the bottom-right corner", {1010, 700}, {1010 - d - 199, 700 - d - 299}},
        // Below the free area, in the panel itself: just above the panel.
        {"in a bottom panel", {500, 760}, {500 + d, 740 - 300}},
        {"in a bottom-right tray", {1010, 760}, {1010 - d - 199, 740 - 300}},
        {"in a top panel", {1010, 10}, {1010 - d - 199, 10 + d}},
    };
    for (const Row& row : rows) {
        QPoint corner = desktop::MenuCornerBeside(row.pointer, menu, area);
        EXPECT_EQ(corner, row.corner) << row.where;
        EXPECT_TRUE(area.contains(QRect(corner, menu))) << row.where;
    }
    // With the pointer at y = 400 there are 340 rows below it and 400 above, too few for 700
    // either way. The area's 740 rows do hold it, so only staying inside is required, not a
    // particular corner.
    QPoint tall = desktop::MenuCornerBeside({500, 400}, QSize(200, 700), area);
    EXPECT_TRUE(area.contains(QRect(tall, QSize(200, 700)))) << "kept on the screen";
}

TEST_F(DesktopTest, ClockDisabledByItsDialogOpensNoMenu) {
    HWND clock = nullptr;
    Then("right-click the clock behind its dialog", [&] {
        // The widget's own click bypasses Qt's modality: this is the core's refusal at work.
        QTest::mouseClick(desk.MiniWindowOf(clock), Qt::RightButton, {}, QPoint(30, 30));
        EXPECT_TRUE(desk.SystemMenu() == nullptr || !desk.SystemMenu()->isVisible());
        // Closing the dialog lets DialogBox return in the program below, so the next step meets an
        // enabled clock.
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
        // Does not return until the dialog is closed, so the first step runs inside it and the
        // second in MessageLoop.
        DialogBox(nullptr, "RADIOS", clock, RecordingDialogProcedure);
        return MessageLoop();
    });
}

}  // namespace
}  // namespace qt_test
