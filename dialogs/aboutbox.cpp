// aboutbox.cpp — the About box: the product, its version, its copyright and where the project
// lives.
#include "dialogs/dialogs.h"

#include "program/program.h"

BOOL ABOUT(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;   // the focus goes to the only tab stop, OK
    case WM_COMMAND:
        switch (wParam) {
        case IDOK:
        case IDCANCEL:   // Escape closes the box as OK does, though it has no Cancel button
            EndDialog(dialog, 1);
            return TRUE;
        default:
            return TRUE;
        }
    default:
        return FALSE;
    }
}

void ShowAboutBox(HWND window) {
    FARPROC procedure = MakeProcInstance(ABOUT, Instance.handle);
    DialogBox(Instance.handle, "About", window, procedure);
    FreeProcInstance(procedure);
}
