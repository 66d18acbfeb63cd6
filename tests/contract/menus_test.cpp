// menus_test.cpp — the system menu on every presentation: the platform's items, building a
// command menu from it, marks and greying, and which choices reach the window.
#include "tests/harness/presentations.h"

#include <algorithm>

namespace {

using namespace harness;

// Some tests call the menu functions directly on a fresh clock window; others queue steps with
// Then and Act before Run, whose callable creates the window, fetches its system menu and enters
// MessageLoop. The steps capture the window variable by reference because it is still null when
// they are queued. Messages to the window are logged in Recorded, and a hook set there before Run
// can answer one itself or return nullopt to leave it alone.
template <class Stage>
class MenuContract : public On<Stage> {};
TYPED_TEST_SUITE(MenuContract, Presentations, PresentationName);

// An item's index in the result is its position in the menu, since separators are kept as "-".
std::vector<std::string> Texts(HMENU menu) {
    std::vector<std::string> texts;
    for (const auto& item : platform::GetMenuItems(menu)) texts.push_back(item.separator ? "-" : item.text);
    return texts;
}

TYPED_TEST(MenuContract, ThePlatformMenuKeepsMoveAndASeparatorAfterTheUsualDeletions) {
    HWND window = MakeClock();
    // The system menu is made on demand, so this check has to come before the first GetSystemMenu
    // call.
    EXPECT_EQ(platform::SystemMenuOf(window), nullptr);
    HMENU menu = GetSystemMenu(window, FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetSystemMenu(window, FALSE), menu);
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "-",
                                                      "&Close\tAlt+F4"}));
    // Deleting by command does not depend on positions, which shift with each deletion. Five of
    // the seven items go, leaving Move at position 0 and the separator at 1.
    for (WPARAM command : {SC_MAXIMIZE, SC_MINIMIZE, SC_CLOSE, SC_RESTORE, SC_SIZE})
        EXPECT_TRUE(DeleteMenu(menu, static_cast<UINT>(command), MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(menu, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND)) << "already deleted";
    std::vector<std::string> left = Texts(menu);
    EXPECT_NE(std::find(left.begin(), left.end(), "&Move"), left.end());
    EXPECT_NE(std::find(left.begin(), left.end(), "-"), left.end());
    EXPECT_EQ(GetMenuItemCount(menu), static_cast<int>(left.size()));
    EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), 0u);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(menu, 1), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(SC_MOVE));
}

TYPED_TEST(MenuContract, AppendedItemsCarryTheirMarksAndGreying) {
    HWND window = MakeClock();
    HMENU menu = GetSystemMenu(window, FALSE);
    int before = GetMenuItemCount(menu);
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | MF_CHECKED, 201, "&Start Clock!");
    ChangeMenu(menu, 0, "S&top Clock!", 202, MF_APPEND);
    AppendMenu(menu, MF_STRING | MF_GRAYED, 203, "&Edit/view log file");
    // Without MF_APPEND the call is refused, so the count below grows by four, not five.
    EXPECT_FALSE(ChangeMenu(menu, 0, "not appended", 204, MF_STRING));
    EXPECT_EQ(GetMenuItemCount(menu), before + 4);
    EXPECT_EQ(GetMenuState(menu, 201, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(menu, 203, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, before, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(menu, 999, MF_BYCOMMAND), static_cast<UINT>(-1));

    // CheckMenuItem answers with the mark the item had before the call, or -1 for an unknown
    // command.
    EXPECT_EQ(CheckMenuItem(menu, 201, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 202, MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 999, MF_CHECKED), static_cast<UINT>(-1));
    auto items = platform::GetMenuItems(menu);
    EXPECT_FALSE(items[before + 1].checked);
    EXPECT_TRUE(items[before + 2].checked);
    EXPECT_TRUE(items[before + 3].grayed);

    // Six bytes hold five characters and the terminator, so "S&top Clock!" is cut to "S&top", and
    // the returned length leaves out the terminator.
    char text[6];
    EXPECT_EQ(GetMenuString(menu, 202, text, sizeof text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "S&top");
    EXPECT_TRUE(DeleteMenu(menu, before, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemID(menu, before), 201u);

    // TRUE puts the platform's menu back and returns null, yet the handle fetched earlier still
    // reads the menu.
    EXPECT_EQ(GetSystemMenu(window, TRUE), nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), before) << "reverted to the platform's menu";
}

// A person's choice from the menu: only present, ungreyed items of an enabled window.
TYPED_TEST(MenuContract, OnlyPresentUngreyedItemsOfAnEnabledWindowCanBeChosen) {
    struct Row {
        const char* name;
        UINT command;
        bool enabled;
        bool chosen;
    };
    const Row rows[] = {
        {"an appended item", 201, true, true},
        {"a platform item", static_cast<UINT>(SC_MOVE), true, true},
        {"a greyed item", 203, true, false},
        {"no such item", 299, true, false},
        {"a disabled window", 201, false, false},
    };
    HWND window = nullptr;
    for (const Row& row : rows) {
        this->Then(row.name, [&, row] { EnableWindow(window, row.enabled); });
        this->Act(row.name, [&, row](Person& p) {
            EXPECT_EQ(p.Choose(window, row.command), row.chosen) << row.name;
            // Enabling the window again keeps the disabled row from affecting later steps. The
            // step returns true even when the choice is refused, as three rows expect.
            EnableWindow(window, TRUE);
            return true;
        });
    }
    this->Then("close", [&] { DestroyWindow(window); });
    Recorded.window = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_SYSCOMMAND) return 0;   // recorded, not acted on: Move would begin a move
        return std::nullopt;
    };
    this->Run([&] {
        window = MakeClock();
        HMENU menu = GetSystemMenu(window, FALSE);
        AppendMenu(menu, MF_STRING, 201, "&Start");
        AppendMenu(menu, MF_STRING | MF_GRAYED, 203, "&Edit");
        return MessageLoop();
    });
    std::vector<WPARAM> chosen;
    // Refused choices must leave no WM_SYSCOMMAND behind, so five attempts give two entries, in
    // row order.
    for (const Delivery& d : DeliveriesOf(WM_SYSCOMMAND)) chosen.push_back(d.wParam);
    EXPECT_EQ(chosen, (std::vector<WPARAM>{201, SC_MOVE}));
}

TYPED_TEST(MenuContract, CloseFromTheMenuReachesWmCloseAndDestroysTheWindow) {
    HWND window = nullptr;
    this->Act("choose Close", [&](Person& p) { return p.Choose(window, static_cast<UINT>(SC_CLOSE)); });
    // Exit code 3 ties the loop's result to this answer to WM_DESTROY, the end of the chain from
    // WM_SYSCOMMAND through WM_CLOSE.
    Recorded.window = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_DESTROY) return std::nullopt;
        PostQuitMessage(3);
        return 0;
    };
    int result = this->Run([&] {
        window = MakeClock();
        // Called for its effect: until then the window has no system menu to choose from.
        GetSystemMenu(window, FALSE);
        return MessageLoop();
    });
    EXPECT_EQ(result, 3);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(CountOf(WM_CLOSE), 1);
}

}  // namespace
