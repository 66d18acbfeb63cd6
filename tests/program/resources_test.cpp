// resources_test.cpp — the program's resources as data: the help text's shape, the dialog
// templates' controls, the icon's pixels, and the table the platform finds them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/presentation.h"
#include "resources/ids.h"
#include "resources/resources.h"

namespace {

// Scans the whole table for the identifier and gives null when no entry has it. The heading test
// relies on that null, since an empty help line is an identifier without an entry.
const char* HelpLine(UINT id) {
    for (int i = 0; i < HelpTextCount; ++i)
        if (HelpText[i].id == id) return HelpText[i].text;
    return nullptr;
}

// Lines that carry the program's own words, kept exactly.
struct KeptLine {
    // A help line's identifier in the two tables below; the radio button test reuses the struct
    // with control identifiers here.
    UINT id;
    const char* text;
};

// Each of these is checked together with its neighbours: the identifier before it must have no
// entry and the one after it must have one. For 110 that means 109 is empty and 111 holds text.
const KeptLine Headings[] = {
    {102, "INTRODUCTION"},
    {110, "USING HOURVEX"},
    {117, "USING HOURVEX WITH A LOG FILE"},
    {135, "INCREMENTAL LOG FILE"},
    {150, "SYSTEM MENU"},
    {184, "HOURVEX OPTIONS"},
    {234, "WINDOWS RELEASES SUPPORTED"},
    {238, "LIMITATIONS"},
    {241, "LEGAL"},
    {244, "TRADEMARKS"},
    {248, "DISTRIBUTION"},
    {252, "THE PITCH"},
};

// This table is used twice: its texts must match to the letter, and its identifiers are excused
// from the narrower width limit that other help lines keep. Adding a line here therefore also
// loosens its limit.
const KeptLine Quoted[] = {
    {115, "Manager group. Hourvex only runs as an icon."},
    {148, "the suffix .ILF ."},
    {154, "Start Clock! resumes the clock, turning its frame and numerals"},
    {155, "light green."},
    {157, "Stop Clock! suspends the clock, turning its frame and numerals red."},
    {197, "this file.) If Never is selected, Hourvex saves"},
    {198, "the incremental value only when the user suspends the clock."},
    {207, "default file name should not be given the suffix .ILF."},
    {210, "should spawn to edit or view the log. Notepad is the default."},
    {214, "The Save button writes the current Options menu settings"},
    {215, "to the WIN.INI file."},
    {235, "Hourvex runs under Windows 3.0 in real, standard,"},
    {236, "and 386 enhanced modes."},
    {239, "Hourvex restarts on rolling over at 100 hours."},
};

// The count and the loop work together. The loop shows that the entries are distinct, lie within
// the range and avoid the 34 empty identifiers; the count shows that there are as many entries as
// identifiers left over. So no line can go missing without one of the two failing.
TEST(HelpText, HasItsLinesAtExactlyTheIdentifiersThatHoldText) {
    const std::set<UINT> empty = {101, 109, 116, 126, 134, 144, 149, 153, 156, 158, 161,
                                  168, 171, 174, 179, 183, 186, 190, 193, 199, 203, 208,
                                  213, 216, 219, 225, 233, 237, 240, 243, 247, 251, 255, 259};
    // A set drops duplicates, so an identifier typed twice in the list would shrink it. The 34
    // subtracted on the next line depends on this size.
    ASSERT_EQ(empty.size(), 34u);
    EXPECT_EQ(HelpTextCount, HELP_TEXT_LINES - 34);
    // Starting at zero with a strict comparison makes the first entry pass only if its identifier
    // is above zero, and makes a repeated identifier fail just as a falling one does.
    UINT previous = 0;
    for (int i = 0; i < HelpTextCount; ++i) {
        const StringResource& line = HelpText[i];
        EXPECT_GT(line.id, previous) << "identifiers out of order or repeated at " << line.id;
        previous = line.id;
        EXPECT_GE(line.id, HELP_FIRST_STRING);
        EXPECT_LT(line.id, HELP_FIRST_STRING + HELP_TEXT_LINES);
        EXPECT_EQ(empty.count(line.id), 0u) << line.id << " should be an empty line";
        // This one must stop the test, because strlen on the next line can't take a null pointer.
        ASSERT_NE(line.text, nullptr);
        EXPECT_GT(std::strlen(line.text), 0u) << "an empty line has no entry: " << line.id;
    }
}

// Two widths apply: 69 characters for ordinary lines and HELP_LINE_SIZE - 1 for quoted ones, the
// one byte being left for the terminator.
TEST(HelpText, EveryLineFitsTheWindowAndIsPlainText) {
    std::set<UINT> quoted;
    for (const KeptLine& line : Quoted) quoted.insert(line.id);
    for (int i = 0; i < HelpTextCount; ++i) {
        const std::string text = HelpText[i].text;
        // The quoted lines only have to fit the 80-byte buffer they are loaded into.
        const std::size_t limit = quoted.count(HelpText[i].id) ? HELP_LINE_SIZE - 1 : 69;
        EXPECT_LE(text.size(), limit) << HelpText[i].id << ": " << text;
        // Only 0x20 to 0x7E passes, so tabs and line breaks fail. Bytes from 0x80 up fail whether
        // char is signed or not: they are either negative, and so below 0x20, or too large.
        for (char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << HelpText[i].id << ": " << text;
        EXPECT_NE(text.back(), ' ') << HelpText[i].id;
    }
}

// The formats are not chosen in a Control Panel here: the help says what sets them.
TEST(HelpText, TellsThatTheSettingsFileSetsTheDateAndTimeFormats) {
    std::string told;
    for (int i = 0; i < HelpTextCount; ++i) {
        EXPECT_EQ(std::string(HelpText[i].text).find("Control Panel"), std::string::npos) << HelpText[i].id;
        if (HelpText[i].id >= 129 && HelpText[i].id <= 131) told += std::string(HelpText[i].text) + " ";
    }
    EXPECT_NE(told.find("[intl]"), std::string::npos) << told;
    EXPECT_NE(told.find("settings file"), std::string::npos) << told;
}

TEST(HelpText, HeadingsStandAloneAfterAnEmptyLineAndQuotedLinesAreExact) {
    for (const KeptLine& heading : Headings) {
        // A missing heading ends the test here, before its text is compared.
        ASSERT_NE(HelpLine(heading.id), nullptr) << heading.id;
        EXPECT_STREQ(HelpLine(heading.id), heading.text);
        EXPECT_EQ(HelpLine(heading.id - 1), nullptr) << heading.text << " must follow an empty line";
        EXPECT_NE(HelpLine(heading.id + 1), nullptr) << heading.text << " must be followed by its body";
    }
    for (const KeptLine& line : Quoted) {
        ASSERT_NE(HelpLine(line.id), nullptr) << line.id;
        EXPECT_STREQ(HelpLine(line.id), line.text);
    }
    // The leading blanks are part of the stored text, so shifting the title sideways fails as
    // surely as misspelling it.
    EXPECT_STREQ(HelpLine(100), "              HOURVEX");
    EXPECT_STREQ(HelpLine(260), COPYRIGHT_LINE);
    // The four numbered steps must carry numbers that follow their identifiers: 122 gives "   1) "
    // and 125 gives "   4) ". Only the prefix is compared, so the wording after it may change.
    for (UINT id = 122; id <= 125; ++id) {
        const std::string number = "   " + std::to_string(id - 121) + ") ";
        EXPECT_EQ(std::string(HelpLine(id)).substr(0, number.size()), number) << id;
    }
    // Four blanks and then something else: the two checks together hold the indent at exactly
    // four, neither less nor more.
    for (UINT id = 256; id <= 258; ++id) {
        const std::string text = HelpLine(id);
        EXPECT_EQ(text.substr(0, 4), "    ") << id;
        EXPECT_NE(text[4], ' ') << id;
    }
}

// The resource table has to be registered before the first LoadString call, which gets no module
// handle and so finds its strings through that table.
TEST(HelpText, LoadsThroughTheResourceTableLineByLine) {
    platform::UseResources(ProgramResources);
    char line[HELP_LINE_SIZE];
    // The expected result is the number of characters copied, without the terminator.
    EXPECT_EQ(LoadString(nullptr, 260, line, sizeof line), static_cast<int>(std::strlen(COPYRIGHT_LINE)));
    EXPECT_STREQ(line, COPYRIGHT_LINE);
    EXPECT_EQ(LoadString(nullptr, 101, line, sizeof line), 0);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(LoadString(nullptr, 251, line, sizeof line), 0);
    // 99 lies just below the first help line, where 251 is a gap between lines; both must load as
    // nothing.
    EXPECT_EQ(LoadString(nullptr, 99, line, sizeof line), 0);
}

struct TemplateRow {
    const DialogTemplate* dialog;
    const char* name;
    int controlCount;
};

// The system font's dialog units: a quarter of its 8-pixel average width, an eighth of its
// 16-pixel height, so 640 x 480 pixels are 320 x 240 units.
constexpr int SCREEN_UNITS_WIDE = 640 / 2, SCREEN_UNITS_HIGH = 480 / 2;

TEST(DialogTemplates, AreFramedPopupsThatFitTheSmallestScreen) {
    const TemplateRow rows[] = {
        {&OptionsTemplate, "OPTIONS", 24},
        {&CommentTemplate, "LOGCMMNT", 11},
        {&AboutTemplate, "ABOUT", 12},
    };
    for (const TemplateRow& row : rows) {
        SCOPED_TRACE(row.name);
        const DialogTemplate& d = *row.dialog;
        EXPECT_STREQ(d.name, row.name);
        // The style is compared whole, so an extra bit fails as well as a missing one.
        EXPECT_EQ(d.style, 0x80400000u);
        EXPECT_EQ(d.controlCount, row.controlCount);
        // Placed from the owner's corner, the whole dialog stays on a 640 x 480 screen.
        EXPECT_GE(d.x, 0);
        EXPECT_GE(d.y, 0);
        // Position and size are added, so a dialog at x = 20 may be at most 300 units wide.
        // Reaching the edge exactly is allowed.
        EXPECT_LE(d.x + d.width, SCREEN_UNITS_WIDE);
        EXPECT_LE(d.y + d.height, SCREEN_UNITS_HIGH);
        ASSERT_NE(d.caption, nullptr);
        EXPECT_STREQ(d.caption, "");
        for (int i = 0; i < d.controlCount; ++i) {
            const DialogControl& c = d.controls[i];
            // Comparing the masked value with the full mask demands both bits; testing the masked
            // value for non-zero would let a control with only one of them pass.
            EXPECT_EQ(c.style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE) << i;
            // Every control stays inside its dialog.
            EXPECT_GE(c.x, 0) << i;
            EXPECT_GE(c.y, 0) << i;
            EXPECT_LE(c.x + c.width, d.width) << i;
            EXPECT_LE(c.y + c.height, d.height) << i;
        }
        // Save (OK) is the one default push button.
        int defaults = 0;
        // The low four bits of a button's style hold a type number, not separate flags, so they
        // are masked out and compared as a whole. A plain bit test for BS_DEFPUSHBUTTON (1) would
        // also match BS_GROUPBOX (7).
        for (int i = 0; i < d.controlCount; ++i)
            if (d.controls[i].kind == ControlKind::Button && (d.controls[i].style & 0xF) == BS_DEFPUSHBUTTON) {
                ++defaults;
                EXPECT_EQ(d.controls[i].id, IDOK);
            }
        EXPECT_EQ(defaults, 1);
    }
}

// The kind has to be checked along with the low bits, because the same numbers mean other things
// on other kinds: 1 is BS_DEFPUSHBUTTON on a button but SS_CENTER on a static text.
bool IsGroupBox(const DialogControl& c) { return c.kind == ControlKind::Button && (c.style & 0xF) == BS_GROUPBOX; }

// Shared edges count as enclosed, and the full rectangles are compared, not the used widths. By
// this rule a control encloses itself, so the search for a box's contents starts after the box.
bool Encloses(const DialogControl& outer, const DialogControl& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// A radio button's rectangle may run on past its label ("&Never" is 48 units wide for a
// 20-unit text); only the circle (12 units) and the label (4 units a character) must be clear.
int UsedWidth(const DialogControl& c) {
    if (c.kind != ControlKind::Button || (c.style & 0xF) != BS_RADIOBUTTON) return c.width;
    int letters = 0;
    for (const char* t = c.text; *t; ++t)
        if (*t != '&') ++letters;
    // "&Never" has five letters once the mnemonic mark is left out, so it needs 12 + 4 * 5 = 32 of
    // its 48 units. Trailing blanks in a label are counted as letters. The minimum keeps a
    // rectangle narrower than its label at its real width.
    return std::min(c.width, 12 + 4 * letters);
}

// Controls that only touch don't overlap, as the comparisons are strict: one that starts at 10 and
// uses 20 units leaves 30 free for its neighbour. Only the horizontal extent uses UsedWidth;
// heights count in full.
bool Overlap(const DialogControl& a, const DialogControl& b) {
    return a.x < b.x + UsedWidth(b) && b.x < a.x + UsedWidth(a) && a.y < b.y + b.height && b.y < a.y + a.height;
}

const DialogTemplate* const ProgramTemplates[] = {&OptionsTemplate, &CommentTemplate, &AboutTemplate};

// What a layout must keep whatever its coordinates: a control hidden under another cannot be
// clicked or read, a group's radio buttons are reached by Tab only through its box, and a
// label's mnemonic moves the focus to the control that follows it.
TEST(DialogTemplates, NoControlHidesAnotherAndTheTabOrderFollowsGroupsAndLabels) {
    for (const DialogTemplate* d : ProgramTemplates) {
        SCOPED_TRACE(d->name);
        for (int i = 0; i < d->controlCount; ++i) {
            const DialogControl& a = d->controls[i];
            // Each pair is looked at once, with a as the earlier control. Since only a may be the
            // enclosing box, a group box listed after the controls it holds fails too.
            for (int j = i + 1; j < d->controlCount; ++j) {
                const DialogControl& b = d->controls[j];
                if (!Overlap(a, b)) continue;
                // Only a group box may hold another control, and then wholly, ahead of it.
                EXPECT_TRUE(IsGroupBox(a) && Encloses(a, b)) << a.text << " and " << b.text << " overlap";
            }
        }
        for (int i = 0; i < d->controlCount; ++i) {
            const DialogControl& box = d->controls[i];
            if (!IsGroupBox(box)) continue;
            // The controls a group box encloses follow it, with nothing between them.
            int j = i + 1;
            while (j < d->controlCount && Encloses(box, d->controls[j])) ++j;
            // The loop above stopped at the first control outside the box. If a later one is
            // inside it again, the group is broken in two by whatever stands between.
            for (int k = j; k < d->controlCount; ++k)
                EXPECT_FALSE(Encloses(box, d->controls[k])) << d->controls[k].text << " stands apart from " << box.text;
            // j moves past i + 1 only if the control right after the box lies inside it, so an
            // empty box is caught here.
            EXPECT_GT(j, i + 1) << box.text << " encloses nothing";
        }
        for (int i = 0; i < d->controlCount; ++i) {
            const DialogControl& label = d->controls[i];
            if (label.kind != ControlKind::Static || !std::strchr(label.text, '&')) continue;
            // Stops the test when a mnemonic label is the last control, because the next line
            // reads the control after it.
            ASSERT_LT(i + 1, d->controlCount) << label.text;
            const DialogControl& next = d->controls[i + 1];
            EXPECT_TRUE(next.kind == ControlKind::Edit && (next.style & WS_TABSTOP)) << label.text << " labels no field";
        }
    }
}

bool IsPushButton(const DialogControl& c) {
    const DWORD type = c.style & 0xF;
    return c.kind == ControlKind::Button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

bool IsCentredText(const DialogControl& c) { return c.kind == ControlKind::Static && (c.style & 0xF) == SS_CENTER; }

// Any shared vertical extent counts as the same line, so a label and a taller field needn't have
// equal tops. Controls where one ends exactly as the other begins are on different lines.
bool SameLine(const DialogControl& a, const DialogControl& b) { return a.y < b.y + b.height && b.y < a.y + a.height; }

// The layout's rules as a person reads the dialog: the title at the top in the middle, centred
// texts about the middle (within a character, 4 units), the push buttons in one row below
// everything else with Cancel right of Save, each field's label before it on its line or just
// above it, and a shown value right of its label on the label's line.
TEST(DialogTemplates, TitleOnTopButtonsBelowAndLabelsBeforeWhatTheyName) {
    for (const DialogTemplate* d : ProgramTemplates) {
        SCOPED_TRACE(d->name);
        // The title is known by its place, the first control, and not by its text; moving another
        // control to the front makes that one the reference for the checks below.
        const DialogControl& title = d->controls[0];
        ASSERT_TRUE(IsCentredText(title));
        const int middle = d->width;   // twice the dialog's middle, to stay in whole units
        for (int i = 0; i < d->controlCount; ++i) {
            const DialogControl& c = d->controls[i];
            EXPECT_GE(c.y, title.y) << c.text << " stands above the title";
            if (IsCentredText(c)) {
                // Both sides are doubled to match the doubled middle. In a dialog 160 wide, a text
                // at 12 with width 140 gives 24 + 140 - 160 = 4, which is 2 units off and within
                // the 8 allowed.
                EXPECT_LE(std::abs(2 * c.x + c.width - middle), 2 * 4) << c.text << " is off the middle";
            }
        }
        std::vector<const DialogControl*> buttons;
        // Collects the lowest bottom edge among everything but the push buttons, group boxes
        // included. It is complete only after the whole loop, so the buttons are compared with it
        // afterwards.
        int lowest = 0;
        for (int i = 0; i < d->controlCount; ++i) {
            const DialogControl& c = d->controls[i];
            if (IsPushButton(c))
                buttons.push_back(&c);
            else
                lowest = std::max(lowest, c.y + c.height);
        }
        // The row's height and position are taken from buttons[0], so there must be one.
        ASSERT_FALSE(buttons.empty());
        for (const DialogControl* b : buttons) {
            EXPECT_EQ(b->y, buttons[0]->y) << b->text << " is out of the buttons' row";
            EXPECT_EQ(b->height, buttons[0]->height) << b->text;
            EXPECT_GE(b->y, lowest) << b->text << " stands beside another control";
        }
        // The buttons were gathered in tab order, so this also ties tab order to left-to-right
        // order: Save comes first in the template and Cancel must begin at or beyond its right
        // edge. With a single button there is nothing to compare.
        for (std::size_t i = 1; i < buttons.size(); ++i)
            EXPECT_GE(buttons[i]->x, buttons[i - 1]->x + buttons[i - 1]->width) << buttons[i]->text;
        for (int i = 0; i + 1 < d->controlCount; ++i) {
            const DialogControl& label = d->controls[i];
            const DialogControl& next = d->controls[i + 1];
            // A static text with identifier -1 is taken as a label, and one with its own
            // identifier as a shown value. Centred texts are left out because they name nothing
            // beside them.
            if (label.kind != ControlKind::Static || label.id != -1 || IsCentredText(label)) continue;
            const bool before = SameLine(label, next) && label.x + label.width <= next.x;
            // Only an edit field may have its label above it. The gap may be 0 to 4 units: a label
            // ending at 68 allows a field at 68 to 72, but not at 73. The label's left edge must
            // also fall within the field's width.
            const bool above = next.kind == ControlKind::Edit && label.y + label.height <= next.y &&
                               next.y - (label.y + label.height) <= 4 && label.x >= next.x &&
                               label.x < next.x + next.width;
            // A label followed by anything else, such as a group box or another label, isn't
            // checked.
            if (next.kind == ControlKind::Edit || (next.kind == ControlKind::Static && next.id != -1)) {
                EXPECT_TRUE(before || above) << label.text << " stands apart from what it names";
            }
        }
    }
}

// With the default mask of 0 the comparison is 0 == 0 for every control, so all identifiers come
// back; with a mask, only controls that have all its bits. The template's order is kept, which is
// what the tab order test compares.
std::vector<int> Identifiers(const DialogTemplate& d, DWORD mustHave = 0) {
    std::vector<int> ids;
    for (int i = 0; i < d.controlCount; ++i)
        if ((d.controls[i].style & mustHave) == mustHave) ids.push_back(d.controls[i].id);
    return ids;
}

TEST(DialogTemplates, ControlsComeInTabOrder) {
    EXPECT_EQ(Identifiers(OptionsTemplate),
              (std::vector<int>{-1, -1, 204, 205, 206, -1, 213, 214, -1, 207, 208, 209, 210, 211, 212, -1, 216, 215,
                                -1, 217, -1, 226, IDOK, IDCANCEL}));
    // Tab stops at every radio button, both fields and both buttons; Yes before No.
    EXPECT_EQ(Identifiers(OptionsTemplate, WS_TABSTOP),
              (std::vector<int>{204, 205, 206, 213, 214, 207, 208, 209, 210, 211, 212, 216, 215, 217, 226, IDOK,
                                IDCANCEL}));
    // Only the comment field and the two buttons take the focus in this dialog; the numbered
    // controls before them merely show values.
    EXPECT_EQ(Identifiers(CommentTemplate), (std::vector<int>{-1, -1, 221, -1, 222, -1, 227, -1, 223, IDOK, IDCANCEL}));
    EXPECT_EQ(Identifiers(CommentTemplate, WS_TABSTOP), (std::vector<int>{223, IDOK, IDCANCEL}));
    EXPECT_EQ(Identifiers(AboutTemplate), (std::vector<int>{-1, -1, -1, 200, -1, -1, 107, -1, 110, 109, -1, IDOK}));
    EXPECT_EQ(Identifiers(AboutTemplate, WS_TABSTOP), (std::vector<int>{IDOK}));
}

struct ControlRow {
    const DialogTemplate* dialog;
    // The control's place in the template, which is also its place in the tab order. Inserting a
    // control shifts every later index, so the rows below and the identifier lists above must
    // change together.
    int index;
    ControlKind kind;
    int id;
    const char* text;
    DWORD style;
};

constexpr DWORD CV = WS_CHILD | WS_VISIBLE;
// The full style expected of an edit field. It is compared for equality, so a field that gains or
// loses any style bit has to be changed here as well.
constexpr DWORD FIELD = CV | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// The system's own texts and identifiers where the tab order puts them. The radio buttons'
// labels and styles have a test of their own; every place is held by the invariants above.
TEST(DialogTemplates, ControlsCarryTheirTextsIdentifiersAndStyles) {
    const ControlRow rows[] = {
        {&OptionsTemplate, 0, ControlKind::Static, -1, "Hourvex Options", CV | SS_CENTER | WS_GROUP},
        {&OptionsTemplate, 1, ControlKind::Button, -1, "Clock Format", CV | BS_GROUPBOX},
        {&OptionsTemplate, 15, ControlKind::Button, -1, "Prompt for Comment on Exit", CV | BS_GROUPBOX},
        {&OptionsTemplate, 18, ControlKind::Static, -1, "&Default Log File:", CV | SS_LEFT},
        {&OptionsTemplate, 19, ControlKind::Edit, IDC_DFLTFILE, "", FIELD},
        {&OptionsTemplate, 21, ControlKind::Edit, IDC_EDITOR, "", FIELD},
        {&OptionsTemplate, 22, ControlKind::Button, IDOK, "&Save", CV | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
        {&OptionsTemplate, 23, ControlKind::Button, IDCANCEL, "&Cancel", CV | BS_PUSHBUTTON | WS_TABSTOP},
        {&CommentTemplate, 0, ControlKind::Static, -1, "Log Comment", CV | SS_CENTER | WS_GROUP},
        {&CommentTemplate, 6, ControlKind::Static, IDC_INTERVAL, "", CV | SS_LEFT},
        {&CommentTemplate, 7, ControlKind::Static, -1, "Enter a &comment for the log:", CV | SS_LEFT},
        {&CommentTemplate, 8, ControlKind::Edit, IDC_COMMENT, "", FIELD},
        {&CommentTemplate, 9, ControlKind::Button, IDOK, "&Save", CV | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
        {&AboutTemplate, 3, ControlKind::Static, 200, COPYRIGHT_LINE, 0x50020001},
        {&AboutTemplate, 10, ControlKind::Static, -1, "HOURVEX", 0x50000003},
        {&AboutTemplate, 11, ControlKind::Button, IDOK, "OK", 0x50030001},
    };
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(std::string(row.dialog->name) + " control " + std::to_string(row.index));
        const DialogControl& c = row.dialog->controls[row.index];
        EXPECT_EQ(c.kind, row.kind);
        EXPECT_EQ(c.id, row.id);
        EXPECT_STREQ(c.text, row.text);
        EXPECT_EQ(c.style, row.style);
    }
}

// The style is compared whole and without WS_GROUP, which is how a radio button that starts a
// group gets caught.
TEST(DialogTemplates, OptionRadioButtonsCarryTheirLabelsAndNeverStartAGroup) {
    const KeptLine labels[] = {
        {IDC_HHMM, "hh:&mm   "}, {IDC_HHH, "&hh.h"},    {IDC_HHHH, "&hh.hh"},   {IDC_NEVER, "&Never"},
        {IDC_3MIN, "&3 min."},   {IDC_6MIN, "&6 min."}, {IDC_12MIN, "&12 min."}, {IDC_30MIN, "3&0 min."},
        {IDC_1HR, "1 h&r."},     {IDC_ON, "&On"},       {IDC_OFF, "O&ff"},      {IDC_NO, "&No"},
        {IDC_YES, "&Yes"},
    };
    for (const KeptLine& label : labels) {
        const DialogControl* found = nullptr;
        // The search runs to the end and would keep the last match; the tab order test pins the
        // identifiers, each of these appearing once.
        for (int i = 0; i < OptionsTemplate.controlCount; ++i)
            if (OptionsTemplate.controls[i].id == static_cast<int>(label.id)) found = &OptionsTemplate.controls[i];
        ASSERT_NE(found, nullptr) << label.id;
        EXPECT_STREQ(found->text, label.text);
        EXPECT_EQ(found->kind, ControlKind::Button);
        EXPECT_EQ(found->style, WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON | WS_TABSTOP) << label.id;
    }
}

TEST(DialogTemplates, AboutBoxStylesAndTextsFitTheirControls) {
    const DWORD styles[] = {0x50020001, 0x50000001, 0x50000001, 0x50020001, 0x50000001, 0x50000001,
                            0x50000001, 0x50000001, 0x50000001, 0x50000001, 0x50000003, 0x50030001};
    // The loop below runs to a fixed 12 and indexes both the styles and the controls, so a
    // different count must stop the test first.
    ASSERT_EQ(AboutTemplate.controlCount, 12);
    for (int i = 0; i < 12; ++i) {
        const DialogControl& c = AboutTemplate.controls[i];
        EXPECT_EQ(c.style, styles[i]) << i;
        // The system font averages 8 pixels, a dialog unit is a quarter of that.
        if ((c.style & 0xF) != SS_ICON) {
            // At 4 units a character, the 32 characters of "A Personal Time Logger for Linux" need
            // a control at least 128 units wide. The division rounds down, so a partial
            // character's width doesn't count. The icon control is skipped because its text names
            // an icon and isn't drawn.
            EXPECT_LE(static_cast<int>(std::strlen(c.text)), c.width / 4) << i << ": " << c.text;
        }
    }
    EXPECT_STREQ(AboutTemplate.controls[0].text, "Hourvex");
    EXPECT_STREQ(AboutTemplate.controls[1].text, "A Personal Time Logger for Linux");
    EXPECT_STREQ(AboutTemplate.controls[2].text, "Version 1.00");
}

TEST(ProgramIcon, IsABrightGreenFrameAroundASmallReadingOnBlack) {
    ASSERT_STREQ(HourvexIcon.name, "HOURVEX");
    // Counts green pixels inside the border only, so that the final check proves there is a
    // reading and not just an empty frame.
    int lit = 0;
    for (int y = 0; y < 32; ++y) {
        ASSERT_NE(HourvexIcon.rows[y], nullptr);
        const std::string row = HourvexIcon.rows[y];
        // The length must hold before the columns are read, since the loop indexes all 32 of them.
        ASSERT_EQ(row.size(), 32u) << "row " << y;
        for (int x = 0; x < 32; ++x) {
            const char letter = row[x];
            ASSERT_TRUE(letter == 'k' || letter == 'G') << "row " << y << " column " << x;
            const bool border = x == 0 || y == 0 || x == 31 || y == 31;
            if (border) {
                EXPECT_EQ(letter, 'G') << "border at " << x << "," << y;
            } else if (letter == 'G') {
                ++lit;
                // The reading stands near the middle, clear of the border.
                EXPECT_TRUE(x >= 4 && x <= 27 && y >= 8 && y <= 23) << x << "," << y;
            }
        }
        // Nothing lies right inside the frame: a thin border, not a thick one.
        if (y > 1 && y < 30) {
            EXPECT_EQ(row[1], 'k');
            EXPECT_EQ(row[30], 'k');
        }
    }
    EXPECT_GT(lit, 20);
}

TEST(ProgramIcon, LoadsByNameWithItsPixels) {
    platform::UseResources(ProgramResources);
    // The name is given in another case than the stored "HOURVEX", so this also holds the lookup
    // to ignoring case.
    HICON icon = LoadIcon(nullptr, "Hourvex");
    ASSERT_NE(icon, nullptr);
    const platform::Framebuffer* pixels = platform::GetIconPixels(icon);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->width, 32);
    ASSERT_EQ(pixels->height, 32);
    // The framebuffer takes column then row, while the icon's text is indexed row first. Each 'G'
    // must come out as pure green and each 'k' as black.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ(pixels->At(x, y), HourvexIcon.rows[y][x] == 'G' ? 0x00FF00u : 0x000000u) << x << "," << y;
}

TEST(ResourceTable, HoldsTheIconTheThreeDialogsAndTheHelpText) {
    // The counts are asserted before the entries are read, so a shorter table stops the test
    // instead of being read past its end.
    ASSERT_EQ(ProgramResources.iconCount, 1);
    EXPECT_STREQ(ProgramResources.icons[0].name, "HOURVEX");
    ASSERT_EQ(ProgramResources.dialogCount, 3);
    EXPECT_STREQ(ProgramResources.dialogs[0].name, "OPTIONS");
    EXPECT_STREQ(ProgramResources.dialogs[1].name, "LOGCMMNT");
    EXPECT_STREQ(ProgramResources.dialogs[2].name, "ABOUT");
    // This compares addresses, not texts: the table must point at HelpText itself, and an equal
    // copy would fail.
    EXPECT_EQ(ProgramResources.strings, HelpText);
    EXPECT_EQ(ProgramResources.stringCount, HelpTextCount);
}

}  // namespace
