// settings.cpp — the [Hourvex] keys: each read and judged against its words at start-up, and
// all written in their order on Save.
#include "settings/settings.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/utf8.h"
#include "platform/win.h"
#include "resources/ids.h"

OptionChoices Choices;
SettingNames Configured;

void ResetSettingsRecords() {
    Choices = {};
    Configured = {};
}

namespace {

// A word key is judged from a text of this size; a longer value is cut and then equals no
// word.
constexpr int WORK_TEXT_SIZE = 80;

// The choice of a word key: the group's first identifier plus the position of the first
// equal word of its run; the group's first choice (also its default) when none is equal.
std::int16_t JudgeWord(const char* key, const char* defaultWord, const char* const* words, int wordCount,
                       std::int16_t firstChoice) {
    char work[WORK_TEXT_SIZE];
    GetProfileString(PROFILE_SECTION, key, defaultWord, work, sizeof work);
    for (int position = 0; position < wordCount; ++position)
        if (WordsEqual(work, words[position]))
            return static_cast<std::int16_t>(firstChoice + position);
    return firstChoice;
}

// LogComment and InitialState are judged against one literal each, not against the word
// table: every text but that literal means the other choice.
bool KeyEquals(const char* key, const char* literal) {
    char work[WORK_TEXT_SIZE];
    GetProfileString(PROFILE_SECTION, key, literal, work, sizeof work);
    return WordsEqual(work, literal);
}

// The word of a choice within its own group, or nothing for a value that belongs elsewhere
// (0 before the settings were read), which is then not written at all.
bool WriteChoice(const char* key, std::int16_t choice, std::int16_t first, std::int16_t last) {
    if (choice < first || choice > last) return true;
    return WriteProfileString(PROFILE_SECTION, key, ChoiceWord(choice)) != FALSE;
}

// The words of SleepTime and IdleTime, in the order of SLEEP_ASK, SLEEP_COUNT, SLEEP_DROP.
// Never written: the Options dialog does not offer them, so a Save keeps what the user wrote
// by hand.
constexpr const char* SleepWords[] = {"Ask", "Count", "Drop"};

}  // namespace

void TellUnreadableSettings(HWND window) {
    if (ProfileFileReadable()) return;
    char path[LOG_NAME_SIZE * 4];
    GetProfileFileName(path, sizeof path);
    char message[sizeof path + 96];
    wsnprintf(message, sizeof message,
              "The settings file \"%s\" is not a text file Hourvex can read; the defaults are used.", path);
    MessageBox(window, message, nullptr, MB_ICONEXCLAMATION);
}

bool WordsEqual(const char* a, const char* b) { return strcmpi(a, b) == 0; }

void TakeChoice(std::int16_t choice) {
    if (choice >= FIRST_FORMAT && choice <= LAST_FORMAT)
        Choices.formatChoice = choice;
    else if (choice >= FIRST_AUTOSAVE && choice <= LAST_AUTOSAVE)
        Choices.autosaveChoice = choice;
    else if (choice >= FIRST_INITIAL && choice <= LAST_INITIAL)
        Choices.initialChoice = choice;
    else if (choice >= FIRST_PROMPT && choice <= LAST_PROMPT)
        Choices.promptChoice = choice;
}

void SetDefaultLogName(const char* name) {
    platform::CopyUtf8(Configured.defaultLogName, sizeof Configured.defaultLogName, name);
}

void SetEditorName(const char* command) {
    platform::CopyUtf8(Configured.editorName, sizeof Configured.editorName, command);
    platform::CutToCharacters(Configured.editorName, EDITOR_CHARS);
}

void ReadPromptSetting() { Choices.promptChoice = KeyEquals("LogComment", "No") ? IDC_NO : IDC_YES; }

bool ReadDefaultLogSetting() {
    // Read with room to spare, so a name too long for its buffer is seen as too long rather
    // than cut into the name of another file.
    char name[LOG_NAME_SIZE + 4];
    GetProfileString(PROFILE_SECTION, "DfltFilename", "", name, sizeof name);
    Configured.defaultLogName[0] = '\0';
    if (std::strlen(name) > LOG_NAME_SIZE - 1) return false;
    std::strcpy(Configured.defaultLogName, name);
    return true;
}

void ReadEditorSetting() {
    GetProfileString(PROFILE_SECTION, "Editor", "notepad.exe", Configured.editorName, sizeof Configured.editorName);
    platform::CutToCharacters(Configured.editorName, EDITOR_CHARS);
}

void ReadInitialStateSetting() {
    Choices.initialChoice = KeyEquals("InitialState", "On") ? IDC_ON : IDC_OFF;
}

void ReadAutosaveSetting() {
    Choices.autosaveChoice = JudgeWord("AutoSave", "Never", ProfileWords + AUTOSAVE_WORDS,
                                       LAST_AUTOSAVE - FIRST_AUTOSAVE + 1, FIRST_AUTOSAVE);
}

void ReadFormatSetting() {
    Choices.formatChoice =
        JudgeWord("Format", "hh:mm", ProfileWords + FORMAT_WORDS, LAST_FORMAT - FIRST_FORMAT + 1, FIRST_FORMAT);
}

void ReadSleepTimeSetting() {
    Choices.sleepChoice = JudgeWord("SleepTime", "Ask", SleepWords, static_cast<int>(std::size(SleepWords)), SLEEP_ASK);
}

void ReadIdleTimeSetting() {
    Choices.idleChoice = JudgeWord("IdleTime", "Ask", SleepWords, static_cast<int>(std::size(SleepWords)), SLEEP_ASK);
}

void ReadIdleMinutesSetting() {
    const int minutes = GetProfileInt(PROFILE_SECTION, "IdleMinutes", 15);
    Choices.idleMinutes = std::clamp(minutes, 0, IDLE_MINUTES_MOST);
}

bool WriteInitialStateSetting() { return WriteChoice("InitialState", Choices.initialChoice, FIRST_INITIAL, LAST_INITIAL); }
bool WriteAutosaveSetting() { return WriteChoice("AutoSave", Choices.autosaveChoice, FIRST_AUTOSAVE, LAST_AUTOSAVE); }
// Whether the format is written at all (only when it changed) is the caller's decision.
bool WriteFormatSetting() { return WriteChoice("Format", Choices.formatChoice, FIRST_FORMAT, LAST_FORMAT); }
bool WritePromptSetting() { return WriteChoice("LogComment", Choices.promptChoice, FIRST_PROMPT, LAST_PROMPT); }
bool WriteDefaultLogSetting() { return WriteProfileString(PROFILE_SECTION, "DfltFilename", Configured.defaultLogName) != FALSE; }
bool WriteEditorSetting() { return WriteProfileString(PROFILE_SECTION, "Editor", Configured.editorName) != FALSE; }
