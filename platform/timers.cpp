// timers.cpp — window timers on the presentation's clock. A timer is not a queued message:
// the queue makes its WM_TIMER when it has nothing else to give, so a timer that is late by
// many periods still gives one message, and a killed timer gives none.
#include "platform/core.h"

#include <algorithm>

namespace platform::core {

namespace {

TimerRecord* FindTimer(HWND window, UINT id) {
    for (TimerRecord& t : State().timers)
        if (t.window == window && t.id == id) return &t;
    return nullptr;
}

}  // namespace

bool NextTimerDue(std::int64_t* due) {
    const auto& timers = State().timers;
    if (timers.empty()) return false;
    *due = std::min_element(timers.begin(), timers.end(), [](const TimerRecord& a, const TimerRecord& b) {
               return a.due < b.due;
           })->due;
    return true;
}

bool TakeDueTimer(MSG* msg, std::int64_t now) {
    TimerRecord* first = nullptr;
    for (TimerRecord& t : State().timers)
        if (t.due <= now && (!first || t.due < first->due || (t.due == first->due && t.order < first->order)))
            first = &t;
    if (!first) return false;
    // The next period counts from now, not from the missed due time: no burst of catch-up
    // messages after a long wait.
    first->due = now + first->period;
    *msg = MSG{};
    msg->hwnd = first->window;
    msg->message = WM_TIMER;
    msg->wParam = first->id;
    msg->time = static_cast<DWORD>(now);
    return true;
}

void DropTimers(HWND window) {
    std::erase_if(State().timers, [window](const TimerRecord& t) { return t.window == window; });
}

}  // namespace platform::core

using namespace platform::core;

UINT SetTimer(HWND window, UINT id, UINT period, TIMERPROC callback) {
    CoreState& s = State();
    if (!FindWindow(window) || id == 0 || period == 0 || callback || s.refuseTimers) return 0;
    std::int64_t due = Shown().NowMilliseconds() + period;
    if (TimerRecord* t = FindTimer(window, id)) {
        t->period = period;
        t->due = due;
        return id;
    }
    s.timers.push_back(TimerRecord{window, id, period, due, s.nextOrder++});
    return id;
}

BOOL KillTimer(HWND window, UINT id) {
    auto& timers = State().timers;
    auto removed = std::erase_if(timers, [&](const TimerRecord& t) { return t.window == window && t.id == id; });
    return removed ? TRUE : FALSE;
}
