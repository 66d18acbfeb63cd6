// menus.cpp — the system menu of a window: its items, check marks and greying.
#include "platform/core.h"

#include "platform/utf8.h"

namespace platform::core {

namespace {

// Keeps each window's system menu as a list of items stored under a handle, and lets the program
// edit and query it. The menu is made the first time GetSystemMenu asks for it, and the editing
// calls find the record by handle, pick the item through FindMenuItem, change it and tell the
// presentation. Going the other way, ChooseMenuCommand turns a person's choice into a posted
// WM_SYSCOMMAND. Of the flags a caller passes for an ordinary item, only the state bits named here
// are stored.
constexpr UINT kStateFlags = MF_CHECKED | MF_GRAYED | MF_DISABLED;

void Changed(HMENU menu) { Shown().MenuChanged(menu); }

MenuItem Separator() { return MenuItem{0, "", MF_SEPARATOR}; }

}  // namespace

std::vector<MenuItem> PlatformSystemMenu() {
    return {
        MenuItem{static_cast<UINT>(SC_RESTORE), "&Restore", 0},
        MenuItem{static_cast<UINT>(SC_MOVE), "&Move", 0},
        MenuItem{static_cast<UINT>(SC_SIZE), "&Size", 0},
        MenuItem{static_cast<UINT>(SC_MINIMIZE), "Mi&nimize", 0},
        MenuItem{static_cast<UINT>(SC_MAXIMIZE), "Ma&ximize", 0},
        Separator(),
        MenuItem{static_cast<UINT>(SC_CLOSE), "&Close\tAlt+F4", 0},
        // No "Switch To...": the desktop has its own task switcher, so the item could do
        // nothing here.
    };
}

// Returns an index into the items, or -1. A position may land on a separator, while a search by
// command skips separators, so their id of 0 never matches; where ids repeat, the first item wins.
// A negative position passed as UINT becomes huge and fails the range test.
int FindMenuItem(const MenuRecord& menu, UINT item, UINT flags) {
    int count = static_cast<int>(menu.items.size());
    if (flags & MF_BYPOSITION) return item < static_cast<UINT>(count) ? static_cast<int>(item) : -1;
    for (int i = 0; i < count; ++i)
        if (!(menu.items[i].flags & MF_SEPARATOR) && menu.items[i].id == item) return i;
    return -1;
}

void DropMenu(HWND window) {
    WindowRecord* w = FindWindow(window);
    if (!w || !w->systemMenu) return;
    // The record goes first, while the handle still names it; clearing the handle then lets a
    // later GetSystemMenu make a fresh menu instead of returning a dead one.
    State().menus.erase(Id(w->systemMenu));
    w->systemMenu = nullptr;
}

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

HMENU GetSystemMenu(HWND window, BOOL revert) {
    WindowRecord* w = FindWindow(window);
    if (!w) return nullptr;
    // Reverting replaces the items but keeps the handle, so handles the program already holds stay
    // good. The result is null even when the revert succeeds.
    if (revert) {
        if (MenuRecord* m = FindMenu(w->systemMenu)) {
            m->items = PlatformSystemMenu();
            Changed(w->systemMenu);
        }
        return nullptr;
    }
    if (!w->systemMenu) {
        Handle id = NewHandle();
        State().menus.emplace(id, MenuRecord{window, PlatformSystemMenu()});
        w->systemMenu = As<HMENU>(id);
    }
    return w->systemMenu;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text) {
    MenuRecord* m = FindMenu(menu);
    if (!m) return FALSE;
    if (flags & MF_SEPARATOR)
        m->items.push_back(Separator());
    else
        m->items.push_back(MenuItem{id, text ? text : "", flags & kStateFlags});
    Changed(menu);
    return TRUE;
}

BOOL ChangeMenu(HMENU menu, UINT, LPCSTR newItem, UINT newId, UINT flags) {
    // Appending is the one change carried out; any other request returns FALSE and leaves the menu
    // as it was.
    if (!(flags & MF_APPEND)) return FALSE;
    return AppendMenu(menu, flags & ~MF_APPEND, newId, newItem);
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
    MenuRecord* m = FindMenu(menu);
    if (!m) return FALSE;
    int index = FindMenuItem(*m, item, flags);
    if (index < 0) return FALSE;
    // Later items move down one position: deleting position 5 of the standard menu, its separator,
    // brings Close from 6 to 5.
    m->items.erase(m->items.begin() + index);
    Changed(menu);
    return TRUE;
}

UINT CheckMenuItem(HMENU menu, UINT item, UINT check) {
    MenuRecord* m = FindMenu(menu);
    if (!m) return static_cast<UINT>(-1);
    // The one argument carries both the way to look up the item and the new check state.
    int index = FindMenuItem(*m, item, check);
    if (index < 0) return static_cast<UINT>(-1);
    UINT& flags = m->items[index].flags;
    UINT previous = flags & MF_CHECKED;
    flags = (check & MF_CHECKED) ? (flags | MF_CHECKED) : (flags & ~MF_CHECKED);
    // Checking an item already checked returns MF_CHECKED and sends no notification.
    if ((flags & MF_CHECKED) != previous) Changed(menu);
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuRecord* m = FindMenu(menu);
    if (!m) return static_cast<UINT>(-1);
    int index = FindMenuItem(*m, item, flags);
    // A missing item gives all bits set, so compare with -1 before testing single flags.
    return index < 0 ? static_cast<UINT>(-1) : m->items[index].flags;
}

int GetMenuItemCount(HMENU menu) {
    MenuRecord* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuRecord* m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
    const MenuItem& item = m->items[position];
    return (item.flags & MF_SEPARATOR) ? static_cast<UINT>(-1) : item.id;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    if (!buffer || size <= 0) return 0;
    // Emptied before the lookups, so a failed call leaves an empty string.
    buffer[0] = '\0';
    MenuRecord* m = FindMenu(menu);
    if (!m) return 0;
    int index = FindMenuItem(*m, item, flags);
    if (index < 0) return 0;
    const std::string& text = m->items[index].text;
    return static_cast<int>(CopyUtf8(buffer, static_cast<std::size_t>(size), text.c_str(), text.size()));
}

namespace platform {

HMENU SystemMenuOf(HWND window) {
    WindowRecord* w = FindWindow(window);
    return w ? w->systemMenu : nullptr;
}

std::vector<MenuItemInfo> GetMenuItems(HMENU menu) {
    std::vector<MenuItemInfo> items;
    MenuRecord* m = FindMenu(menu);
    if (!m) return items;
    for (const MenuItem& item : m->items) {
        MenuItemInfo info;
        info.separator = (item.flags & MF_SEPARATOR) != 0;
        info.id = info.separator ? 0 : item.id;
        info.text = item.text;
        info.checked = (item.flags & MF_CHECKED) != 0;
        info.grayed = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        items.push_back(info);
    }
    return items;
}

bool ChooseMenuCommand(HWND window, UINT command) {
    WindowRecord* w = FindWindow(window);
    if (!w || !w->enabled) return false;
    // A window whose program never touched its system menu still has the platform's.
    MenuRecord standard{window, PlatformSystemMenu()};
    // Once the window has its own menu, that one decides: if the program deleted Close from it,
    // SC_CLOSE is refused here.
    MenuRecord* m = w->systemMenu ? FindMenu(w->systemMenu) : &standard;
    if (!m) return false;
    int index = FindMenuItem(*m, command, MF_BYCOMMAND);
    if (index < 0 || (m->items[index].flags & (MF_GRAYED | MF_DISABLED))) return false;
    return PostMessage(window, WM_SYSCOMMAND, command, 0) != FALSE;
}

}  // namespace platform
