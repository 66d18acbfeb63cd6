// settings.h — the [Hourvex] keys of the settings file: read at start-up, written on Save.
#pragma once

#include <cstdint>

inline constexpr const char* PROFILE_SECTION = "Hourvex";

// ---- settings.cpp ---------------------------------------------------------------------------

// Both texts equal once the letters A to Z are folded; nothing else folded or trimmed.
bool WordsEqual(const char* a, const char* b);

// The reads, one per key, in the order start-up makes them.
void ReadPromptSetting();         // LogComment  -> Choices.promptChoice
// DfltFilename -> Names.defaultLogName; false, leaving it empty, for a name longer than a
// file name's 143 bytes.
bool ReadDefaultLogSetting();
void ReadEditorSetting();         // Editor      -> Names.editorName
void ReadInitialStateSetting();   // InitialState -> Choices.initialChoice
void ReadAutosaveSetting();       // AutoSave    -> Choices.autosaveChoice
void ReadFormatSetting();         // Format      -> Choices.formatChoice
void ReadSleepTimeSetting();      // SleepTime   -> Choices.sleepChoice (Ask, Count, Drop)

// The writes of a Save; each writes the key from the live value. False when the settings
// file could not be written.
bool WriteInitialStateSetting();
bool WriteAutosaveSetting();
bool WriteFormatSetting();
bool WritePromptSetting();
bool WriteDefaultLogSetting();
bool WriteEditorSetting();
