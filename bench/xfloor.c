/* xfloor — the physical floor: what showing a 64 x 64 square costs a program that talks to the
 * X server through Xlib alone, with no toolkit, no font and no second thread. With --tick it
 * changes a digit's rectangle once a minute, put as an image: the floor of a clock's tick. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { FACE = 64, DIGIT_WIDTH = 10, DIGIT_HEIGHT = 16, TICK_MS = 60000 };

static long long now_ms(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

int main(int argc, char** argv) {
    const int ticking = argc > 1 && strcmp(argv[1], "--tick") == 0;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "xfloor: cannot open display\n");
        return 1;
    }
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, FACE, FACE, 0,
                                        BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, "xfloor");
    /* Fixed in size, as the other programs' windows are. */
    XSizeHints hints = {.flags = PMinSize | PMaxSize, .min_width = FACE, .min_height = FACE,
                        .max_width = FACE, .max_height = FACE};
    XSetWMNormalHints(display, window, &hints);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, NULL);
    XSetForeground(display, gc, BlackPixel(display, screen));
    /* The digit's pixels, 32 bits each as a 24-bit TrueColor screen takes them. */
    static unsigned int digit[DIGIT_WIDTH * DIGIT_HEIGHT];
    XImage* image = XCreateImage(display, DefaultVisual(display, screen), (unsigned)DefaultDepth(display, screen), ZPixmap,
                                 0, (char*)digit, DIGIT_WIDTH, DIGIT_HEIGHT, 32, DIGIT_WIDTH * 4);
    long long due = now_ms() + TICK_MS;
    unsigned int shade = 0;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == Expose && event.xexpose.count == 0) XFillRectangle(display, window, gc, 0, 0, FACE, FACE);
        }
        long long wait = ticking ? due - now_ms() : -1;
        if (ticking && wait <= 0) {
            shade = (shade + 0x204060u) & 0xFFFFFFu;
            for (int i = 0; i < DIGIT_WIDTH * DIGIT_HEIGHT; ++i) digit[i] = shade;
            XPutImage(display, window, gc, image, 0, 0, 8, 8, DIGIT_WIDTH, DIGIT_HEIGHT);
            XFlush(display);
            due += TICK_MS;
            continue;
        }
        struct pollfd connection = {.fd = ConnectionNumber(display), .events = POLLIN};
        poll(&connection, 1, (int)wait);
    }
}
