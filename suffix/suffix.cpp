// suffix.cpp — the suffix rule.
#include "suffix/suffix.h"

#include <cstring>

#include "platform/utf8.h"
#include "platform/win.h"

namespace {

// The suffix of the incremental log file's temporary, which is written beside it.
constexpr const char* TEMPORARY_SUFFIX = "ILF~";
// Only the last five characters are looked at: room for a '.' and a suffix of up to four.
constexpr int SUFFIX_WINDOW = 5;

}  // namespace

// Counts characters, not bytes, so a suffix in another script is found like a Latin one; a '.'
// is never part of a multi-byte character, so every '.' met is a real one.
int SuffixDot(const char* name) {
    int position = static_cast<int>(std::strlen(name));
    for (int examined = 0; examined < SUFFIX_WINDOW && position > 0; ++examined) {
        --position;
        while (position > 0 && platform::IsContinuationByte(name[position])) --position;
        if (name[position] == '.') return position;
    }
    return -1;
}

int LogNameAcceptable(const char* name) {
    int dot = SuffixDot(name);
    if (dot < 0) return 1;
    const char* suffix = name + dot + 1;
    return strcmpi(suffix, INCREMENTAL_SUFFIX) != 0 && strcmpi(suffix, TEMPORARY_SUFFIX) != 0;
}
