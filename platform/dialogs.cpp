// dialogs.cpp — modal dialogs built from the installed templates, and their controls.
#include "platform/core.h"

#include <algorithm>

#include "platform/utf8.h"

namespace platform::core {

namespace {

// Names match in any letter case, and the first match in table order wins. A name given as a
// MAKEINTRESOURCE number finds nothing, which DialogBoxParam turns into -1.
const DialogTemplate* FindTemplate(LPCSTR name) {
    if (!IsTextName(name)) return nullptr;
    const ResourceTable& r = Installed().resources;
    for (int i = 0; i < r.dialogCount; ++i)
        if (r.dialogs[i].name && strcmpi(r.dialogs[i].name, name) == 0) return &r.dialogs[i];
    return nullptr;
}

// Each opening gets its own copy of the template's controls, so text typed or buttons checked in
// one run never reach the template or the next run.
std::vector<ControlInfo> ControlsOf(const DialogTemplate& t) {
    std::vector<ControlInfo> controls;
    for (int i = 0; i < t.controlCount; ++i) {
        const DialogControl& c = t.controls[i];
        ControlInfo info;
        info.kind = c.kind;
        info.id = c.id;
        info.text = c.text ? c.text : "";
        // A template gives position and size, a RECT its edges: x 10, y 20, width 50, height 14
        // becomes {10, 20, 60, 34}.
        info.rect = RECT{c.x, c.y, c.x + c.width, c.y + c.height};
        info.style = c.style;
        controls.push_back(info);
    }
    return controls;
}

// The id -1 marks controls that nobody addresses and is never found; among duplicates the first in
// template order wins. The pointer goes into the dialog's record, so it is good only while that
// record lives.
ControlInfo* FindControl(HWND dialog, int id) {
    DialogRecord* d = FindDialog(dialog);
    if (!d || id == -1) return nullptr;
    for (ControlInfo& c : d->controls)
        if (c.id == id) return &c;
    return nullptr;
}

// The text as typing it would leave it: a limit keeps its first characters.
void PutTyped(ControlInfo& c, const std::string& text) {
    // The limit counts characters while substr counts bytes, so the byte length of the first
    // `limit` characters is worked out first and no character is split. A limit of 0 means none.
    c.text = c.limit > 0 ? text.substr(0, Utf8CharactersLength(text.data(), text.size(), static_cast<std::size_t>(c.limit)))
                         : text;
}

// The list under an edit control for the text it now holds, with nothing chosen; the caller
// tells the presentation of the change.
void OfferCompletions(DialogRecord& d, ControlInfo& c) {
    // Matches keep the order the program gave them in and stop at `shown`, so a `shown` of 0
    // offers nothing. An empty field offers nothing either, though every text begins with it.
    std::vector<std::string> offered;
    auto source = d.completionSources.find(c.id);
    if (source != d.completionSources.end() && !c.text.empty()) {
        for (const std::string& text : source->second.texts) {
            if (static_cast<int>(offered.size()) >= source->second.shown) break;
            // The text itself would offer nothing to take.
            if (text != c.text && StartsWithFolded(text, c.text)) offered.push_back(text);
        }
    }
    c.completions = std::move(offered);
    c.chosen = -1;
}

// Closes the list; true when one showed.
bool CloseList(ControlInfo& c) {
    if (c.completions.empty()) return false;
    c.completions.clear();
    c.chosen = -1;
    return true;
}

// The edit control whose list shows; NULL when none does. Only the control being typed into
// has one, since typing elsewhere or leaving the field closes it.
ControlInfo* ShowingList(DialogRecord& d) {
    for (ControlInfo& c : d.controls)
        if (!c.completions.empty()) return &c;
    return nullptr;
}

// Makes only the window record. The caller adds the DialogRecord before it announces the window,
// so a presentation told of it can already read its template and controls.
HWND CreateDialogWindow(const DialogTemplate& t, HWND owner) {
    Handle id = NewHandle();
    HWND dialog = As<HWND>(id);
    WindowRecord w;
    w.handle = dialog;
    w.className = "#32770";
    w.procedure = DialogWindowProcedure;
    w.text = t.caption ? t.caption : "";
    w.style = t.style | WS_VISIBLE;
    w.outer = RECT{t.x, t.y, t.x + t.width, t.y + t.height};
    w.visible = true;
    w.isDialog = true;
    w.owner = owner;
    CoreState& s = State();
    s.windows.emplace(id, std::move(w));
    s.creationOrder.push_back(dialog);
    return dialog;
}

}  // namespace

LRESULT DialogWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogRecord* d = FindDialog(window);
    if (!d || !d->procedure) return DefWindowProc(window, message, wParam, lParam);
    BOOL handled = d->procedure(window, message, wParam, lParam);
    // The answer to WM_INITDIALOG goes back as it is, even when it is FALSE; any other message the
    // procedure leaves unhandled gets the default treatment below.
    if (handled || message == WM_INITDIALOG) return handled;
    switch (message) {
    case WM_CLOSE:
        // A dialog is never destroyed under its procedure: closing it is a Cancel.
        PostMessage(window, WM_COMMAND, IDCANCEL, 0);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

FARPROC MakeProcInstance(DialogProcedure procedure, HINSTANCE) { return procedure; }
void FreeProcInstance(FARPROC) {}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC procedure) {
    return DialogBoxParam(instance, templateName, owner, procedure, 0);
}

int DialogBoxParam(HINSTANCE, LPCSTR templateName, HWND owner, FARPROC procedure, LPARAM param) {
    const DialogTemplate* t = FindTemplate(templateName);
    // Fails before anything is created or the owner disabled, so there is nothing to undo.
    if (!t || !procedure) return -1;
    if (!FindWindow(owner)) owner = nullptr;

    HWND dialog = CreateDialogWindow(*t, owner);
    State().dialogs.emplace(Id(dialog), DialogRecord{dialog, t, procedure, ControlsOf(*t), false, 0, {}});
    // Remembered because the owner may already be disabled by something else; it must then stay so
    // after this dialog closes.
    bool ownerWasEnabled = owner && FindWindow(owner)->enabled;
    if (owner) SetEnabled(owner, false);
    State().openDialogs.push_back(dialog);
    Shown().WindowCreated(dialog);

    // The procedure fills its controls here, before the presentation hears DialogOpened. It may
    // also call EndDialog at once; then neither DialogOpened nor DialogClosed is told, and the
    // loop below has nothing to wait for.
    SendMessage(dialog, WM_INITDIALOG, 0, param);
    // Looks everything up afresh by handle on each check, since the message handled in between may
    // have ended the dialog or destroyed its window.
    auto finished = [dialog] {
        DialogRecord* d = FindDialog(dialog);
        return !d || d->ended || !FindWindow(dialog);
    };
    bool opened = !finished();
    if (opened) Shown().DialogOpened(dialog);
    RunModalLoop(finished);

    DialogRecord* d = FindDialog(dialog);
    // A loop ended by WM_QUIT before EndDialog reads as a Cancel.
    int result = d && d->ended ? d->result : IDCANCEL;
    // Taken out by value before DialogClosed, so ActiveDialog already names the dialog beneath, or
    // none.
    std::erase(State().openDialogs, dialog);
    if (opened) Shown().DialogClosed(dialog);
    // The owner is looked up again because it may have been destroyed while the loop ran.
    if (owner && FindWindow(owner)) SetEnabled(owner, ownerWasEnabled);
    // The window goes before the record, so a message sent to it while it is being destroyed still
    // finds the dialog procedure.
    DestroyWindow(dialog);
    State().dialogs.erase(Id(dialog));
    return result;
}

// Only marks the dialog. Its window lives until the loop in DialogBoxParam sees the mark, but
// DialogTakingInput refuses input from now on. A further call before then replaces the result.
BOOL EndDialog(HWND dialog, int result) {
    DialogRecord* d = FindDialog(dialog);
    if (!d) return FALSE;
    d->ended = true;
    d->result = result;
    return TRUE;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    DialogRecord* d = FindDialog(dialog);
    if (!d) return FALSE;
    // Notices wait until every button is set, so the presentation never sees two checked. With
    // first 10, last 12, check 11 and button 10 checked before, 10 is cleared, 11 is set, and just
    // those two are told.
    std::vector<int> changed;
    for (ControlInfo& c : d->controls) {
        if (c.id == -1) continue;
        bool inRange = c.id >= first && c.id <= last;
        // The button to check is set even when it lies outside first to last; other controls
        // outside the range are left alone.
        if (c.id != check && !inRange) continue;
        bool checked = c.id == check;
        if (c.checked != checked) {
            c.checked = checked;
            changed.push_back(c.id);
        }
    }
    for (int id : changed) Shown().ControlChanged(dialog, id);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    ControlInfo* c = FindControl(dialog, id);
    return c && c->checked ? 1 : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    ControlInfo* c = FindControl(dialog, id);
    if (!c) return FALSE;
    // The typing limit is not applied here: it binds only what goes through PutTyped.
    c->text = text ? text : "";
    // The program's text is no typing: a list offered for the old one would mislead.
    CloseList(*c);
    Shown().ControlChanged(dialog, id);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM) {
    ControlInfo* c = FindControl(dialog, id);
    if (!c || message != EM_LIMITTEXT || c->kind != ControlKind::Edit) return 0;
    // Capped at the largest int, so a huge wParam cannot turn negative and read as no limit. Text
    // already in the field is not cut.
    c->limit = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF));
    Shown().ControlChanged(dialog, id);
    return TRUE;
}

BOOL SetDlgItemCompletions(HWND dialog, int id, const LPCSTR* texts, int count, int shown) {
    DialogRecord* d = FindDialog(dialog);
    ControlInfo* c = FindControl(dialog, id);
    if (!d || !c || c->kind != ControlKind::Edit) return FALSE;
    CompletionSource source;
    // The texts are copied, so the caller's array may go once this returns. A null array leaves
    // the control with nothing to offer, and null entries are skipped.
    for (int i = 0; texts && i < count; ++i)
        if (texts[i]) source.texts.emplace_back(texts[i]);
    source.shown = std::max(shown, 0);
    d->completionSources[id] = std::move(source);
    // A list built from the former texts is closed; the new ones are first offered at the next
    // typing.
    if (CloseList(*c)) Shown().ControlChanged(dialog, id);
    return TRUE;
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    ControlInfo* c = FindControl(dialog, id);
    if (!c) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int>(CopyUtf8(buffer, static_cast<std::size_t>(size), c->text.c_str(), c->text.size()));
}

namespace platform {

HWND ActiveDialog() {
    const auto& open = State().openDialogs;
    return open.empty() ? nullptr : open.back();
}

const DialogTemplate* GetDialogTemplate(HWND dialog) {
    DialogRecord* d = FindDialog(dialog);
    return d ? d->dialogTemplate : nullptr;
}

// A snapshot: later changes do not show in it, so a caller reads again after ControlChanged.
std::vector<ControlInfo> GetDialogControls(HWND dialog) {
    DialogRecord* d = FindDialog(dialog);
    return d ? d->controls : std::vector<ControlInfo>{};
}

namespace {

// Input reaches a dialog only while it is open and not disabled by a message box it owns.
DialogRecord* DialogTakingInput(HWND dialog) {
    DialogRecord* d = FindDialog(dialog);
    WindowRecord* w = FindWindow(dialog);
    if (!d || !w || d->ended || !w->enabled) return nullptr;
    return d;
}

// Posted, not sent, so the command runs from the dialog's own modal loop after the input call has
// returned.
bool PostCommand(HWND dialog, int id) {
    return PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0) != FALSE;
}

}  // namespace

bool ClickControl(HWND dialog, int id) {
    if (!DialogTakingInput(dialog)) return false;
    ControlInfo* c = FindControl(dialog, id);
    // The low four bits of the style hold the button type; a group box is a button by kind but
    // takes no click. A click changes no check mark itself, which is left to the dialog procedure.
    if (!c || c->kind != ControlKind::Button || (c->style & 0x0F) == BS_GROUPBOX) return false;
    return PostCommand(dialog, id);
}

bool TypeText(HWND dialog, int id, const std::string& text) {
    DialogRecord* d = DialogTakingInput(dialog);
    ControlInfo* c = FindControl(dialog, id);
    if (!d || !c || c->kind != ControlKind::Edit) return false;
    // Typing in one field closes the list of another.
    if (ControlInfo* other = ShowingList(*d); other && other != c) {
        CloseList(*other);
        Shown().ControlChanged(dialog, other->id);
        c = FindControl(dialog, id);
        if (!c) return false;
    }
    // The text is cut to the limit first, so the completions are matched against what the field
    // really holds.
    PutTyped(*c, text);
    OfferCompletions(*d, *c);
    Shown().ControlChanged(dialog, id);
    return true;
}

// While a list shows, Enter belongs to it: the chosen item, if there is one, goes into the field
// and the list closes. Only an Enter with no list showing presses a button.
bool PressEnter(HWND dialog) {
    DialogRecord* d = DialogTakingInput(dialog);
    if (!d) return false;
    if (ControlInfo* c = ShowingList(*d)) {
        // Must come before CloseList, which clears both the items and the choice.
        if (c->chosen >= 0) PutTyped(*c, c->completions[static_cast<std::size_t>(c->chosen)]);
        CloseList(*c);
        Shown().ControlChanged(dialog, c->id);
        return true;
    }
    // The first default push button takes the Enter; a dialog without one gets IDOK.
    int id = IDOK;
    for (const ControlInfo& c : d->controls)
        if (c.kind == ControlKind::Button && (c.style & 0x0F) == BS_DEFPUSHBUTTON) {
            id = c.id;
            break;
        }
    return PostCommand(dialog, id);
}

// As with Enter, an open list takes the key first: it closes with the typed text kept, and the
// next Escape cancels the dialog.
bool PressEscape(HWND dialog) {
    DialogRecord* d = DialogTakingInput(dialog);
    if (!d) return false;
    if (ControlInfo* c = ShowingList(*d)) {
        CloseList(*c);
        Shown().ControlChanged(dialog, c->id);
        return true;
    }
    return PostCommand(dialog, IDCANCEL);
}

namespace {

// The choice goes round through none (-1) and the items.
bool StepChoice(HWND dialog, int step) {
    DialogRecord* d = DialogTakingInput(dialog);
    ControlInfo* c = d ? ShowingList(*d) : nullptr;
    if (!c) return false;
    const int places = static_cast<int>(c->completions.size()) + 1;
    // Shifted by one so that none is place 0, with `places` added to keep the remainder from going
    // negative. With three items, places is 4: Down from none gives 5 % 4 - 1 = 0, Down from item
    // 2 gives 8 % 4 - 1 = -1, and Up from none gives 3 % 4 - 1 = 2.
    c->chosen = (c->chosen + 1 + step + places) % places - 1;
    Shown().ControlChanged(dialog, c->id);
    return true;
}

}  // namespace

bool PressDown(HWND dialog) { return StepChoice(dialog, 1); }
bool PressUp(HWND dialog) { return StepChoice(dialog, -1); }

bool ChooseCompletion(HWND dialog, int id, int index) {
    ControlInfo* c = DialogTakingInput(dialog) ? FindControl(dialog, id) : nullptr;
    // An index from a list that has since closed or shrunk is refused, as the list is empty or too
    // short for it.
    if (!c || index < 0 || index >= static_cast<int>(c->completions.size())) return false;
    PutTyped(*c, c->completions[static_cast<std::size_t>(index)]);
    CloseList(*c);
    Shown().ControlChanged(dialog, id);
    return true;
}

// Leaves the field's text alone and does not ask whether the dialog takes input, so a list can be
// closed even while a message box has the dialog disabled.
bool CloseCompletions(HWND dialog, int id) {
    ControlInfo* c = FindControl(dialog, id);
    if (!c || !CloseList(*c)) return false;
    Shown().ControlChanged(dialog, id);
    return true;
}

}  // namespace platform
