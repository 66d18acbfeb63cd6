// messagebox.cpp — modal message boxes. A box is state plus the ordinary loop: the answer
// arrives as an input call, and boxes opened inside another box's loop nest.
#include "platform/core.h"

#include <algorithm>

namespace platform::core {

namespace {

// Maps an answer onto the buttons of the box's type; false when the box has no such button.
bool FitAnswer(UINT style, int answer, int* fitted) {
    auto among = [&](std::initializer_list<int> buttons) {
        if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) return false;
        *fitted = answer;
        return true;
    };
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return among({IDOK, IDCANCEL});
    case 0x0002: return among({IDABORT, IDRETRY, IDIGNORE});
    case MB_YESNOCANCEL: return among({IDYES, IDNO, IDCANCEL});
    case MB_YESNO: return among({IDYES, IDNO});
    case 0x0005: return among({IDRETRY, IDCANCEL});
    default:
        // A box with only OK closes as OK however it is dismissed.
        if (answer != IDOK && answer != IDCANCEL) return false;
        *fitted = IDOK;
        return true;
    }
}

// The answer of a box that the end of the program or of the desktop session closed before
// anyone answered it: Cancel where the box has it, else its one harmless answer.
int DismissedAnswer(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case 0x0005: return IDCANCEL;
    case 0x0002: return IDABORT;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

}  // namespace

void DismissMessageBoxes() {
    for (MessageBoxRecord& box : State().openBoxes) {
        if (box.answered) continue;
        box.answered = true;
        box.answer = DismissedAnswer(box.info.style);
    }
}

MessageBoxRecord* FindBox(int serial) {
    for (MessageBoxRecord& box : State().openBoxes)
        if (box.info.serial == serial) return &box;
    return nullptr;
}

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    CoreState& s = State();
    // Once the desktop session has ended, a box would hold up a program that the session
    // manager kills for the delay (or whose display is gone): it answers as dismissed, unseen.
    if (s.sessionEnded) return DismissedAnswer(style);
    if (!FindWindow(owner)) owner = nullptr;
    MessageBoxRecord box;
    box.info.serial = ++s.boxSerial;
    box.info.owner = owner;
    box.info.text = text ? text : "";
    box.info.caption = caption ? caption : "Error";
    box.info.style = style;
    int serial = box.info.serial;
    MessageBoxInfo shown = box.info;

    bool ownerWasEnabled = owner && FindWindow(owner)->enabled;
    if (owner) SetEnabled(owner, false);
    s.openBoxes.push_back(std::move(box));
    Shown().MessageBoxOpened(shown);

    RunModalLoop([serial] {
        MessageBoxRecord* b = FindBox(serial);
        return !b || b->answered;
    });

    MessageBoxRecord* b = FindBox(serial);
    int answer = b && b->answered ? b->answer : DismissedAnswer(style);
    std::erase_if(State().openBoxes, [serial](const MessageBoxRecord& r) { return r.info.serial == serial; });
    if (owner && FindWindow(owner)) SetEnabled(owner, ownerWasEnabled);
    Shown().MessageBoxClosed(serial, answer);
    return answer;
}

namespace platform {

bool GetOpenMessageBox(MessageBoxInfo* info) {
    auto& open = State().openBoxes;
    if (open.empty() || open.back().answered) return false;
    if (info) *info = open.back().info;
    return true;
}

bool AnswerMessageBox(int answer) {
    auto& open = State().openBoxes;
    // Only the innermost box is on top; one answered but not yet closed takes no more.
    if (open.empty() || open.back().answered) return false;
    MessageBoxRecord& box = open.back();
    int fitted = 0;
    if (!FitAnswer(box.info.style, answer, &fitted)) return false;
    box.answered = true;
    box.answer = fitted;
    return true;
}

}  // namespace platform
