// scripted.cpp — the presentation the tests drive. Its clock is virtual and moves only when an
// Advance step moves it; every other step acts once, when the program has nothing left to do
// and waits for input, so a step always sees the state the program settled in.
#include "tests/scripted/scripted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <unistd.h>

#include "platform/testing.h"

namespace scripted {

namespace {

// Thrown out of WaitForInput to end a failed run; Desk::Run catches it.
struct RunEnded {};
// Thrown by LoseDisplay: the process exits there with this status.
struct ProcessExited {
    // Becomes the result of Desk::Run, which takes this way out as an exit and not as a failed
    // run.
    int code;
};

// Keeps a variable that is unset apart from one that is set but empty, so that Restore can bring
// back either state exactly.
std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// The defaults are the moment a new Desk starts at, until SetLocalTime gives another.
struct LocalTime {
    int year = 2026, month = 3, day = 5, hour = 14, minute = 7, second = 0;
};

// Reads the fields in the time zone in force, so TZ must be set and tzset called before this. The
// C library counts years from 1900 and months from 0, so March 2026 goes in as 126 and 2; the -1
// leaves it to the library to find out whether summer time applies.
std::int64_t MillisecondsOf(const LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

// An empty finder counts as finding nothing, so a step given one fails with a message instead of
// throwing from the call.
HWND FoundWindow(const WindowFinder& finder) { return finder ? finder() : nullptr; }

}  // namespace

// The search runs at each call of the finder, not when the script is written, so it can name a
// window that does not exist yet. Hidden windows are passed over without being counted: with
// windows A hidden, B and C of one class, index 0 is B and index 1 is C, in the order
// TopLevelWindows gives them.
WindowFinder WindowOfClass(const std::string& className, int index) {
    return [className, index]() -> HWND {
        int seen = 0;
        for (HWND window : platform::TopLevelWindows()) {
            platform::WindowInfo info = platform::GetWindowInfo(window);
            if (!info.visible || strcmpi(info.className.c_str(), className.c_str()) != 0) continue;
            if (seen++ == index) return window;
        }
        return nullptr;
    };
}

// Takes the first top-level window that is not a dialog, whether it is visible or not.
WindowFinder MainWindow() {
    return []() -> HWND {
        for (HWND window : platform::TopLevelWindows())
            if (!platform::GetWindowInfo(window).isDialog) return window;
        return nullptr;
    };
}

namespace {

using Act = std::function<bool(std::string&)>;

// An input call made on the innermost open dialog.
Act OnDialog(std::function<bool(HWND)> input, std::string refusal) {
    return [input = std::move(input), refusal = std::move(refusal)](std::string& failure) {
        // Asked for when the step acts, as the dialog is often opened by an earlier step of the
        // same script.
        HWND dialog = platform::ActiveDialog();
        if (!dialog) {
            failure = "no dialog is open";
            return false;
        }
        if (!input(dialog)) {
            failure = refusal;
            return false;
        }
        return true;
    };
}

// An input call made on the window a finder gives.
Act OnWindow(WindowFinder finder, std::function<bool(HWND)> input, std::string refusal) {
    return [finder = std::move(finder), input = std::move(input), refusal = std::move(refusal)](std::string& failure) {
        HWND window = FoundWindow(finder);
        if (!window) {
            failure = "there is no such window";
            return false;
        }
        if (!input(window)) {
            failure = refusal;
            return false;
        }
        return true;
    };
}

}  // namespace

Script& Script::Advance(std::int64_t seconds) { return AdvanceMilliseconds(seconds * 1000); }

// A step without an act is one for the clock, and RunStep tells the two apart by that. A negative
// length becomes 0, which ends at the moment it began.
Script& Script::AdvanceMilliseconds(std::int64_t milliseconds) {
    std::ostringstream d;
    d << "Advance(" << milliseconds << " ms)";
    steps_.push_back(Step{d.str(), nullptr, std::max<std::int64_t>(milliseconds, 0)});
    return *this;
}

// The jump may go backwards, so it is kept apart from the advance, which is held at 0 or more.
// RunStep adds it to the calendar alone, and no timer is waited for on the way.
Script& Script::JumpCalendar(std::int64_t seconds) {
    std::ostringstream d;
    d << "JumpCalendar(" << seconds << " s)";
    Step step{d.str(), nullptr, 0};
    step.jumpMilliseconds = seconds * 1000;
    steps_.push_back(step);
    return *this;
}

// The limit is virtual time. The condition is tested each time the program comes back to wait, so
// the advance can end early; if it still does not hold when the limit is reached, the run fails.
Script& Script::AdvanceUntil(const std::string& what, std::function<bool()> condition,
                             std::int64_t limitMilliseconds) {
    Step step{"Until(" + what + ")", nullptr, std::max<std::int64_t>(limitMilliseconds, 0)};
    step.until = std::move(condition);
    steps_.push_back(std::move(step));
    return *this;
}

// Looks for an open box before answering, so that a failure tells a box that is missing from one
// that lacks this answer. Unlike QueueAnswer it has its place in the script, so the steps before
// it must have brought the box up.
Script& Script::Answer(int answer) {
    std::ostringstream d;
    d << "Answer(" << answer << ")";
    steps_.push_back(Step{d.str(), [answer](std::string& failure) {
                              platform::MessageBoxInfo box;
                              if (!platform::GetOpenMessageBox(&box)) {
                                  failure = "no message box is open";
                                  return false;
                              }
                              if (!platform::AnswerMessageBox(answer)) {
                                  failure = "the message box \"" + box.text + "\" has no such answer";
                                  return false;
                              }
                              return true;
                          }});
    return *this;
}

// The window is found and the command tried when the step's turn comes; the refusal is worded here
// because the number is known here.
Script& Script::Choose(UINT command, WindowFinder window) {
    std::ostringstream d;
    d << "Choose(" << command << ")";
    std::ostringstream refusal;
    refusal << "command " << command
            << " cannot be chosen: it is not in the system menu, it is greyed, or the window is disabled";
    steps_.push_back(Step{d.str(), OnWindow(std::move(window),
                                            [command](HWND w) { return platform::ChooseMenuCommand(w, command); },
                                            refusal.str())});
    return *this;
}

Script& Script::Type(int controlId, const std::string& text) {
    std::ostringstream d;
    d << "Type(" << controlId << ", \"" << text << "\")";
    steps_.push_back(Step{d.str(), OnDialog([controlId, text](HWND dialog) {
                                                return platform::TypeText(dialog, controlId, text);
                                            },
                                            "the dialog has no edit control of that id, or it is disabled")});
    return *this;
}

Script& Script::Click(int controlId) {
    std::ostringstream d;
    d << "Click(" << controlId << ")";
    steps_.push_back(Step{d.str(), OnDialog([controlId](HWND dialog) { return platform::ClickControl(dialog, controlId); },
                                            "the dialog has no button of that id, or it is disabled")});
    return *this;
}

Script& Script::Enter() {
    steps_.push_back(Step{"Enter()", OnDialog(platform::PressEnter, "the dialog is disabled")});
    return *this;
}

Script& Script::Escape() {
    steps_.push_back(Step{"Escape()", OnDialog(platform::PressEscape, "the dialog is disabled")});
    return *this;
}

Script& Script::Down() {
    steps_.push_back(Step{"Down()", OnDialog(platform::PressDown, "no list of completions shows")});
    return *this;
}

Script& Script::Up() {
    steps_.push_back(Step{"Up()", OnDialog(platform::PressUp, "no list of completions shows")});
    return *this;
}

Script& Script::Key(WPARAM virtualKey, WindowFinder window) {
    std::ostringstream d;
    d << "Key(" << virtualKey << ")";
    steps_.push_back(Step{d.str(), OnWindow(std::move(window),
                                            [virtualKey](HWND w) { return platform::PressKey(w, virtualKey); },
                                            "the window is disabled")});
    return *this;
}

Script& Script::Scroll(WPARAM code, int position, WindowFinder window) {
    std::ostringstream d;
    d << "Scroll(" << code << ", " << position << ")";
    steps_.push_back(Step{d.str(), OnWindow(std::move(window),
                                            [code, position](HWND w) {
                                                // The bar is fixed as the vertical one, so a script
                                                // cannot drive a horizontal bar with this step.
                                                return platform::ScrollAction(w, SB_VERT, code, position);
                                            },
                                            "the window has no visible scroll bar, or it is disabled")});
    return *this;
}

Script& Script::Resize(int width, int height, WindowFinder window) {
    std::ostringstream d;
    d << "Resize(" << width << ", " << height << ")";
    steps_.push_back(Step{d.str(), OnWindow(std::move(window),
                                            [width, height](HWND w) { return platform::SetClientSize(w, width, height); },
                                            "the size was refused")});
    return *this;
}

Script& Script::DoubleClick(WindowFinder window) {
    steps_.push_back(Step{"DoubleClick()", OnWindow(std::move(window), platform::DoubleClickIcon, "the window is disabled")});
    return *this;
}

Script& Script::CloseFromFrame(WindowFinder window) {
    steps_.push_back(Step{"CloseFromFrame()", OnWindow(std::move(window), platform::CloseFromFrame, "the window is disabled")});
    return *this;
}

Script& Script::EndSession() {
    steps_.push_back(Step{"EndSession()", [](std::string&) {
                              platform::EndSession();
                              return true;
                          }});
    return *this;
}

Script& Script::SettingsChanged() {
    steps_.push_back(Step{"SettingsChanged()", [](std::string&) {
                              platform::SettingsChanged();
                              return true;
                          }});
    return *this;
}

// Lets the test look at or change things in the middle of a run, when the program has settled. The
// step itself cannot fail, so checks inside it report through gtest and the script goes on.
Script& Script::Then(std::function<void()> action) {
    steps_.push_back(Step{"Then(...)", [action = std::move(action)](std::string&) {
                              action();
                              return true;
                          }});
    return *this;
}

// The platform calls into this object. WaitForInput is the side that drives, by feeding the script
// and moving the clocks; the other callbacks record what the program shows, for the test to read
// through Desk.
struct Desk::Impl final : platform::Presentation {
    std::string folder;
    std::string stateHome;   // $XDG_STATE_HOME: apart, so the working folder holds only the test's files
    std::optional<std::string> savedWinIni;
    std::optional<std::string> savedStateHome;
    std::optional<std::string> savedTimeZone;

    LocalTime localTime;
    bool clockSet = false;   // SetLocalTime was called: a new time zone keeps the instant
    // Calendar time in milliseconds since the epoch. The due times given to WaitForInput are on
    // this scale, not on the monotonic one.
    std::int64_t now = 0;
    // Moves only as time passes: neither SetLocalTime nor a jump of the calendar moves it.
    std::int64_t monotonic = 1000000;
    int screenWidth = 640;
    int screenHeight = 480;
    int iconSize = 32;
    TEXTMETRIC font{16, 13, 3, 0, 0, 8, 16};

    // The person, as the desktop tells of them, and the program's request to hear of them:
    // the idle time watched for, and whether it has been reached since the last input.
    bool reportsInput = false;
    // While these two are false, LastInput tells the program that neither is known, and neither an
    // idle alarm nor a lock is reported to it.
    bool reportsLock = false;
    // Kept on the monotonic clock, so that a jump of the calendar is not taken for idle time.
    std::int64_t lastInput = monotonic;
    bool locked = false;
    bool watching = false;
    std::int64_t idleWatched = 0;
    // Holds the alarm back after it has gone off, until input comes or the program asks to watch
    // anew.
    bool idleReached = false;

    // Answers given ahead of the boxes they are for. They are used before the script is looked at.
    std::deque<int> queuedAnswers;
    const Script* script = nullptr;
    std::size_t nextStep = 0;
    // True while the clock is on its way to advanceTarget. The script stands still meanwhile,
    // though control goes back to the program at each stop on the way.
    bool advancing = false;
    std::int64_t advanceTarget = 0;
    // The condition an AdvanceUntil step waits for, and the step's description.
    std::function<bool()> until;
    std::string untilStep;
    bool running = false;
    bool failed = false;

    std::vector<BoxRecord> boxes;
    // Holds places in boxes, not pointers, because the vector moves its records as it grows.
    std::map<int, std::size_t> boxBySerial;
    std::vector<LaunchRecord> launches;
    // The text standing on each window now, not a history: drawing adds to it, while filling,
    // scrolling and destroying take from it.
    std::map<HWND, std::vector<TextRun>> runs;
    std::map<HWND, int> paints;
    std::map<HWND, RECT> paintChanged;
    // The bounds of what was filled since the window's last paint notification, and of what
    // its latest paint filled.
    std::map<HWND, RECT> filling, paintFilled;
    std::map<HWND, int> scrollBarUpdates;
    // The shape each window was last sized for: shown minimized or shown normally.
    std::map<HWND, bool> sizedMinimized;

    // LoseDisplay took the display away: nothing may be shown from then on.
    bool displayGone = false;
    std::string shownWithoutDisplay;
    // Gathers the names and lets the program go on; Run reports them together at the end.
    void NoteShownAfterTheDisplay(const std::string& what) {
        if (displayGone) shownWithoutDisplay += " " + what;
    }

    // Leaves by an exception, which unwinds the program's own code up to Desk::Run. It must
    // therefore be called only while Run is on the stack.
    [[noreturn]] void Fail(const std::string& message) {
        failed = true;
        ADD_FAILURE() << message;
        throw RunEnded{};
    }

    // Asks for a message box first, so one that stands over a dialog is the one named in the
    // failure.
    static std::string WhatIsOpen() {
        platform::MessageBoxInfo box;
        if (platform::GetOpenMessageBox(&box))
            return "the message box \"" + box.text + "\" (caption \"" + box.caption + "\") is open";
        if (HWND dialog = platform::ActiveDialog()) {
            const DialogTemplate* t = platform::GetDialogTemplate(dialog);
            return std::string("the dialog ") + (t && t->name ? t->name : "?") + " is open";
        }
        return "no message box or dialog is open";
    }

    // Time passes: the calendar and the monotonic clock move together.
    void Pass(std::int64_t until) {
        // A moment already reached changes nothing, so an overdue timer cannot turn the clocks
        // back.
        if (until <= now) return;
        monotonic += until - now;
        now = until;
    }

    // As the X server's idle alarm: once when the input has been idle for the time watched.
    bool IdleAlarmArmed() const { return watching && reportsInput && idleWatched > 0 && !idleReached; }

    // Notes the input at any time, but tells the program only when it had been told that the
    // person was idle. Clearing the mark also arms the alarm again, counted from this input.
    void Touch() {
        lastInput = monotonic;
        if (!idleReached) return;
        idleReached = false;
        if (watching) platform::InputStateChanged();
    }

    // Reports changes alone: a second Lock step in a row does nothing.
    void SetLocked(bool lock) {
        if (lock == locked) return;
        locked = lock;
        if (watching && reportsLock) platform::InputStateChanged();
    }

    // Moves to the nearest stop and returns, so the program can act on it before time goes
    // further. A due below 0 means no timer is set. With an advance of 10000 ms, a single timer
    // 4000 ms ahead and an idle alarm 6000 ms ahead, three calls stop at 4000, 6000 and 10000.
    void MoveClock(std::int64_t due) {
        if (IdleAlarmArmed()) {
            // Carries the alarm from the monotonic clock over to the calendar. With now 5000,
            // monotonic 1002000, the last input at 1000000 and 3000 watched for, 1000 ms are left
            // and the alarm is at 6000. One already overdue comes out before now and goes off
            // without moving the clocks.
            const std::int64_t alarm = now + (lastInput + idleWatched - monotonic);
            if (alarm <= advanceTarget && (due < 0 || alarm < due)) {
                Pass(alarm);
                // Set before the program is told, so that the alarm is no longer armed if the
                // clock is moved again from within that call.
                idleReached = true;
                platform::InputStateChanged();
                // An alarm right at the target also ends the advance; otherwise the next wait
                // would spend one more stop on reaching a time already reached.
                if (now >= advanceTarget) advancing = false;
                return;
            }
        }
        // The advance stays open here. The program handles its timer, waits again with a new due,
        // and the next call goes on towards the same target.
        if (due >= 0 && due < advanceTarget) {
            Pass(due);
            return;
        }
        // A timer due exactly at the target lands here too: the advance is over and the clock
        // stands at the due time, so the program finds it due.
        Pass(advanceTarget);
        advancing = false;
    }

    // Takes one step from the script. A step with an act is carried out at once; a clock step only
    // sets the target, and WaitForInput then starts moving towards it.
    void RunStep() {
        const auto& steps = script->Steps();
        if (nextStep >= steps.size())
            Fail("the script ran out while the program waits for input: " + WhatIsOpen());
        const Script::Step& step = steps[nextStep];
        std::ostringstream where;
        where << "step " << nextStep + 1 << ", " << step.description;
        // Counted before it acts: a step that opens a loop of its own lets the next steps run.
        ++nextStep;
        // Only the calendar is changed, and no advance begins, so the program wakes to find a
        // different time of day with no time passed.
        if (!step.act && step.jumpMilliseconds != 0) {
            now += step.jumpMilliseconds;
            return;
        }
        if (!step.act) {
            advancing = true;
            advanceTarget = now + step.advanceMilliseconds;
            until = step.until;
            untilStep = where.str();
            return;
        }
        std::string failure;
        if (!step.act(failure)) Fail(where.str() + ", failed: " + failure + "; " + WhatIsOpen());
    }

    std::int64_t NowMilliseconds() override { return now; }
    std::int64_t MonotonicMilliseconds() override { return monotonic; }

    InputState LastInput() override { return InputState{reportsInput, lastInput, reportsLock, locked}; }
    // A new request forgets that the idle time was reached, so if the person is still idle the
    // alarm can go off again for the new watch.
    void WatchInput(bool watch, std::int64_t idleMilliseconds) override {
        watching = watch;
        idleWatched = idleMilliseconds;
        idleReached = false;
    }

    // The heart of a run: the platform calls this when the program has nothing left to do. It
    // tries a queued answer, then the awaited condition, then the next step, then the clock, and
    // returns so that the program can deal with the result. The order matters, since a box must be
    // answered before the script moves on and a condition tested before more time passes.
    void WaitForInput(std::int64_t due) override {
        if (!running) {
            // Outside a run there is nobody to give input; only the clock can move.
            if (due >= 0) {
                Pass(due);
                return;
            }
            ADD_FAILURE() << "the program waits for input outside Desk::Run";
            // A RunEnded thrown here would find nobody to catch it, and returning would have the
            // program wait again without end.
            std::abort();
        }
        platform::MessageBoxInfo box;
        // An answer is used only while a box is open, even in the middle of an advance, and it
        // costs no virtual time. Otherwise the queue is left as it is.
        if (!queuedAnswers.empty() && platform::GetOpenMessageBox(&box)) {
            int answer = queuedAnswers.front();
            queuedAnswers.pop_front();
            if (!platform::AnswerMessageBox(answer)) {
                std::ostringstream m;
                m << "the queued answer " << answer << " does not fit the message box \"" << box.text << "\"";
                Fail(m.str());
            }
            return;
        }
        if (until) {
            // Tested before the clock moves on. With a limit of 5000 ms and a timer each 1000 ms
            // it is tried at every stop, and once more after the limit is reached, when advancing
            // is already false and a no is final.
            if (until()) {
                until = nullptr;
                advancing = false;
            } else if (!advancing) {
                Fail(untilStep + ", failed: the condition did not hold in time; " + WhatIsOpen());
            }
        }
        // When the condition has just come true, the next step is taken in this same call.
        if (!advancing) RunStep();
        // Not an else: a clock step taken on the line above has just set advancing, and its first
        // move is made at once.
        if (advancing) MoveClock(due);
    }

    int ScreenWidth() override { return screenWidth; }
    int ScreenHeight() override { return screenHeight; }
    int IconSize() override { return iconSize; }
    TEXTMETRIC FontMetrics() override { return font; }

    void DrawText(HWND window, platform::Framebuffer&, int x, int y, const std::string& text, COLORREF,
                  const RECT& clip) override {
        auto& list = runs[window];
        // Text drawn again at the same point replaces the old run, and empty text just removes it,
        // since nothing is added for it below.
        std::erase_if(list, [&](const TextRun& r) { return r.x == x && r.y == y; });
        // The width is reckoned from the average character: five characters at x 10 with an
        // average width of 8 span 10 to 50. The run is kept whole if any part of this box falls
        // inside the clip, and is not kept if the two merely touch.
        RECT box{x, y, x + static_cast<int>(text.size()) * font.tmAveCharWidth, y + font.tmHeight};
        bool shown = box.left < clip.right && clip.left < box.right && box.top < clip.bottom && clip.top < box.bottom;
        if (shown && !text.empty()) list.push_back(TextRun{x, y, text});
    }

    // Plays the part of a window manager: a window that is first shown, or that changes between
    // minimized and normal, is given its client size. Other changes are let through, so a size set
    // by a Resize step is not undone.
    void WindowChanged(HWND window) override {
        platform::WindowInfo info = platform::GetWindowInfo(window);
        if (!info.visible || info.isDialog) return;
        auto sized = sizedMinimized.find(window);
        if (sized != sizedMinimized.end() && sized->second == info.minimized) return;
        // Noted before the resize, so that a call back into here from SetClientSize stops at the
        // check above.
        sizedMinimized[window] = info.minimized;
        // A shown window's client area is its whole outer rectangle: there is no frame here.
        if (info.minimized)
            platform::SetClientSize(window, iconSize, iconSize);
        else
            platform::SetClientSize(window, info.outer.right - info.outer.left, info.outer.bottom - info.outer.top);
    }

    // The counts and paint rectangles stay, so a test can still ask for them after the window is
    // gone.
    void WindowDestroyed(HWND window) override {
        runs.erase(window);
        sizedMinimized.erase(window);
    }

    void WindowPainted(HWND window, const RECT& changed) override {
        NoteShownAfterTheDisplay("a paint");
        ++paints[window];
        paintChanged[window] = changed;
        // A paint that filled nothing gets an empty rectangle, since the map makes one for a
        // window it does not hold. Erasing it afterwards makes the next paint gather its bounds
        // from nothing.
        paintFilled[window] = filling[window];
        filling.erase(window);
    }
    void ScrollBarChanged(HWND window) override { ++scrollBarUpdates[window]; }

    void PixelsFilled(HWND window, const RECT& r) override {
        RECT& bounds = filling[window];
        // Empty bounds are replaced, not joined, or the zero corner would be counted as filled.
        // After that the bounds only grow: 0,0 to 10,10 joined with 20,5 to 30,15 gives 0,0 to
        // 30,15.
        if (bounds.right <= bounds.left || bounds.bottom <= bounds.top)
            bounds = r;
        else
            bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                          std::max(bounds.bottom, r.bottom)};
        auto it = runs.find(window);
        if (it == runs.end()) return;
        std::erase_if(it->second, [&](const TextRun& run) {
            // A run is judged by its starting point alone: filling over the tail of a text leaves
            // it standing, while filling over its first corner removes it.
            return run.x >= r.left && run.x < r.right && run.y >= r.top && run.y < r.bottom;
        });
    }

    // Moves the recorded text along with the pixels, then drops the runs whose starting point has
    // left the window. With no framebuffer the size counts as 0 by 0, so no run is left.
    void PixelsScrolled(HWND window, int dx, int dy) override {
        auto it = runs.find(window);
        if (it == runs.end()) return;
        const platform::Framebuffer* f = platform::GetFramebuffer(window);
        int width = f ? f->width : 0;
        int height = f ? f->height : 0;
        for (TextRun& run : it->second) {
            run.x += dx;
            run.y += dy;
        }
        std::erase_if(it->second, [&](const TextRun& run) {
            return run.x < 0 || run.y < 0 || run.x >= width || run.y >= height;
        });
    }

    void MessageBoxOpened(const platform::MessageBoxInfo& info) override {
        NoteShownAfterTheDisplay("the message box \"" + info.text + "\"");
        // The place is taken before the record is added, so it is the index the new record will
        // have.
        boxBySerial[info.serial] = boxes.size();
        boxes.push_back(BoxRecord{info.text, info.caption, info.style, 0});
    }

    void MessageBoxClosed(int serial, int answer) override {
        auto it = boxBySerial.find(serial);
        // The record shows the answer 0 until its box closes; a serial that was not recorded is
        // passed over.
        if (it != boxBySerial.end()) boxes[it->second].answer = answer;
    }

    void Launched(const std::vector<std::string>& argv) override { launches.push_back(LaunchRecord{argv}); }
};

namespace {

// A step that acts on the desk itself, which is the presentation during a run.
Act OnDesk(std::function<void(Desk::Impl&)> change) {
    return [change = std::move(change)](std::string& failure) {
        // Looked up when the step acts, so a script can be written without a desk at hand. The
        // cast gives null when another kind of presentation, or none, is in place.
        auto* desk = dynamic_cast<Desk::Impl*>(platform::CurrentPresentation());
        if (!desk) {
            failure = "the desk is not the presentation";
            return false;
        }
        change(*desk);
        return true;
    };
}

}  // namespace

Script& Script::Input() {
    steps_.push_back(Step{"Input()", OnDesk([](Desk::Impl& desk) { desk.Touch(); })});
    return *this;
}

Script& Script::Lock() {
    steps_.push_back(Step{"Lock()", OnDesk([](Desk::Impl& desk) { desk.SetLocked(true); })});
    return *this;
}

Script& Script::Unlock() {
    steps_.push_back(Step{"Unlock()", OnDesk([](Desk::Impl& desk) { desk.SetLocked(false); })});
    return *this;
}

// The mark goes up before the session is ended, so that anything shown while it ends is noted as
// well. The exception then leaves the program where it stands, as a process exit would, and Run
// returns 0. Steps that follow this one are not reached and are reported as not run.
Script& Script::LoseDisplay() {
    steps_.push_back(Step{"LoseDisplay()", [](std::string&) -> bool {
                              if (auto* desk = dynamic_cast<Desk::Impl*>(platform::CurrentPresentation()))
                                  desk->displayGone = true;
                              platform::EndSessionAtOnce();
                              throw ProcessExited{0};
                          }});
    return *this;
}

namespace {

std::string MakeTemporaryFolder(const std::string& prefix) {
    std::string base = std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    // The call writes the name it chose over the six X characters, so it needs a buffer it may
    // change, with the closing zero added by hand.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        ADD_FAILURE() << "cannot make a temporary folder under " << base << ": errno " << errno;
        return "";
    }
    // Links in the path are resolved, so the name agrees with what getcwd gives once Run has moved
    // into the folder.
    return std::filesystem::canonical(name.data()).string();
}

}  // namespace

// The order counts: the folders are made before PathOf needs one, the old variables are read
// before they are replaced, and the zone is set before the default local time is turned into an
// instant. Fixing the zone at UTC keeps the results the same on machines in different zones.
Desk::Desk() : impl_(std::make_unique<Impl>()) {
    impl_->folder = MakeTemporaryFolder("hourvex-desk");
    impl_->stateHome = MakeTemporaryFolder("hourvex-desk-state");
    impl_->savedWinIni = Environment("HOURVEX_WININI");
    impl_->savedStateHome = Environment("XDG_STATE_HOME");
    impl_->savedTimeZone = Environment("TZ");
    setenv("HOURVEX_WININI", PathOf("win.ini").c_str(), 1);
    setenv("XDG_STATE_HOME", impl_->stateHome.c_str(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    impl_->now = MillisecondsOf(impl_->localTime);
    platform::ResetPlatformState();
    platform::UsePresentation(impl_.get());
}

Desk::~Desk() {
    platform::ResetPlatformState();
    // Steps down only if this desk is still the one in place, so as not to remove a presentation
    // set since.
    if (platform::CurrentPresentation() == impl_.get()) platform::UsePresentation(nullptr);
    Restore("HOURVEX_WININI", impl_->savedWinIni);
    Restore("XDG_STATE_HOME", impl_->savedStateHome);
    Restore("TZ", impl_->savedTimeZone);
    tzset();
    for (const std::string& folder : {impl_->folder, impl_->stateHome}) {
        std::error_code ignored;
        // An empty name means the folder could not be made. Errors in removing are ignored, as a
        // destructor has nobody to hand them to.
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
}

std::string Desk::Folder() const { return impl_->folder; }
std::string Desk::StateFolder() const { return impl_->stateHome + "/hourvex"; }

// A name that begins with a slash is taken as it is, so a test can also reach files outside the
// folder.
std::string Desk::PathOf(const std::string& name) const {
    if (!name.empty() && name[0] == '/') return name;
    return impl_->folder + "/" + name;
}

void Desk::WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) ADD_FAILURE() << "cannot write " << PathOf(name);
}

// A missing file and an empty one both read as an empty string; FileExists tells them apart.
std::string Desk::ReadFile(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    if (!in) return "";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Desk::FileExists(const std::string& name) const {
    std::error_code ignored;
    return std::filesystem::exists(PathOf(name), ignored);
}

void Desk::WriteSettings(const std::string& iniText) { WriteFile("win.ini", iniText); }
std::string Desk::ReadSettings() const { return ReadFile("win.ini"); }

// Reads the time in the zone now in force and moves the calendar only. From then on the instant is
// fixed: with 14:00 set in UTC, changing to a zone two hours ahead makes the local time 16:00.
void Desk::SetLocalTime(int year, int month, int day, int hour, int minute, int second) {
    impl_->localTime = LocalTime{year, month, day, hour, minute, second};
    impl_->clockSet = true;
    impl_->now = MillisecondsOf(impl_->localTime);
}

void Desk::SetTimeZone(const std::string& tz) {
    setenv("TZ", tz.c_str(), 1);
    tzset();
    // Until a time is set explicitly, the default moment stays 14:07 local in the new zone.
    if (!impl_->clockSet) impl_->now = MillisecondsOf(impl_->localTime);
}

std::int64_t Desk::NowMilliseconds() const { return impl_->now; }
std::int64_t Desk::MonotonicMilliseconds() const { return impl_->monotonic; }
// Moves both clocks straight to the new time without stopping for timers or the idle alarm. A
// negative length does nothing.
void Desk::PassTime(std::int64_t milliseconds) { impl_->Pass(impl_->now + milliseconds); }
void Desk::SetScreenSize(int width, int height) {
    impl_->screenWidth = width;
    impl_->screenHeight = height;
}
void Desk::SetFont(const TEXTMETRIC& metrics) { impl_->font = metrics; }
void Desk::SetIconSize(int pixels) { impl_->iconSize = pixels; }
// Answers are used up in the order they were queued, one to a box. Those left when a run ends make
// it fail, and they are not carried into the next run.
void Desk::QueueAnswer(int answer) { impl_->queuedAnswers.push_back(answer); }
void Desk::ReportPerson(bool inputTimes, bool lockState) {
    impl_->reportsInput = inputTimes;
    impl_->reportsLock = lockState;
}

// Treats one call of the program as the life of a process. It returns the program's own result,
// the status of a ProcessExited, or -1 if the run was ended by a failure. Boxes, launches and
// paint counts are not cleared here, so they add up over the runs of one desk, as do its clocks
// and files.
int Desk::Run(const std::function<int()>& program, const Script& script) {
    Impl& d = *impl_;
    d.script = &script;
    d.nextStep = 0;
    d.advancing = false;
    // Cleared at each start, so RunFailed speaks of the latest run.
    d.failed = false;
    d.running = true;
    // A new process has asked to hear of nobody yet.
    d.watching = false;
    d.idleReached = false;
    platform::UsePresentation(&d);

    char previous[PATH_MAX];
    // Relative file names the program opens then lead into the desk's folder. The way back is
    // taken only if this move succeeded, since otherwise previous may hold nothing.
    bool moved = getcwd(previous, sizeof previous) != nullptr && chdir(d.folder.c_str()) == 0;
    if (!moved) ADD_FAILURE() << "cannot enter the desk's folder " << d.folder;

    int result = -1;
    try {
        result = program();
    } catch (const RunEnded&) {
        result = -1;
        // The exception cut the program off at a wait, perhaps deep inside a dialog, so the
        // platform is reset before anything else is asked of it.
        platform::ResetPlatformState();
    } catch (const ProcessExited& exited) {
        result = exited.code;
    } catch (...) {
        d.running = false;
        if (moved && chdir(previous) != 0) ADD_FAILURE() << "cannot return to " << previous;
        // Any other exception belongs to the caller, and goes on to it once the working folder is
        // put back.
        throw;
    }
    d.running = false;
    if (moved && chdir(previous) != 0) ADD_FAILURE() << "cannot return to " << previous;

    // After a failure the remaining steps and answers are bound to be left over, and reporting
    // them would bury the first message.
    if (!d.failed) {
        const auto& steps = script.Steps();
        if (d.nextStep < steps.size()) {
            std::ostringstream m;
            m << "the program ended before the script did; the steps not run:";
            for (std::size_t i = d.nextStep; i < steps.size(); ++i) m << " " << steps[i].description;
            d.failed = true;
            ADD_FAILURE() << m.str();
        }
        // Tested once more, because the program may have made the condition true in its last
        // moments without waiting again.
        if (d.until && !d.until()) {
            d.failed = true;
            ADD_FAILURE() << d.untilStep << ": the program ended before the condition held";
        }
        if (!d.queuedAnswers.empty()) {
            d.failed = true;
            ADD_FAILURE() << d.queuedAnswers.size() << " queued answer(s) found no message box";
        }
    }
    // Stands outside the check above, so it is reported even when the run had already failed.
    if (!d.shownWithoutDisplay.empty()) {
        d.failed = true;
        ADD_FAILURE() << "shown after the display was gone:" << d.shownWithoutDisplay;
    }
    d.displayGone = false;
    d.shownWithoutDisplay.clear();
    d.advancing = false;
    d.until = nullptr;
    d.queuedAnswers.clear();
    // The script belongs to the caller and is held by address only, so it must not be kept beyond
    // this call.
    d.script = nullptr;
    // The run was a process: the next one starts without its windows, classes or timers,
    // while the faults and refusals the test set up for the machine stay.
    platform::EndProcess();
    return result;
}

bool Desk::RunFailed() const { return impl_->failed; }

const std::vector<BoxRecord>& Desk::Boxes() const { return impl_->boxes; }

std::vector<std::string> Desk::BoxTexts() const {
    std::vector<std::string> texts;
    for (const BoxRecord& box : impl_->boxes) texts.push_back(box.text);
    return texts;
}

const std::vector<LaunchRecord>& Desk::Launches() const { return impl_->launches; }

// Returns a copy in reading order, top to bottom and then left to right, whatever order the
// program drew in. A window without text gives an empty list.
std::vector<TextRun> Desk::TextRunsOf(HWND window) const {
    auto it = impl_->runs.find(window);
    if (it == impl_->runs.end()) return {};
    std::vector<TextRun> sorted = it->second;
    std::sort(sorted.begin(), sorted.end(),
              [](const TextRun& a, const TextRun& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return sorted;
}

// Looks the window up without adding it, so asking about one that was not painted gives 0 and
// leaves the records as they were.
int Desk::PaintCount(HWND window) const {
    auto it = impl_->paints.find(window);
    return it == impl_->paints.end() ? 0 : it->second;
}

RECT Desk::LastPaintChanged(HWND window) const {
    auto it = impl_->paintChanged.find(window);
    return it == impl_->paintChanged.end() ? RECT{0, 0, 0, 0} : it->second;
}

// What the program really filled during its latest paint, which a test can hold against the
// changed area from LastPaintChanged. It is the box around all the fills, so gaps between them
// count as filled.
RECT Desk::LastPaintFilled(HWND window) const {
    auto it = impl_->paintFilled.find(window);
    return it == impl_->paintFilled.end() ? RECT{0, 0, 0, 0} : it->second;
}

int Desk::ScrollBarUpdates(HWND window) const {
    auto it = impl_->scrollBarUpdates.find(window);
    return it == impl_->scrollBarUpdates.end() ? 0 : it->second;
}

}  // namespace scripted
