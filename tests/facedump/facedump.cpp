// facedump.cpp — the clock face as the core paints it in a window resized to a size, printed
// for the end-to-end tests to hold what the desktop offers against, pixel for pixel:
//   hourvex_face_dump SIZE ELAPSED_SECONDS running|stopped
// prints "SIZE SIZE", then SIZE rows of SIZE pixels, each as eight hex digits AARRGGBB (the
// face is opaque: AA is FF), separated by blanks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/presentation.h"
#include "tests/program/facewindow.h"
#include "tests/scripted/scripted.h"
#include "timing/timing.h"
#include "window/window.h"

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
    script.Resize(size, size, scripted::WindowOfClass(facewindow::CLASS_NAME)).Then([&] {
        HWND window = scripted::WindowOfClass(facewindow::CLASS_NAME)();
        face = *platform::GetFramebuffer(window);
        DestroyWindow(window);
        PostQuitMessage(0);
    });
    desk.Run(facewindow::RunFaceWindow, script);
    if (desk.RunFailed() || face.width != size) return 1;
    std::printf("%d %d\n", face.width, face.height);
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x)
            std::printf("FF%06X%c", face.At(x, y) & 0xFFFFFFu, x + 1 < face.width ? ' ' : '\n');
    return 0;
}
