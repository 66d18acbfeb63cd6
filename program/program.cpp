// program.cpp — the program's instance, and the wait cursor shown over its windows.
#include "program/program.h"

ProgramInstance Instance;

HCURSOR BeginWaitCursor() {
    HCURSOR kept = SetCursor(Instance.waitCursor);
    ShowCursor(TRUE);
    return kept;
}

void EndWaitCursor(HCURSOR kept) {
    ShowCursor(FALSE);
    SetCursor(kept);
}
