// facedump.cpp — the clock face as the core paints it in a window resized to a size, printed
// for the end-to-end tests to hold what the desktop offers against, pixel for pixel:
//   hourvex_face_dump SIZE ELAPSED_SECONDS running|stopped
// prints "SIZE SIZE", then SIZE rows of SIZE pixels, each as eight hex digits AARRGGBB (the
// face is opaque: AA is FF), separated by blanks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/presentation.h"
#include "tests/scripted/scripted.h"
#include "timing/timing.h"
#include "window/window.h"

namespace {

LRESULT FaceProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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

int RunFace() {
    WNDCLASS wc{};
    wc.lpfnWndProc = FaceProcedure;
    wc.hbrBackground = CreateSolidBrush(CLOCK_BACKGROUND);
    wc.lpszClassName = "FaceDump";
    RegisterClass(&wc);
    HWND window = CreateWindow("FaceDump", "face", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                               nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[3], "running") != 0 && std::strcmp(argv[3], "stopped") != 0)) {
        std::fprintf(stderr, "usage: hourvex_face_dump SIZE ELAPSED_SECONDS running|stopped\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 1 || size > 1024) return 2;
    scripted::Desk desk;
    ResetProgramState();
    Clock.elapsed = std::atoi(argv[2]);
    Clock.running = std::strcmp(argv[3], "running") == 0;
    Choices.formatChoice = IDC_HHMM;
    platform::Framebuffer face;
    scripted::Script script;
    script.Resize(size, size, scripted::WindowOfClass("FaceDump")).Then([&] {
        HWND window = scripted::WindowOfClass("FaceDump")();
        face = *platform::GetFramebuffer(window);
        DestroyWindow(window);
        PostQuitMessage(0);
    });
    desk.Run(RunFace, script);
    if (desk.RunFailed() || face.width != size) return 1;
    std::printf("%d %d\n", face.width, face.height);
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x)
            std::printf("FF%06X%c", face.At(x, y) & 0xFFFFFFu, x + 1 < face.width ? ' ' : '\n');
    return 0;
}
