// ids.h — the choice identifiers: one set of small numbers names every system menu command,
// every dialog control and every option value, so a stored option is the identifier of the
// radio button that selects it, and the same number indexes the tables below.
#pragma once

#include <cstdint>

#include "platform/win.h"

// System menu commands (WM_SYSCOMMAND word parameters); SC_CLOSE is the platform's own.
inline constexpr UINT IDM_ABOUT = 200;
inline constexpr UINT IDM_HELP = 201;
inline constexpr UINT IDM_OPTIONS = 202;
inline constexpr UINT IDM_START = 203;
inline constexpr UINT IDM_STOP = 218;
inline constexpr UINT IDM_LOGCLOSE = 219;
inline constexpr UINT IDM_LOGRESTART = 220;
inline constexpr UINT IDM_RESTART = 224;
inline constexpr UINT IDM_EDITLOG = 225;

// Option values, each group a contiguous range.
inline constexpr std::int16_t IDC_HHMM = 204;
inline constexpr std::int16_t IDC_HHH = 205;
inline constexpr std::int16_t IDC_HHHH = 206;
inline constexpr std::int16_t IDC_NEVER = 207;
inline constexpr std::int16_t IDC_3MIN = 208;
inline constexpr std::int16_t IDC_6MIN = 209;
inline constexpr std::int16_t IDC_12MIN = 210;
inline constexpr std::int16_t IDC_30MIN = 211;
inline constexpr std::int16_t IDC_1HR = 212;
inline constexpr std::int16_t IDC_ON = 213;
inline constexpr std::int16_t IDC_OFF = 214;
inline constexpr std::int16_t IDC_NO = 215;
inline constexpr std::int16_t IDC_YES = 216;

// Dialog controls that are not option values.
inline constexpr int IDC_DFLTFILE = 217;
inline constexpr int IDC_DATE = 221;
inline constexpr int IDC_TIME = 222;
inline constexpr int IDC_COMMENT = 223;
inline constexpr int IDC_EDITOR = 226;
inline constexpr int IDC_INTERVAL = 227;

// The group ranges.
inline constexpr std::int16_t FIRST_FORMAT = IDC_HHMM, LAST_FORMAT = IDC_HHHH;
inline constexpr std::int16_t FIRST_AUTOSAVE = IDC_NEVER, LAST_AUTOSAVE = IDC_1HR;
inline constexpr std::int16_t FIRST_INITIAL = IDC_ON, LAST_INITIAL = IDC_OFF;
inline constexpr std::int16_t FIRST_PROMPT = IDC_NO, LAST_PROMPT = IDC_YES;

// Code subtracts a group's first identifier to index the tables, so the groups must stay
// contiguous and in this order.
static_assert(LAST_FORMAT - FIRST_FORMAT == 2 && FIRST_AUTOSAVE == LAST_FORMAT + 1);
static_assert(LAST_AUTOSAVE - FIRST_AUTOSAVE == 5 && FIRST_INITIAL == LAST_AUTOSAVE + 1);
static_assert(LAST_INITIAL - FIRST_INITIAL == 1 && FIRST_PROMPT == LAST_INITIAL + 1);
static_assert(LAST_PROMPT - FIRST_PROMPT == 1);

// Seconds of one displayed unit (formats) or of the autosave interval, indexed by identifier
// 204 to 212. "Never" has 0, which is never used as an interval.
inline constexpr std::int32_t IntervalSecondsTable[LAST_AUTOSAVE - FIRST_FORMAT + 1] = {
    60, 360, 36,                      // hh:mm, hh.h, hh.hh
    0, 180, 360, 720, 1800, 3600,     // Never, 3, 6, 12, 30 minutes, 1 hour
};
// The interval of a format or autosave choice; 0 for an identifier outside 204 to 212.
inline constexpr std::int32_t IntervalSeconds(int id) {
    return id >= FIRST_FORMAT && id <= LAST_AUTOSAVE ? IntervalSecondsTable[id - FIRST_FORMAT] : 0;
}

// The words written to the settings file, in table order: formats, prompt, autosave,
// initial state. Each group's run starts where the one before it ends.
inline constexpr int FORMAT_WORDS = 0;
inline constexpr int PROMPT_WORDS = FORMAT_WORDS + (LAST_FORMAT - FIRST_FORMAT + 1);
inline constexpr int AUTOSAVE_WORDS = PROMPT_WORDS + (LAST_PROMPT - FIRST_PROMPT + 1);
inline constexpr int INITIAL_WORDS = AUTOSAVE_WORDS + (LAST_AUTOSAVE - FIRST_AUTOSAVE + 1);
inline constexpr int WORD_COUNT = INITIAL_WORDS + (LAST_INITIAL - FIRST_INITIAL + 1);
inline constexpr const char* ProfileWords[WORD_COUNT] = {
    "hh:mm", "hh.h", "hh.hh",
    "No", "Yes",
    "Never", "3min", "6min", "12min", "30min", "1hr",
    "on", "off",
};
// A word left out leaves the last entry empty, which this catches; one too many does not compile.
static_assert(ProfileWords[WORD_COUNT - 1] != nullptr);

// The word of a choice, found from its group; NULL for an identifier of no group.
inline constexpr const char* ChoiceWord(int id) {
    if (id >= FIRST_FORMAT && id <= LAST_FORMAT) return ProfileWords[FORMAT_WORDS + id - FIRST_FORMAT];
    if (id >= FIRST_PROMPT && id <= LAST_PROMPT) return ProfileWords[PROMPT_WORDS + id - FIRST_PROMPT];
    if (id >= FIRST_AUTOSAVE && id <= LAST_AUTOSAVE) return ProfileWords[AUTOSAVE_WORDS + id - FIRST_AUTOSAVE];
    if (id >= FIRST_INITIAL && id <= LAST_INITIAL) return ProfileWords[INITIAL_WORDS + id - FIRST_INITIAL];
    return nullptr;
}
