// suffix.h — the log name's suffix rule: where a name's suffix starts, and the refusal of a log
// name that would be taken for an incremental log file. The log set-up and the Options dialog
// both judge a name by it.
#pragma once

// The incremental log file's suffix, which the rule finds.
inline constexpr const char* INCREMENTAL_SUFFIX = "ILF";

// ---- suffix.cpp -----------------------------------------------------------------------------

// The position of the '.' that starts the name's suffix: the last '.' among the name's last
// five characters; -1 when there is none.
int SuffixDot(const char* name);
// 0 when the name's suffix is ILF, or ILF~ (the incremental log file's temporary, which the
// first autosave would overwrite), in any letter case; 1 otherwise.
int LogNameAcceptable(const char* name);
// The message for a refused name, filled with the name and the program's name.
inline constexpr char SUFFIX_REFUSAL_FORMAT[] =
    "The log file name \"%s\" has the same suffix as %s's Incremental Log Files. "
    "Please choose another name.";
