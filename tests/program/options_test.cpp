// options_test.cpp — the Options dialog in whole runs: what it shows, what a Save writes to the
// settings file and in which order, what a Cancel leaves alone, the refused log file name, and
// the clock's period following a new format.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>

#include "dialogs/dialogs.h"
#include "logfiles/logfiles.h"
#include "platform/presentation.h"
#include "platform/testing.h"
#include "resources/ids.h"
#include "tests/program/fixture.h"
#include "timing/timing.h"

namespace {

using scripted::Desk;
using scripted::Script;

// The result points into the caller's vector, so that vector must outlive it. It is null when no
// control has the identifier.
const platform::ControlInfo* FindControl(const std::vector<platform::ControlInfo>& controls, int id) {
    for (const auto& control : controls)
        if (control.id == id) return &control;
    return nullptr;
}

// The list is kept in a named variable because the control found points into it; the text is
// copied out before the list goes. The placeholder tells a missing control from an empty field.
std::string FieldText(int id) {
    const auto controls = platform::GetDialogControls(platform::ActiveDialog());
    const platform::ControlInfo* control = FindControl(controls, id);
    return control ? control->text : "<no control>";
}

// The identifiers of every checked radio button of the open dialog, in tab order.
std::vector<int> CheckedButtons() {
    std::vector<int> checked;
    for (const auto& control : platform::GetDialogControls(platform::ActiveDialog()))
        if (control.checked) checked.push_back(control.id);
    return checked;
}

// False when no dialog template is found or when another dialog is active. The name is compared as
// a string, since two equal literals need not share an address.
bool OptionsOpen() {
    const DialogTemplate* shown = platform::GetDialogTemplate(platform::ActiveDialog());
    return shown != nullptr && std::string(shown->name) == "OPTIONS";
}

TEST(OptionsDialog, OpensWithTheLiveChoicesAndTextsAndMovesMarksWithinAGroup) {
    Desk desk;
    // Each setting but the file name picks one button of a group, and none of the four is the
    // default, so a dialog that ignored the settings would show other marks.
    desk.WriteSettings("[Hourvex]\nFormat=hh.h\nAutoSave=12min\nInitialState=off\nLogComment=Yes\n"
                       "Editor=vi -R\nDfltFilename=WORK.LOG\n");
    desk.WriteFile("WORK.LOG", "");
    Script script;
    script.Choose(IDM_OPTIONS)
        .Then([] {
            // ASSERT returns from this lambda alone. The script goes on with its next step, so
            // later steps still run after a failure here.
            ASSERT_TRUE(OptionsOpen());
            // Yes precedes No in the tab order.
            EXPECT_EQ(CheckedButtons(), (std::vector<int>{IDC_HHH, IDC_OFF, IDC_12MIN, IDC_YES}));
            EXPECT_EQ(FieldText(IDC_DFLTFILE), "WORK.LOG");
            EXPECT_EQ(FieldText(IDC_EDITOR), "vi -R");
        })
        .Click(IDC_6MIN)
        .Click(IDC_HHH)   // already checked: nothing changes
        .Click(IDC_NO)
        .Then([] {
            // The list holds one button per group, so it shows both that 6 min and No were marked
            // and that 12 min and Yes lost their marks.
            EXPECT_EQ(CheckedButtons(), (std::vector<int>{IDC_HHH, IDC_OFF, IDC_6MIN, IDC_NO}));
            // Clicks go to Pending, which holds the dialog's state until Save takes it over.
            EXPECT_EQ(Pending.pendingAutosave, IDC_6MIN);
            EXPECT_EQ(Pending.pendingPrompt, IDC_NO);
            // The live choices wait for Save.
            EXPECT_EQ(Choices.autosaveChoice, IDC_12MIN);
            EXPECT_EQ(Choices.promptChoice, IDC_YES);
        })
        .Escape()
        .Choose(SC_CLOSE);
    // Everything above merely queued the steps; they run in here. What their lambdas capture by
    // reference must therefore still exist at this point.
    RunHourvex(desk, "", script);
}

// One Save from start to finish: the settings file before, what the user changes, and the exact
// bytes expected after.
struct SaveRow {
    const char* name;
    const char* commandLine;
    std::string settingsBefore;
    // Receives the script and appends its steps to it, so the clicks happen later in the run, not
    // when the function is called.
    std::function<void(Script&)> changes;   // made in the open dialog, before Save
    std::string settingsAfter;
};

// Each key is written right after its choice is taken over: InitialState, AutoSave, Format
// (only when it changed), LogComment, DfltFilename, Editor.
const SaveRow SaveRows[] = {
    {"UnchangedWritesFiveKeysAndNoFormat", "", "", [](Script&) {},
     "[Hourvex]\nInitialState=on\nAutoSave=Never\nLogComment=No\nDfltFilename=\nEditor=notepad.exe\n"},
    {"EverythingChangedWritesSixKeys", "", "",
     [](Script& s) {
         // One click in each of the four groups, each away from its default, so Format is written
         // too and the file gets six keys instead of five.
         s.Click(IDC_HHHH).Click(IDC_OFF).Click(IDC_3MIN).Click(IDC_YES);
         s.Type(IDC_DFLTFILE, "WORK.LOG").Type(IDC_EDITOR, "gedit --new-window");
     },
     "[Hourvex]\nInitialState=off\nAutoSave=3min\nFormat=hh.hh\nLogComment=Yes\nDfltFilename=WORK.LOG\n"
     "Editor=gedit --new-window\n"},
    {"CommentsOtherSectionsAndLineEndingsSurvive", "",
     "; my settings\r\n[intl]\r\nsTime=.\r\n\r\n[Hourvex]\r\nEditor=vi\r\nFormat=hh.hh\r\n; keep this\r\n"
     "[Other]\r\nx=1\r\n",
     [](Script& s) { s.Click(IDC_HHMM).Click(IDC_1HR); },
     "; my settings\r\n[intl]\r\nsTime=.\r\n\r\n[Hourvex]\r\nEditor=vi\r\nFormat=hh:mm\r\nInitialState=on\r\n"
     "AutoSave=1hr\r\nLogComment=No\r\nDfltFilename=\r\n; keep this\r\n[Other]\r\nx=1\r\n"},
    {"ALogNamedOnTheCommandLineBecomesTheDefault", "JOB.LOG", "", [](Script&) {},
     "[Hourvex]\nInitialState=on\nAutoSave=Never\nLogComment=No\nDfltFilename=JOB.LOG\nEditor=notepad.exe\n"},
};

// gtest finds this function by the type of its argument and shows the row's name in messages
// instead of a dump of its bytes.
void PrintTo(const SaveRow& row, std::ostream* out) { *out << row.name; }

class OptionsSave : public ::testing::TestWithParam<SaveRow> {};

// Keys that exist are changed where they stand, and new ones go behind the last key of [Hourvex],
// not at its end. In the third row Editor and Format keep their places, the other four follow
// Format, and "; keep this" comes after them. New lines take over the file's CR LF.
TEST_P(OptionsSave, WritesTheKeysInOrderByteForByte) {
    const SaveRow& row = GetParam();
    Desk desk;
    desk.WriteSettings(row.settingsBefore);
    // Needed by the row that names it on the command line; the other rows do not use it.
    desk.WriteFile("JOB.LOG", "");
    Script script;
    script.Choose(IDM_OPTIONS);
    // Has to stand between opening the dialog and Enter, as the steps run in the order in which
    // they were added.
    row.changes(script);
    script.Enter()
        .Then([&] {
            EXPECT_FALSE(OptionsOpen());
            // Read while the program is still running, so the keys must come from the Save itself
            // and not from something written on closing.
            EXPECT_EQ(desk.ReadSettings(), row.settingsAfter);
        })
        .Choose(SC_CLOSE);
    RunHourvex(desk, row.commandLine, script);
    EXPECT_TRUE(desk.Boxes().empty());
}

// The names become part of the test names, so they have to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, OptionsSave, ::testing::ValuesIn(SaveRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OptionsDialog, SaveTakesTheChoicesOverButTheInitialStateWaitsForTheNextStart) {
    Desk desk;
    Script script;
    script.Choose(IDM_OPTIONS)
        .Click(IDC_OFF).Click(IDC_30MIN).Click(IDC_YES).Type(IDC_EDITOR, "kate").Type(IDC_DFLTFILE, "A.TXT")
        .Enter()
        .Then([] {
            // The new initial state is stored as a choice, yet Clock.running below is still 1.
            EXPECT_EQ(Choices.initialChoice, IDC_OFF);
            EXPECT_EQ(Choices.autosaveChoice, IDC_30MIN);
            EXPECT_EQ(Choices.promptChoice, IDC_YES);
            EXPECT_STREQ(Configured.editorName, "kate");
            EXPECT_STREQ(Configured.defaultLogName, "A.TXT");
            // The clock runs on, and the log in use does not change.
            EXPECT_EQ(Clock.running, 1);
            // No log was in use when the run began, and A.TXT is now just the default name, so
            // there is still none.
            EXPECT_EQ(Clock.logInUse, 0);
        })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

TEST(OptionsDialog, ASaveThatCannotWriteTheSettingsFileIsToldOnceAndTheChoicesStillChange) {
    Desk desk;
    desk.WriteSettings("[Hourvex]\nAutoSave=Never\n");
    Script script;
    // Set by a step of the script, when the program is already running, so the refused rename hits
    // the Save and not the start.
    script.Then([] { platform::InjectFileFault("win.ini", platform::FileOperation::Rename, EACCES); })
        .Choose(IDM_OPTIONS)
        .Click(IDC_30MIN)
        .Enter()
        .Answer(IDOK)
        .Then([] { EXPECT_EQ(Choices.autosaveChoice, IDC_30MIN); })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
    // A Save covers several keys, but the user gets a single box, which names the settings file by
    // its full path.
    EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"Can't save the options to \"" + desk.PathOf("win.ini") + "\"."});
    // A failed rename leaves the old file whole, although the new choice is already in force in
    // memory.
    EXPECT_EQ(desk.ReadSettings(), "[Hourvex]\nAutoSave=Never\n");
}

// The first part changes every group and both texts, then leaves with Escape. The second opening
// must fill the dialog from the live values again; marks kept from the cancelled one would show up
// there. It is left by the Cancel button, so both ways out are used.
TEST(OptionsDialog, CancelAfterChangesWritesNothingAndTheNextOpeningShowsTheLiveChoices) {
    Desk desk;
    // Format is set to something other than its default, so that the checks after Cancel can tell
    // a kept setting from a reset one.
    const std::string before = "[Hourvex]\r\nFormat=hh.h\r\n";
    desk.WriteSettings(before);
    Script script;
    script.Choose(IDM_OPTIONS)
        .Click(IDC_HHHH).Click(IDC_OFF).Click(IDC_1HR).Click(IDC_YES)
        .Type(IDC_EDITOR, "emacs").Type(IDC_DFLTFILE, "NEW.LOG")
        .Escape()
        .Then([&] {
            EXPECT_EQ(desk.ReadSettings(), before);
            EXPECT_EQ(Choices.formatChoice, IDC_HHH);
            EXPECT_EQ(Choices.initialChoice, IDC_ON);
            EXPECT_EQ(Choices.autosaveChoice, IDC_NEVER);
            EXPECT_EQ(Choices.promptChoice, IDC_NO);
            EXPECT_STREQ(Configured.editorName, "notepad.exe");
            EXPECT_STREQ(Configured.defaultLogName, "");
        })
        .Choose(IDM_OPTIONS)
        .Then([] {
            EXPECT_EQ(CheckedButtons(), (std::vector<int>{IDC_HHH, IDC_ON, IDC_NEVER, IDC_NO}));
            EXPECT_EQ(FieldText(IDC_EDITOR), "notepad.exe");
            EXPECT_EQ(FieldText(IDC_DFLTFILE), "");
        })
        .Click(IDCANCEL)
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
    EXPECT_EQ(desk.ReadSettings(), before);
}

// The exact text of the box, built around the name as typed. Without the name it has 104
// characters.
std::string Refusal(const std::string& name) {
    return "The log file name \"" + name +
           "\" has the same suffix as Hourvex's Incremental Log Files. Please choose another name.";
}

// A refused Save has already taken over the editor, but not yet the format, the autosave choice or
// the log name, and it has written nothing. Cancel does not undo the editor, so "mousepad" stays
// for this run while the file still says vi.
TEST(OptionsDialog, RefusedNameLeavesTheDialogAsTheUserLeftItAndCancelKeepsOnlyTheEditor) {
    Desk desk;
    const std::string before = "[Hourvex]\nEditor=vi\nDfltFilename=OLD.LOG\n";
    desk.WriteSettings(before);
    desk.WriteFile("OLD.LOG", "");
    Script script;
    script.Choose(IDM_OPTIONS)
        .Click(IDC_HHHH).Click(IDC_6MIN)
        .Type(IDC_DFLTFILE, "work.ilf").Type(IDC_EDITOR, "mousepad")
        .Enter()
        .Then([] {
            platform::MessageBoxInfo box;
            ASSERT_TRUE(platform::GetOpenMessageBox(&box));
            EXPECT_EQ(box.text, Refusal("work.ilf"));
            EXPECT_EQ(box.caption, "Error");   // no caption of its own
            EXPECT_EQ(box.style, MB_ICONEXCLAMATION);
            // The box belongs to the dialog, not to the main window, so the user comes back to the
            // dialog after the answer.
            EXPECT_EQ(box.owner, platform::ActiveDialog());
        })
        .Answer(IDOK)
        .Then([&] {
            ASSERT_TRUE(OptionsOpen());
            // The marks must be those the user set, not the live choices: 6 min stays checked
            // although Choices still has Never.
            EXPECT_EQ(CheckedButtons(), (std::vector<int>{IDC_HHHH, IDC_ON, IDC_6MIN, IDC_NO}));
            EXPECT_EQ(FieldText(IDC_DFLTFILE), "work.ilf");
            EXPECT_EQ(FieldText(IDC_EDITOR), "mousepad");
            // Checked before the Escape as well as at the end, which shows that the refused Save
            // itself wrote nothing.
            EXPECT_EQ(desk.ReadSettings(), before);
        })
        .Escape()
        .Then([&] {
            EXPECT_FALSE(OptionsOpen());
            EXPECT_STREQ(Configured.editorName, "mousepad");
            EXPECT_STREQ(Configured.defaultLogName, "OLD.LOG");
            EXPECT_EQ(Choices.formatChoice, IDC_HHMM);
            EXPECT_EQ(Choices.autosaveChoice, IDC_NEVER);
        })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
    EXPECT_EQ(desk.ReadSettings(), before);
    ASSERT_EQ(desk.Boxes().size(), 1u);
}

TEST(OptionsDialog, TheLongestRefusedNameIsQuotedWhole) {
    // The four characters of the suffix are taken off first, so the whole name has LOG_NAME_SIZE -
    // 1 characters, the longest that fits with its terminator.
    const std::string longest = std::string(LOG_NAME_SIZE - 1 - 4, 'n') + ".ILF";
    ASSERT_EQ(longest.size(), 143u);
    Desk desk;
    Script script;
    script.Choose(IDM_OPTIONS).Type(IDC_DFLTFILE, longest).Enter().Answer(IDOK).Escape().Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
    ASSERT_EQ(desk.Boxes().size(), 1u);
    EXPECT_EQ(desk.Boxes()[0].text, Refusal(longest));
    // 104 characters of fixed text and 143 of the name. The buffer for the message must hold 247
    // and a terminator, or the end of the sentence would be cut.
    EXPECT_EQ(desk.Boxes()[0].text.size(), 247u);
}

// The editor field takes 143 characters in any script, what Save keeps; the log file name
// field takes a name whole, and Save refuses one beyond 143 bytes, as the file system counts
// them, rather than cut it into another file's name.
TEST(OptionsDialog, TheEditorFieldTakesWhatSaveKeepsAndANameBeyond143BytesIsRefusedWhole) {
    Desk desk;
    desk.WriteSettings("[Hourvex]\nDfltFilename=OLD.LOG\n");
    desk.WriteFile("OLD.LOG", "");
    // Too long in characters as well as in bytes. The next name has few enough characters and
    // fails on its bytes alone: 72 letters of 2 bytes and 4 for the suffix.
    const std::string pasted = std::string(153, 'n') + ".log";   // 157 characters
    const std::string tooManyBytes = Cyrillic(72) + ".LOG";    // 76 characters, 148 bytes
    auto refused = [] {
        platform::MessageBoxInfo box;
        ASSERT_TRUE(platform::GetOpenMessageBox(&box));
        EXPECT_EQ(box.text, "The log file name is too long.");
        EXPECT_EQ(box.style, MB_ICONEXCLAMATION);
    };
    // Returns a check for a later step. The name is captured by value because the parameter is
    // gone by the time the script runs.
    auto stillOpenWith = [](const std::string& name) {
        return [name] {
            ASSERT_TRUE(OptionsOpen());
            EXPECT_EQ(FieldText(IDC_DFLTFILE), name);
            EXPECT_STREQ(Configured.defaultLogName, "OLD.LOG");
        };
    };
    Script script;
    script.Choose(IDM_OPTIONS)
        .Type(IDC_EDITOR, "gedit --new-window " + Cyrillic(150))
        .Type(IDC_DFLTFILE, pasted)
        .Then([&] {
            // "gedit --new-window " takes 19 characters, which leaves 143 - 19 = 124 of the 150
            // Cyrillic letters pasted in.
            EXPECT_EQ(FieldText(IDC_EDITOR), "gedit --new-window " + Cyrillic(EDITOR_CHARS - 19));
            EXPECT_EQ(FieldText(IDC_DFLTFILE), pasted);
        })
        .Enter()
        .Then(refused)
        .Answer(IDOK)
        .Then(stillOpenWith(pasted))
        .Type(IDC_DFLTFILE, tooManyBytes)
        .Enter()
        .Then(refused)
        .Answer(IDOK)
        .Then(stillOpenWith(tooManyBytes))
        .Type(IDC_DFLTFILE, Cyrillic(67) + ".LOG")   // 138 bytes
        .Enter()
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
    // One box for each refused name. The third name, at 138 bytes, goes through without one.
    EXPECT_EQ(desk.Boxes().size(), 2u);
    // The search text ends with the line end, so a value with anything more after it would not
    // match.
    EXPECT_NE(desk.ReadSettings().find("DfltFilename=" + Cyrillic(67) + ".LOG\n"), std::string::npos);
    EXPECT_NE(desk.ReadSettings().find("Editor=gedit --new-window " + Cyrillic(EDITOR_CHARS - 19) + "\n"),
              std::string::npos);
}

TEST(OptionsDialog, OnlyTheIncrementalSuffixIsRefused) {
    struct Row {
        const char* name;
        bool accepted;
    };
    const Row rows[] = {
        {"WORK.ILF", false}, {"work.Ilf", false}, {"WORK.ILFX", true}, {"WORK", true}, {"", true}, {"ILF", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Desk desk;
        desk.WriteSettings("[Hourvex]\nDfltFilename=BEFORE.LOG\n");
        desk.WriteFile("BEFORE.LOG", "");
        Script script;
        script.Choose(IDM_OPTIONS).Type(IDC_DFLTFILE, row.name).Enter();
        // A refusal leaves two windows open: the answer closes the box and Escape the dialog. Both
        // have to be gone before the program can be closed.
        if (!row.accepted) script.Answer(IDOK).Escape();
        script.Choose(SC_CLOSE);
        RunHourvex(desk, "", script);
        EXPECT_EQ(desk.Boxes().size(), row.accepted ? 0u : 1u);
        const std::string settings = desk.ReadSettings();
        if (row.accepted) {
            // The empty name is accepted too and must appear as a key with nothing after the '='.
            EXPECT_NE(settings.find(std::string("DfltFilename=") + row.name + "\n"), std::string::npos) << settings;
        } else {
            EXPECT_EQ(settings, "[Hourvex]\nDfltFilename=BEFORE.LOG\n");
        }
    }
}

// The clock runs in hh:mm, ticking at 60 s; the format changes 90 s into the session.
struct FormatRow {
    const char* name;
    int button;
    // 36 s is a hundredth of an hour, the smallest step that hh.hh can show.
    std::int64_t period;   // seconds between ticks after the change
};

void PrintTo(const FormatRow& row, std::ostream* out) { *out << row.name; }

class FormatChange : public ::testing::TestWithParam<FormatRow> {};

// With hh.hh the change comes at 90 s and the next ticks bring the count to 126 and 162. Stopping
// one second short of the first tick shows that it does not come early: for hh.h a timer left
// running would tick 30 s after the change, at the old 120 s mark.
TEST_P(FormatChange, KeepsEveryCountedSecondAndRestartsTheTimerWithTheNewPeriod) {
    const FormatRow& row = GetParam();
    Desk desk;
    Script script;
    script.Advance(90)
        .Then([] {
            // One tick has come at 60 s, and the 30 s since then are not in the count yet.
            EXPECT_EQ(Clock.elapsed, 60);
            // A lit dot of the colon. Without this check, the dark cell expected after the change
            // could have been dark all along.
            EXPECT_EQ(platform::GetFramebuffer(ClockWindow())->At(16, 13), 0x00FF00u);
        })
        .Choose(IDM_OPTIONS)
        .Click(row.button)
        .Enter()
        .Then([&] {
            // The seconds since the last tick are counted by the stop.
            EXPECT_EQ(Clock.elapsed, 90);
            EXPECT_EQ(Clock.running, 1);
            EXPECT_EQ(Choices.formatChoice, row.button);
            // Repainted at once: the colon (column 16, rows 13 and 17) gave way to the point
            // (column 16, row 20); one cell is one pixel of the 32 x 32 face.
            const platform::Framebuffer* face = platform::GetFramebuffer(ClockWindow());
            // Stops here if the window has no picture, since the next lines use the pointer.
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->At(16, 13), 0x000000u);
            EXPECT_EQ(face->At(16, 17), 0x000000u);
            EXPECT_EQ(face->At(16, 20), 0x00FF00u);
        })
        .Advance(row.period - 1)
        .Then([] { EXPECT_EQ(Clock.elapsed, 90); })
        .Advance(1)
        .Then([&] { EXPECT_EQ(Clock.elapsed, 90 + row.period); })
        .Advance(row.period)
        .Then([&] { EXPECT_EQ(Clock.elapsed, 90 + 2 * row.period); })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

// hh.h keeps the 60 s period, yet the timer starts anew at the change: the next tick comes
// 60 s after it, not at the old phase.
INSTANTIATE_TEST_SUITE_P(Rows, FormatChange,
                         ::testing::Values(FormatRow{"Hundredths", IDC_HHHH, 36}, FormatRow{"Tenths", IDC_HHH, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the clock off, the format change must not start a timer, so a whole hour adds nothing.
// After Start, a tick at 36 s shows that the new format's period is in use all the same.
TEST(OptionsDialog, FormatChangeWhileStoppedSetsNoTimer) {
    Desk desk;
    desk.WriteSettings("[Hourvex]\nInitialState=off\n");
    Script script;
    script.Choose(IDM_OPTIONS).Click(IDC_HHHH).Enter()
        .Advance(3600)
        .Then([] {
            EXPECT_EQ(Clock.running, 0);
            EXPECT_EQ(Clock.elapsed, 0);
        })
        .Choose(IDM_START)
        .Advance(36)
        .Then([] { EXPECT_EQ(Clock.elapsed, 36); })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

// A format change stops the clock and starts it again with a new timer. When that timer is
// refused, the stop stands, with its count of 60 + 40 = 100 s, and the Save still finishes with
// all six keys.
TEST(OptionsDialog, RefusedTimerOnAFormatChangeStopsTheClockAndStillWritesTheKeys) {
    Desk desk;
    Script script;
    script.Advance(100)
        .Choose(IDM_OPTIONS)
        .Click(IDC_HHHH)
        .Then([] { platform::RefuseTimers(true); })
        .Enter()
        .Then([] {
            platform::MessageBoxInfo box;
            ASSERT_TRUE(platform::GetOpenMessageBox(&box));
            EXPECT_EQ(box.text, "Too many windows timers are active!");
            EXPECT_EQ(box.caption, "Hourvex");
        })
        .Answer(IDOK)
        .Then([&] {
            // Timers are allowed again from here on, so the count that stays at 100 during the
            // next 600 s shows that the clock does not start again by itself.
            platform::RefuseTimers(false);
            EXPECT_EQ(Clock.running, 0);
            EXPECT_EQ(Clock.elapsed, 100);
            EXPECT_EQ(desk.ReadSettings(),
                      "[Hourvex]\nInitialState=on\nAutoSave=Never\nFormat=hh.hh\nLogComment=No\nDfltFilename=\n"
                      "Editor=notepad.exe\n");
        })
        .Advance(600)
        .Then([] { EXPECT_EQ(Clock.elapsed, 100); })
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

TEST(OptionsDialog, OtherCommandsAndMessagesChangeNothing) {
    Desk desk;
    Script script;
    script.Choose(IDM_OPTIONS)
        .Then([] {
            HWND dialog = platform::ActiveDialog();
            // A copy, not a reference, so that the fields can be compared with their values from
            // before the calls.
            const PendingChoices pending = Pending;
            // An edit control's notification, a stray identifier, and a message the dialog
            // leaves to the platform.
            EXPECT_EQ(OPTIONS(dialog, WM_COMMAND, IDC_EDITOR, MAKELONG(0, 0x0300)), TRUE);
            // The dialog procedure is called directly here. It answers TRUE for a command even
            // when the identifier means nothing to it, and FALSE for a message it does not handle.
            EXPECT_EQ(OPTIONS(dialog, WM_COMMAND, 203, 0), TRUE);
            EXPECT_EQ(OPTIONS(dialog, WM_PAINT, 0, 0), FALSE);
            EXPECT_EQ(Pending.pendingFormat, pending.pendingFormat);
            EXPECT_EQ(Pending.pendingAutosave, pending.pendingAutosave);
            EXPECT_EQ(Pending.pendingInitial, pending.pendingInitial);
            EXPECT_EQ(Pending.pendingPrompt, pending.pendingPrompt);
            EXPECT_TRUE(OptionsOpen());
        })
        .Escape()
        .Choose(SC_CLOSE);
    RunHourvex(desk, "", script);
}

}  // namespace
