/* xfloor — the physical floor: what showing a 64 x 64 square costs a program that talks to the
 * X server through Xlib alone, with no toolkit, no font and no second thread. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>

enum { FACE = 64 };

int main(void) {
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
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) XFillRectangle(display, window, gc, 0, 0, FACE, FACE);
    }
}
