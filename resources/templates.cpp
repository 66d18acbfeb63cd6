// templates.cpp — the three dialog templates, control by control in tab order, in dialog units.
#include "resources/resources.h"

#include "resources/ids.h"

namespace {

constexpr DWORD CHILD = WS_CHILD | WS_VISIBLE;
// The radio buttons are plain BS_RADIOBUTTON, which never check themselves: the dialog
// procedure sets every mark. None starts a group, so Tab stops at each of them.
constexpr DWORD RADIO = CHILD | BS_RADIOBUTTON | WS_TABSTOP;
constexpr DWORD GROUPBOX = CHILD | BS_GROUPBOX;
constexpr DWORD EDIT = CHILD | ES_LEFT | WS_BORDER | WS_TABSTOP;
constexpr DWORD TITLE = CHILD | SS_CENTER | WS_GROUP;
constexpr DWORD LABEL = CHILD | SS_LEFT;
constexpr DWORD CENTERED = CHILD | SS_CENTER;
constexpr DWORD DEFAULT_BUTTON = CHILD | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD BUTTON = CHILD | BS_PUSHBUTTON | WS_TABSTOP;

constexpr DWORD FRAMED_POPUP = WS_POPUP | WS_DLGFRAME;

using K = ControlKind;

const DialogControl OptionsControls[] = {
    {K::Static, -1, "Hourvex Options", 9, 7, 167, 8, TITLE},
    {K::Button, -1, "Clock Format", 10, 16, 108, 28, GROUPBOX},
    {K::Button, IDC_HHMM, "hh:&mm   ", 14, 28, 36, 12, RADIO},
    {K::Button, IDC_HHH, "&hh.h", 56, 28, 28, 12, RADIO},
    {K::Button, IDC_HHHH, "&hh.hh", 88, 28, 28, 12, RADIO},
    {K::Button, -1, "Initial State", 122, 16, 56, 28, GROUPBOX},
    {K::Button, IDC_ON, "&On", 128, 30, 22, 10, RADIO},
    {K::Button, IDC_OFF, "O&ff", 150, 30, 26, 12, RADIO},
    {K::Button, -1, "Autosave Interval", 10, 47, 169, 43, GROUPBOX},
    {K::Button, IDC_NEVER, "&Never", 12, 58, 48, 12, RADIO},
    {K::Button, IDC_3MIN, "&3 min.", 12, 74, 40, 12, RADIO},
    {K::Button, IDC_6MIN, "&6 min.", 54, 60, 40, 12, RADIO},
    {K::Button, IDC_12MIN, "&12 min.", 54, 74, 34, 12, RADIO},
    {K::Button, IDC_30MIN, "3&0 min.", 98, 60, 32, 12, RADIO},
    {K::Button, IDC_1HR, "1 h&r.", 98, 74, 28, 12, RADIO},
    {K::Button, -1, "Prompt for Comment on Exit", 10, 96, 170, 26, GROUPBOX},
    // Yes stands left of No and comes first in the tab order, though its identifier is
    // the higher one.
    {K::Button, IDC_YES, "&Yes", 14, 108, 28, 12, RADIO},
    {K::Button, IDC_NO, "&No", 56, 108, 28, 12, RADIO},
    {K::Static, -1, "&Default Log File:", 10, 130, 56, 8, LABEL},
    {K::Edit, IDC_DFLTFILE, "", 68, 128, 112, 12, EDIT | ES_AUTOHSCROLL},
    {K::Static, -1, "&Editor/browser:", 10, 144, 54, 8, LABEL},
    // Both fields scroll sideways: a command or a name wider than the field is typed whole.
    {K::Edit, IDC_EDITOR, "", 68, 144, 112, 12, EDIT | ES_AUTOHSCROLL},
    {K::Button, IDOK, "&Save", 10, 160, 66, 18, DEFAULT_BUTTON},
    {K::Button, IDCANCEL, "&Cancel", 114, 160, 66, 18, BUTTON},
};

const DialogControl CommentControls[] = {
    {K::Static, -1, "Log Comment", 92, 2, 66, 8, TITLE},
    {K::Static, -1, "Date started:", 8, 14, 44, 8, LABEL},
    {K::Static, IDC_DATE, "", 54, 14, 40, 8, LABEL},
    {K::Static, -1, "Time started:", 144, 14, 46, 8, LABEL},
    {K::Static, IDC_TIME, "", 194, 14, 46, 8, LABEL},
    {K::Static, -1, "Time interval:", 144, 28, 46, 8, LABEL},
    {K::Static, IDC_INTERVAL, "", 194, 28, 42, 8, LABEL},
    {K::Static, -1, "Enter a &comment for the log:", 8, 28, 96, 8, LABEL},
    {K::Edit, IDC_COMMENT, "", 8, 38, 238, 12, EDIT | ES_AUTOHSCROLL},
    {K::Button, IDOK, "&Save", 38, 56, 66, 18, DEFAULT_BUTTON},
    {K::Button, IDCANCEL, "&Cancel", 144, 56, 66, 18, BUTTON},
};

// A control w dialog units wide holds about w / 4 characters of the system font, which is
// what bounds each of these texts. The three identifiers 107, 109 and 110 of the maker's
// lines are nowhere addressed; they are kept as the box has always had them.
const DialogControl AboutControls[] = {
    {K::Static, -1, "Hourvex", 14, 2, 154, 8, TITLE},
    {K::Static, -1, "A Personal Time Logger for Linux", 18, 12, 148, 8, CENTERED},
    {K::Static, -1, VERSION_LINE, 46, 22, 86, 8, CENTERED},
    {K::Static, 200, COPYRIGHT_LINE, 6, 34, 174, 8, TITLE},
    {K::Static, -1, "If you find Hourvex useful, send us", 20, 46, 148, 8, CENTERED},
    {K::Static, -1, "reports, ideas and code:", 38, 56, 108, 8, CENTERED},
    {K::Static, 107, "The Hourvex developers", 42, 70, 100, 8, CENTERED},
    {K::Static, -1, "at the project's repository", 34, 80, 114, 8, CENTERED},
    {K::Static, 110, "(see its README)", 50, 90, 83, 8, CENTERED},
    {K::Static, 109, "or its issue tracker", 48, 100, 88, 8, CENTERED},
    {K::Static, -1, ICON_NAME, 8, 74, 16, 26, CHILD | SS_ICON},
    {K::Button, IDOK, "OK", 65, 111, 54, 17, DEFAULT_BUTTON},
};

template <typename T, int N>
constexpr int CountOf(const T (&)[N]) { return N; }

}  // namespace

const DialogTemplate OptionsTemplate = {
    "OPTIONS", FRAMED_POPUP, 54, 3, 184, 185, "", OptionsControls, CountOf(OptionsControls),
};
const DialogTemplate CommentTemplate = {
    "LOGCMMNT", FRAMED_POPUP, 31, 41, 252, 76, "", CommentControls, CountOf(CommentControls),
};
const DialogTemplate AboutTemplate = {
    "ABOUT", FRAMED_POPUP, 73, 29, 184, 132, "", AboutControls, CountOf(AboutControls),
};
