// state.cpp — the core's one state record, the installed presentation and resources, and the
// small helpers every part of the core shares.
#include "platform/core.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform::core {

namespace {

// Stands in until a presentation is installed, so that the clock calls work in any program
// that never shows a window. It has no input to wait for: a loop that would wait forever is a
// fault of the caller, and ends the process rather than hang it.
class HeadlessPresentation final : public Presentation {
public:
    std::int64_t NowMilliseconds() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    std::int64_t MonotonicMilliseconds() override {
        // steady_clock is CLOCK_MONOTONIC here: it stands still while the computer sleeps.
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void WaitForInput(std::int64_t dueMilliseconds) override {
        if (dueMilliseconds < 0) {
            std::fputs("hourvex: waiting for input with no presentation installed\n", stderr);
            std::abort();
        }
        std::int64_t wait = dueMilliseconds - NowMilliseconds();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    int ScreenWidth() override { return 640; }
    int ScreenHeight() override { return 480; }
    TEXTMETRIC FontMetrics() override { return TEXTMETRIC{16, 13, 3, 0, 0, 8, 16}; }
    void DrawText(HWND, Framebuffer&, int, int, const std::string&, COLORREF, const RECT&) override {}
};

struct Core {
    CoreState state;
    Installation installation;
    HeadlessPresentation headless;
};

// The one object of the core; its state is replaced whole by ResetPlatformState.
Core theCore;

Core& TheCore() { return theCore; }

}  // namespace

CoreState& State() { return TheCore().state; }
Installation& Installed() { return TheCore().installation; }

Presentation& Shown() {
    Presentation* p = TheCore().installation.presentation;
    return p ? *p : TheCore().headless;
}

Handle NewHandle() { return State().nextHandle++; }

WindowRecord* FindWindow(HWND window) {
    auto& windows = State().windows;
    auto it = windows.find(Id(window));
    return it == windows.end() ? nullptr : &it->second;
}

MenuRecord* FindMenu(HMENU menu) {
    auto& menus = State().menus;
    auto it = menus.find(Id(menu));
    return it == menus.end() ? nullptr : &it->second;
}

DialogRecord* FindDialog(HWND dialog) {
    auto& dialogs = State().dialogs;
    auto it = dialogs.find(Id(dialog));
    return it == dialogs.end() ? nullptr : &it->second;
}

ContextRecord* FindContext(HDC dc) {
    auto& contexts = State().contexts;
    auto it = contexts.find(Id(dc));
    return it == contexts.end() ? nullptr : &it->second;
}

bool IsTextName(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) > 0xFFFF; }

RECT Union(const RECT& a, const RECT& b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace platform::core

namespace platform {

using namespace core;

void UsePresentation(Presentation* presentation) { Installed().presentation = presentation; }

Presentation* CurrentPresentation() { return &Shown(); }

void UseResources(const ResourceTable& resources) { Installed().resources = resources; }

void EndProcess() {
    CloseClockChannel();
    const bool refuseTimers = State().refuseTimers;
    State() = CoreState{};
    State().refuseTimers = refuseTimers;
    ReleaseSessionLocks();
}

void ResetPlatformState() {
    EndProcess();
    State().refuseTimers = false;
    ClearFileFaults();
}

void RefuseTimers(bool refuse) { State().refuseTimers = refuse; }

}  // namespace platform
