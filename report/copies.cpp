// copies.cpp — the lines that stand in more than one of the logs read together: a log copied
// beside the one it was copied from counts once.
#include "report/report.h"

#include <algorithm>

namespace {

// FNV-1a, as a second hash beside the standard library's: the two together leave no
// collision to fear among the lines of any log a person keeps.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

}  // namespace

std::size_t LineCopies::KeyHash::operator()(const Key& key) const { return static_cast<std::size_t>(key.first); }

void StartLineCopies(LineCopies* copies) {
    copies->lines.clear();
    copies->log = 0;
    copies->skipped = 0;
}

void StartLogOfCopies(LineCopies* copies) {
    ++copies->log;
    copies->skipped = 0;
}

bool CountLineOnce(LineCopies* copies, std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    LineCopies::Sightings& seen =
        copies->lines[LineCopies::Key{std::hash<std::string_view>{}(line), Fnv1a(line)}];
    // The counts of the log before this one become part of the most any log held.
    if (seen.log != copies->log) {
        seen.mostBefore = std::max(seen.mostBefore, seen.inLog);
        seen.inLog = 0;
        seen.log = copies->log;
    }
    if (++seen.inLog <= seen.mostBefore) {
        ++copies->skipped;
        return false;
    }
    return true;
}
