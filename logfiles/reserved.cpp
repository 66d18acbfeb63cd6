// reserved.cpp — the reserved entry: room taken at start in the user's state folder, where the
// session goes when it ends with the desktop session and neither the log nor the incremental
// log file can be written.
#include "logfiles/logfiles.h"

#include <cstring>

namespace {

// Far more than the longest line of three texts; one block of the usual file systems.
constexpr int RESERVED_ENTRY_BYTES = 4096;

}  // namespace

void MakeReservedName() {
    if (GetReservedFileName(Names.logName, Names.reservedName, sizeof Names.reservedName) == 0)
        Names.reservedName[0] = '\0';
}

bool ReservedEntryHeld() {
    if (Names.reservedName[0] == '\0') return false;
    OFSTRUCT info;
    HFILE file = OpenFile(Names.reservedName, &info, OF_READ);
    if (file == HFILE_ERROR) return false;
    // An entry starts at the first byte; the room alone is zeros.
    char first = '\0';
    const int count = _lread(file, &first, 1);
    _lclose(file);
    return count == 1 && first != '\0';
}

void ReserveEntryRoom() {
    if (Names.reservedName[0] == '\0' || ReservedEntryHeld()) return;
    // Without the room the end of a session has one place fewer to go; nothing else changes,
    // so nobody is troubled with it now.
    if (ReserveFile(Names.reservedName, RESERVED_ENTRY_BYTES) != 0) Names.reservedName[0] = '\0';
}

int WriteReservedEntry(const char* date, const char* time, const char* elapsed) {
    if (Names.reservedName[0] == '\0') return -1;
    // The whole room is written, so nothing of an earlier entry can follow this one's line.
    char room[RESERVED_ENTRY_BYTES] = {};
    FormatIncrementalLine(room, sizeof room, date, time, elapsed);
    return WriteReservedFile(Names.reservedName, room, sizeof room);
}

void ReleaseReservedEntry() {
    if (Names.reservedName[0] == '\0') return;
    if (!ReservedEntryHeld()) crt::remove(Names.reservedName);
    Names.reservedName[0] = '\0';
}
