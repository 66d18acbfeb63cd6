// program.cpp — the program's instance, and the wait cursor shown over its windows.
#include "program/program.h"

ProgramInstance Instance;

void ResetInstance() { Instance = {}; }

void TakeInstance(HINSTANCE handle) { Instance.handle = handle; }

void ReadScreenSize() {
    Instance.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    Instance.screenHeight = GetSystemMetrics(SM_CYSCREEN);
}

void LoadWaitCursor() { Instance.waitCursor = LoadCursor(nullptr, IDC_WAIT); }

HCURSOR BeginWaitCursor() {
    HCURSOR kept = SetCursor(Instance.waitCursor);
    ShowCursor(TRUE);
    return kept;
}

void EndWaitCursor(HCURSOR kept) {
    ShowCursor(FALSE);
    SetCursor(kept);
}
