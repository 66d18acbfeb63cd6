// settings.h — the [Hourvex] keys of the settings file: read at start-up, written on Save, and
// the values read from them, which the whole program follows.
#pragma once

#include <cstdint>

#include "platform/utf8.h"
#include "platform/win.h"

inline constexpr const char* PROFILE_SECTION = "Hourvex";

// ---- settings.cpp: the values ---------------------------------------------------------------

// The current option values (identifiers of their groups; 0 before read).
struct OptionChoices {
    std::int16_t formatChoice;
    std::int16_t autosaveChoice;
    std::int16_t initialChoice;
    std::int16_t promptChoice;
    // What time the running clock did not see becomes (SleepTime). No option of the dialog,
    // so no identifier: one of the SLEEP_ values below, 0 (asking) until read.
    std::int16_t sleepChoice;
    // What time away from the desk becomes (IdleTime): one of the SLEEP_ values, as for sleep.
    std::int16_t idleChoice;
    // Minutes without input that make time away (IdleMinutes); 0: only a locked screen does.
    std::int32_t idleMinutes;
};
extern OptionChoices Choices;

inline constexpr std::int16_t SLEEP_ASK = 0;     // count it until the user answers the question
inline constexpr std::int16_t SLEEP_COUNT = 1;   // count it, as the calendar says
inline constexpr std::int16_t SLEEP_DROP = 2;    // take it out at once
// The most IdleMinutes means: the input's idle time is told in 32-bit milliseconds.
inline constexpr std::int32_t IDLE_MINUTES_MOST = 71582;

// The editor command is a text a person types, counted in characters with four bytes a
// character in its buffer; the default log file's name is a file name, counted in bytes.
inline constexpr int EDITOR_CHARS = 143;
inline constexpr int EDITOR_SIZE = platform::BytesForCharacters(EDITOR_CHARS);

// The names read from the settings (empty before read).
struct SettingNames {
    char defaultLogName[LOG_NAME_SIZE];
    char editorName[EDITOR_SIZE];
};
extern SettingNames Configured;
// Choices and Configured as at process start: the tests run the program many times in one
// process.
void ResetSettingsRecords();

// Takes over a choice of the Options dialog's groups (format, autosave, initial state,
// prompt): its identifier says which. An identifier of no group changes nothing.
void TakeChoice(std::int16_t choice);
// The default log file's name from elsewhere (the command line, the Options dialog), in
// memory only until a Save writes it; cut at a whole character to its capacity.
void SetDefaultLogName(const char* name);
// The editor command, cut at a whole character to EDITOR_CHARS.
void SetEditorName(const char* command);

// ---- settings.cpp: the keys -----------------------------------------------------------------

// Both texts equal once the letters A to Z are folded; nothing else folded or trimmed.
bool WordsEqual(const char* a, const char* b);

// The reads, one per key, in the order start-up makes them.
void ReadPromptSetting();         // LogComment  -> Choices.promptChoice
// DfltFilename -> Configured.defaultLogName; false, leaving it empty, for a name longer than a
// file name's 143 bytes.
bool ReadDefaultLogSetting();
void ReadEditorSetting();         // Editor      -> Configured.editorName
void ReadInitialStateSetting();   // InitialState -> Choices.initialChoice
void ReadAutosaveSetting();       // AutoSave    -> Choices.autosaveChoice
void ReadFormatSetting();         // Format      -> Choices.formatChoice
void ReadSleepTimeSetting();      // SleepTime   -> Choices.sleepChoice (Ask, Count, Drop)
void ReadIdleTimeSetting();       // IdleTime    -> Choices.idleChoice (Ask, Count, Drop)
// IdleMinutes -> Choices.idleMinutes: 15 when absent, 0 for a negative count, at most
// IDLE_MINUTES_MOST.
void ReadIdleMinutesSetting();

// Tells, once at start, of a settings file that is there but is no text the profile reads
// (UTF-16, NUL bytes): its keys are not seen, and every setting takes its default.
void TellUnreadableSettings(HWND window);

// The writes of a Save; each writes the key from the live value. False when the settings
// file could not be written.
bool WriteInitialStateSetting();
bool WriteAutosaveSetting();
bool WriteFormatSetting();
bool WritePromptSetting();
bool WriteDefaultLogSetting();
bool WriteEditorSetting();
