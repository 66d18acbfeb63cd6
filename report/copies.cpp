// copies.cpp — the lines that stand in more than one of the logs read together: a log copied
// beside the one it was copied from counts once.
#include "report/report.h"

#include "platform/hash.h"

#include <algorithm>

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
        copies->lines[LineCopies::Key{std::hash<std::string_view>{}(line), platform::Fnv1a(line)}];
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
