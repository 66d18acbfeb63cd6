// resources.cpp — icons, cursors and strings from the installed resource table.
#include "platform/core.h"

#include <cstring>

#include "platform/utf8.h"

namespace platform::core {

namespace {

// Each letter of the icon's text rows gives one pixel through the palette. A null row, or the part
// past the end of a short one, keeps the 0 that the assign put there; letters after the 32nd are
// ignored.
Framebuffer IconPixels(const IconResource& icon) {
    Framebuffer f;
    f.width = 32;
    f.height = 32;
    f.pixels.assign(32 * 32, 0);
    for (int y = 0; y < 32; ++y) {
        const char* row = icon.rows[y];
        if (!row) continue;
        std::size_t length = std::strlen(row);
        for (int x = 0; x < 32 && static_cast<std::size_t>(x) < length; ++x)
            f.pixels[static_cast<std::size_t>(y) * 32 + x] = PixelOf(PaletteColor(row[x]));
    }
    return f;
}

// One handle per shape: a later call finds the one made earlier, so equal shapes have equal
// handles and the table does not grow with each load.
HCURSOR StockCursor(CursorShape shape) {
    CoreState& s = State();
    for (const auto& [id, kind] : s.cursors)
        if (kind == shape) return As<HCURSOR>(id);
    Handle id = NewHandle();
    s.cursors.emplace(id, shape);
    return As<HCURSOR>(id);
}

}  // namespace

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

// The name is matched without regard to case. A number in place of a name, or null, is turned away
// before strcmpi could read through it.
HICON LoadIcon(HINSTANCE, LPCSTR name) {
    if (!IsTextName(name)) return nullptr;
    CoreState& s = State();
    // Icons already loaded come first, so a second load gives the same handle; a table installed
    // later does not replace them until the state is reset.
    for (const auto& [id, icon] : s.icons)
        if (strcmpi(icon.name.c_str(), name) == 0) return As<HICON>(id);
    const ResourceTable& r = Installed().resources;
    for (int i = 0; i < r.iconCount; ++i) {
        if (!r.icons[i].name || strcmpi(r.icons[i].name, name) != 0) continue;
        Handle id = NewHandle();
        s.icons.emplace(id, IconRecord{r.icons[i].name, IconPixels(r.icons[i])});
        return As<HICON>(id);
    }
    return nullptr;
}

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    if (instance) return nullptr;
    // The stock names are numbers dressed as pointers: compare the numbers.
    std::uintptr_t number = reinterpret_cast<std::uintptr_t>(name);
    if (number == reinterpret_cast<std::uintptr_t>(IDC_ARROW)) return StockCursor(CursorShape::Arrow);
    if (number == reinterpret_cast<std::uintptr_t>(IDC_WAIT)) return StockCursor(CursorShape::Wait);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    CoreState& s = State();
    HCURSOR previous = s.cursor ? s.cursor : StockCursor(CursorShape::Arrow);
    s.cursor = cursor;
    Shown().CursorChanged(cursor, s.cursorShowCount);
    return previous;
}

int ShowCursor(BOOL show) {
    CoreState& s = State();
    // The calls add up: two hides need two shows to get back to the earlier count.
    s.cursorShowCount += show ? 1 : -1;
    Shown().CursorChanged(s.cursor ? s.cursor : StockCursor(CursorShape::Arrow), s.cursorShowCount);
    return s.cursorShowCount;
}

int LoadString(HINSTANCE, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    const ResourceTable& r = Installed().resources;
    for (int i = 0; i < r.stringCount; ++i) {
        // An entry without text is passed over, and the search goes on to a later one with the
        // same id.
        if (r.strings[i].id != id || !r.strings[i].text) continue;
        return static_cast<int>(CopyUtf8(buffer, static_cast<std::size_t>(size), r.strings[i].text));
    }
    return 0;
}

namespace platform {

// The pointer leads into the icon's record in the state, so it must not be kept across EndProcess,
// which replaces that state.
const Framebuffer* GetIconPixels(HICON icon) {
    auto& icons = State().icons;
    auto it = icons.find(Id(icon));
    return it == icons.end() ? nullptr : &it->second.pixels;
}

bool IsWaitCursor(HCURSOR cursor) {
    auto& cursors = State().cursors;
    auto it = cursors.find(Id(cursor));
    return it != cursors.end() && it->second == CursorShape::Wait;
}

}  // namespace platform
