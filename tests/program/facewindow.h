// facewindow.h — a window that is the clock face and nothing else, painted by the core as
// the clock window paints it, for tests that read the face's pixels at a size they choose.
#pragma once

#include "platform/win.h"
#include "window/window.h"

namespace facewindow {

// The class name the window is registered under, for scripted::WindowOfClass.
constexpr const char* CLASS_NAME = "FaceWindow";

inline LRESULT FaceWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        SetFaceGeometry(lParam);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintClockFace(dc);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// The window's program: registers the class, shows the window and runs its messages until
// the quit message.
inline int RunFaceWindow() {
    WNDCLASS wc{};
    wc.lpfnWndProc = FaceWindowProcedure;
    wc.hbrBackground = CreateSolidBrush(CLOCK_BACKGROUND);
    wc.lpszClassName = CLASS_NAME;
    RegisterClass(&wc);
    HWND window =
        CreateWindow(CLASS_NAME, "face", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    return 0;
}

}  // namespace facewindow
