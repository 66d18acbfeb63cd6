// settings_test.cpp — the [Hourvex] keys read and written: the words of each choice, the texts'
// defaults and capacities, and the order of a Save.
#include "logfiles/logfiles.h"
#include "settings/settings.h"
#include "tests/program/fixture.h"
#include "tests/scripted/scripted.h"
#include "timing/timing.h"

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

// The settings file for one value of one key; nullptr: the key is absent.
std::string SettingsWith(const char* key, const char* value) {
    // An empty value still writes its line, so "Format" with "" gives "Format=" while nullptr
    // gives the bare section. The tests need both, because a reader may answer them differently.
    std::string text = "[Hourvex]\n";
    if (value) text += std::string(key) + "=" + value + "\n";
    return text;
}

struct ChoiceRow {
    const char* value;   // nullptr: the key is absent
    std::int16_t choice;
};

// The choice is a reference into the global Choices, so it shows what each read stores there; a
// copy would stay at its first value.
void ExpectChoices(const char* key, void (*read)(), const std::int16_t& choice,
                   std::initializer_list<ChoiceRow> rows) {
    for (const ChoiceRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << key << "=" << (row.value ? row.value : "(absent)"));
        scripted::Desk desk;
        desk.WriteSettings(SettingsWith(key, row.value));
        // Cleared for each row, so that a reader that stores nothing cannot pass on the row
        // before.
        Choices = {};
        InFolder(desk, read);
        EXPECT_EQ(choice, row.choice);
    }
}

// The last two rows and the accented one differ by 0x20, just as "A" and "a" do: "@" is 0x40 and
// "`" is 0x60. Folding by that bit alone would make them equal.
TEST(WordsEqual, FoldsOnlyAToZ) {
    struct Row {
        const char *a, *b;
        bool equal;
    } rows[] = {
        {"hh.hh", "HH.HH", true},   {"Never", "nEVER", true},    {"", "", true},
        {"on", "on ", false},       {" on", "on", false},        {"12min", "12 min", false},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false},       {"hh.h", "hh.hh", false},
        {"@", "`", false},          {"[", "{", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.a << " / " << row.b);
        EXPECT_EQ(WordsEqual(row.a, row.b), row.equal);
        EXPECT_EQ(WordsEqual(row.b, row.a), row.equal);
    }
}

// Absent and empty part here: without the key the clock starts on, but "InitialState=" is a word
// other than "on" and gives off.
TEST(ReadSettings, InitialStateIsOnOnlyForOn) {
    ExpectChoices("InitialState", ReadInitialStateSetting, Choices.initialChoice,
                  {{nullptr, IDC_ON}, {"ON", IDC_ON}, {"on", IDC_ON}, {"oN", IDC_ON}, {"off", IDC_OFF},
                   {"yes", IDC_OFF}, {"1", IDC_OFF}, {"", IDC_OFF}});
}

// The reverse of InitialState: any word but "no" turns the prompt on, even "N" or an empty value,
// and only a missing key or "no" leaves it off.
TEST(ReadSettings, PromptIsOffOnlyForNo) {
    ExpectChoices("LogComment", ReadPromptSetting, Choices.promptChoice,
                  {{nullptr, IDC_NO}, {"no", IDC_NO}, {"NO", IDC_NO}, {"Yes", IDC_YES}, {"N", IDC_YES},
                   {"none", IDC_YES}, {"", IDC_YES}});
}

// The whole word has to match, so the blank in "12 min" is enough to lose the choice and fall back
// to never.
TEST(ReadSettings, AutosaveWordOrNever) {
    ExpectChoices("AutoSave", ReadAutosaveSetting, Choices.autosaveChoice,
                  {{nullptr, IDC_NEVER}, {"3min", IDC_3MIN}, {"6MIN", IDC_6MIN}, {"12MIN", IDC_12MIN},
                   {"30min", IDC_30MIN}, {"1Hr", IDC_1HR}, {"never", IDC_NEVER}, {"12 min", IDC_NEVER},
                   {"15min", IDC_NEVER}, {"hourly", IDC_NEVER}, {"", IDC_NEVER}});
}

TEST(ReadSettings, FormatWordOrHoursAndMinutes) {
    // 105 characters that begin with a valid word. A reader that cut the value to a short buffer
    // could be left with "hh.hh" and take it for IDC_HHHH.
    std::string longWord = "hh.hh" + std::string(100, 'h');
    ExpectChoices("Format", ReadFormatSetting, Choices.formatChoice,
                  {{nullptr, IDC_HHMM}, {"hh.h", IDC_HHH}, {"HH.HH", IDC_HHHH}, {"hh:mm", IDC_HHMM},
                   {"hh:m", IDC_HHMM}, {"hh.hhh", IDC_HHMM}, {longWord.c_str(), IDC_HHMM}});
}

// "Drop " counts as Drop although WordsEqual tells "on" from "on ": a blank at the end of the line
// is no part of the value.
TEST(ReadSettings, SleepTimeWordOrAsk) {
    ExpectChoices("SleepTime", ReadSleepTimeSetting, Choices.sleepChoice,
                  {{nullptr, SLEEP_ASK}, {"Ask", SLEEP_ASK}, {"count", SLEEP_COUNT}, {"DROP", SLEEP_DROP},
                   {"Drop ", SLEEP_DROP}, {"drop it", SLEEP_ASK}, {"Never", SLEEP_ASK}, {"", SLEEP_ASK}});
}

TEST(ReadSettings, IdleTimeWordOrAsk) {
    ExpectChoices("IdleTime", ReadIdleTimeSetting, Choices.idleChoice,
                  {{nullptr, SLEEP_ASK}, {"count", SLEEP_COUNT}, {"Drop", SLEEP_DROP}, {"Sometimes", SLEEP_ASK}});
}

// Text that is no number gives the default of 15, but a number out of range goes to the nearest
// limit: "-3" becomes 0 and "99999999" becomes IDLE_MINUTES_MOST. A plain "0" is kept and is not
// taken for a missing value.
TEST(ReadSettings, IdleMinutesFifteenByDefaultNeverNegativeNorBeyondTheTickCount) {
    struct Row {
        const char* value;
        std::int32_t minutes;
    } rows[] = {{nullptr, 15}, {"5", 5}, {"0", 0}, {"-3", 0}, {"", 15}, {"ten", 15}, {"99999999", IDLE_MINUTES_MOST}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(absent)");
        scripted::Desk desk;
        desk.WriteSettings(SettingsWith("IdleMinutes", row.value));
        Choices = {};
        InFolder(desk, ReadIdleMinutesSetting);
        EXPECT_EQ(Choices.idleMinutes, row.minutes);
    }
}

TEST(ReadSettings, TextsWithDefaultsAndCapacities) {
    std::string tooLong(200, 'f');
    std::string straddling = std::string(142, 'e') + "\xC3\xA9";   // the accent would end at byte 144
    // The last row shows that the section name matches in any case, and that an empty Editor stays
    // empty: only a missing key brings in notepad.exe.
    struct Row {
        const char* settings;
        std::string defaultLog, editor;
    } rows[] = {
        {"", "", "notepad.exe"},
        {"[Hourvex]\nDfltFilename=work.log\nEditor=vi -R\n", "work.log", "vi -R"},
        {"[hourvex]\nEditor=\n", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings);
        scripted::Desk desk;
        desk.WriteSettings(row.settings);
        Configured = {};
        InFolder(desk, [] {
            ReadDefaultLogSetting();
            ReadEditorSetting();
        });
        EXPECT_EQ(Configured.defaultLogName, row.defaultLog);
        EXPECT_EQ(Configured.editorName, row.editor);
    }
    // The two texts treat excess length differently. The straddling command is 143 characters in
    // 144 bytes and must come back whole; a limit in bytes could split its last character.
    scripted::Desk desk;
    desk.WriteSettings("[Hourvex]\nDfltFilename=" + tooLong + "\nEditor=" + straddling + "\n");
    InFolder(desk, [] {
        ReadDefaultLogSetting();
        ReadEditorSetting();
    });
    EXPECT_STREQ(Configured.defaultLogName, "") << "a name is refused, never cut into another";
    EXPECT_EQ(Configured.editorName, straddling) << "the command counts characters";
    // The longest name that fits, with one byte left for the terminator, is accepted and the
    // reader returns true. The command of 150 characters is cut to its first EDITOR_CHARS, on a
    // character boundary.
    desk.WriteSettings("[Hourvex]\nDfltFilename=" + std::string(LOG_NAME_SIZE - 1, 'f') + "\nEditor=" + Cyrillic(150) + "\n");
    InFolder(desk, [] {
        EXPECT_TRUE(ReadDefaultLogSetting());
        ReadEditorSetting();
    });
    EXPECT_EQ(Configured.defaultLogName, std::string(LOG_NAME_SIZE - 1, 'f'));
    EXPECT_EQ(Configured.editorName, Cyrillic(EDITOR_CHARS));
}

TEST(WriteSettings, SaveWritesEveryKeyInOrderAndReadsBack) {
    scripted::Desk desk;
    desk.WriteSettings("; kept\n");
    // In field order: format, autosave, initial state and prompt, then the two choices for time
    // away and the idle minutes. The writers called below store none of the last three.
    Choices = {IDC_HHHH, IDC_12MIN, IDC_ON, IDC_YES, SLEEP_ASK, SLEEP_ASK, 15};
    Configured = {};
    std::strcpy(Configured.editorName, "vi");
    // The section is new, so the order of these calls is the order of the keys in the file.
    InFolder(desk, [] {
        WriteInitialStateSetting();
        WriteAutosaveSetting();
        WriteFormatSetting();
        WritePromptSetting();
        WriteDefaultLogSetting();
        WriteEditorSetting();
    });
    // The line that was there stays first, with a blank line before the new section. The empty log
    // name is written too, as a key without a value.
    EXPECT_EQ(desk.ReadSettings(),
              "; kept\n\n[Hourvex]\nInitialState=on\nAutoSave=12min\nFormat=hh.hh\nLogComment=Yes\n"
              "DfltFilename=\nEditor=vi\n");

    // Cleared so that the values checked below can come only from the file.
    Choices = {};
    Configured = {};
    // Read in another order than written: a key is found by its name, not by its place.
    InFolder(desk, [] {
        ReadPromptSetting();
        ReadDefaultLogSetting();
        ReadEditorSetting();
        ReadInitialStateSetting();
        ReadAutosaveSetting();
        ReadFormatSetting();
    });
    EXPECT_EQ(Choices.formatChoice, IDC_HHHH);
    EXPECT_EQ(Choices.autosaveChoice, IDC_12MIN);
    EXPECT_EQ(Choices.initialChoice, IDC_ON);
    EXPECT_EQ(Choices.promptChoice, IDC_YES);
    EXPECT_STREQ(Configured.defaultLogName, "");
    EXPECT_STREQ(Configured.editorName, "vi");
}

TEST(WriteSettings, ChoicesOutsideTheirGroupAreNotWritten) {
    scripted::Desk desk;
    desk.WriteSettings("[Hourvex]\nFormat=hh.h\n");
    // Each of the first four fields holds a value of another group, such as IDC_NEVER for the
    // format, or 0. Its writer must leave the file alone, so the old Format line survives instead
    // of being emptied or replaced.
    Choices = {IDC_NEVER, 0, IDC_HHMM, IDC_ON, SLEEP_ASK, SLEEP_ASK, 15};
    InFolder(desk, [] {
        WriteInitialStateSetting();
        WriteAutosaveSetting();
        WriteFormatSetting();
        WritePromptSetting();
    });
    EXPECT_EQ(desk.ReadSettings(), "[Hourvex]\nFormat=hh.h\n");
}

}  // namespace

namespace {

// The text in UTF-16, as an editor of another system may save it: little-endian, with or
// without its byte-order mark.
std::string Utf16(const std::string& text, bool mark) {
    std::string bytes = mark ? "\xFF\xFE" : "";
    // Right for ASCII text only, where the high byte is zero: "H" becomes 48 00. The braces make a
    // string of two characters; parentheses would take c as a count.
    for (char c : text) bytes += std::string{c, '\0'};
    return bytes;
}

TEST(UnreadableSettings, AreToldOnceAtStartAndKeptUntilASave) {
    const std::string kept = "[Hourvex]\r\nInitialState=off\r\nEditor=vi\r\n";
    // The third file is plain text behind two zero bytes. Their length is given because a literal
    // without it would end at the first zero.
    const std::string files[] = {Utf16(kept, true), Utf16(kept, false), std::string("\0\0", 2) + kept};
    for (const std::string& bytes : files) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 4)));
        scripted::Desk desk;
        desk.WriteSettings(bytes);
        scripted::Script script;
        // The message comes before the main window's steps, so it is answered first.
        script.Answer(IDOK)
            .Advance(60)
            .Then([] {
                // The file says off and vi, so a running clock and notepad.exe prove that none of
                // its contents were used.
                EXPECT_EQ(Clock.running, 1) << "InitialState takes its default";
                EXPECT_STREQ(Configured.editorName, "notepad.exe");
            })
            .Choose(SC_CLOSE);
        EXPECT_EQ(RunHourvex(desk, "", script), 0);
        EXPECT_EQ(desk.BoxTexts(), std::vector<std::string>{"The settings file \"" + desk.PathOf("win.ini") +
                                                            "\" is not a text file Hourvex can read; the defaults are used."});
        EXPECT_EQ(desk.Boxes()[0].style, MB_ICONEXCLAMATION);
        EXPECT_EQ(desk.ReadSettings(), bytes) << "a run leaves it as it was";

        // The Options dialog's Save writes a text file of the options shown.
        scripted::Script save;
        // The first run left the file unreadable, so this one meets the message again before it
        // can reach the options.
        save.Answer(IDOK).Choose(IDM_OPTIONS).Click(IDC_OFF).Enter().Choose(SC_CLOSE);
        EXPECT_EQ(RunHourvex(desk, "", save), 0);
        EXPECT_EQ(desk.ReadSettings(), "[Hourvex]\nInitialState=off\nAutoSave=Never\nLogComment=No\n"
                                       "DfltFilename=\nEditor=notepad.exe\n");
        scripted::Script again;
        // No answer is scripted for a message: the saved file is readable, and its
        // InitialState=off now keeps the clock stopped.
        again.Then([] { EXPECT_EQ(Clock.running, 0); }).Choose(SC_CLOSE);
        EXPECT_EQ(RunHourvex(desk, "", again), 0);
        // The desk collects the boxes of all three runs: one from the first, one from the run that
        // saved, none from the last.
        EXPECT_EQ(desk.Boxes().size(), 2u) << "told no more";
    }
}

}  // namespace
