/* xwatch — starts a program with the root window's map events already watched, so the first
 * window it shows is timed from the fork, the same way for every program measured.
 *
 * Usage: xwatch PROGRAM [ARGUMENT...]
 *
 * Writes one line per event to standard output, each with the time of CLOCK_REALTIME in
 * microseconds (the shell's `date +%s%6N` reads the same clock):
 *   start PID TIME            taken just before the fork; PID is the program's
 *   map WINDOW TIME OVERRIDE  a child of the root window was mapped (OVERRIDE 1: a popup)
 *   unmap WINDOW TIME
 *   exit STATUS TIME          the program ended (taken in the SIGCHLD handler)
 * With XWATCH_FILE set to a file that exists, also:
 *   modified TIME             the file was first written to
 *   closed TIME               the file, opened for writing, was closed
 * The program runs in a process group of its own (its PID), so it and its helpers can be
 * ended together by that id, and xwatch is the subreaper of everything it starts, so a helper
 * that detaches itself is still found among xwatch's descendants. xwatch ends when the program
 * does.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int exitPipe[2] = {-1, -1};
static volatile sig_atomic_t childEnded = 0;
static int64_t childEndTime = 0;
static int childStatus = 0;
static pid_t child = -1;
static int fileModified = 0;

static int64_t NowMicroseconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (int64_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

/* The moment of the exit is taken here, not when the loop gets round to it. */
static void OnChild(int number) {
    (void)number;
    int saved = errno;
    int status;
    if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
        childEndTime = NowMicroseconds();
        childStatus = status;
        childEnded = 1;
        (void)!write(exitPipe[1], "x", 1);
    }
    errno = saved;
}

/* The watched file's events: each line is stamped when read, a few microseconds late at most
 * while xwatch waits in poll. */
static void ReadFileEvents(int files) {
    char buffer[4096] __attribute__((aligned(__alignof__(struct inotify_event))));
    ssize_t length;
    while (files >= 0 && (length = read(files, buffer, sizeof buffer)) > 0) {
        int64_t when = NowMicroseconds();
        for (char* at = buffer; at < buffer + length;) {
            const struct inotify_event* event = (const struct inotify_event*)at;
            if ((event->mask & IN_MODIFY) && !fileModified) {
                fileModified = 1;
                printf("modified %lld\n", (long long)when);
            }
            if (event->mask & IN_CLOSE_WRITE) printf("closed %lld\n", (long long)when);
            at += sizeof *event + event->len;
        }
        fflush(stdout);
    }
}

static int IgnoreXErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: xwatch PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "xwatch: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXErrors);
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    /* The selection is in force at the server before the program exists. */
    XSync(display, False);
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);

    prctl(PR_SET_CHILD_SUBREAPER, 1);
    if (pipe2(exitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return 2;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnChild;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, NULL);

    /* Watched from before the fork, so a write at any moment of the run is seen; the
     * program does not inherit the variable. */
    int files = -1;
    const char* file = getenv("XWATCH_FILE");
    if (file != NULL && *file != '\0') {
        files = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (files >= 0 && inotify_add_watch(files, file, IN_MODIFY | IN_CLOSE_WRITE) < 0) {
            fprintf(stderr, "xwatch: cannot watch %s: %s\n", file, strerror(errno));
            return 2;
        }
    }
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGCHLD);
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    int64_t started = NowMicroseconds();
    child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        setpgid(0, 0);
        struct sigaction plain;
        memset(&plain, 0, sizeof plain);
        plain.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &plain, NULL);
        sigprocmask(SIG_SETMASK, &previous, NULL);
        unsetenv("XWATCH_FILE");
        execvp(argv[1], argv + 1);
        fprintf(stderr, "xwatch: cannot run %s: %s\n", argv[1], strerror(errno));
        _exit(127);
    }
    setpgid(child, child);
    printf("start %d %lld\n", (int)child, (long long)started);
    fflush(stdout);
    sigprocmask(SIG_SETMASK, &previous, NULL);

    struct pollfd watched[3] = {{ConnectionNumber(display), POLLIN, 0}, {exitPipe[0], POLLIN, 0}, {files, POLLIN, 0}};
    while (!childEnded) {
        ReadFileEvents(files);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            int64_t when = NowMicroseconds();
            if (event.type == MapNotify && event.xmap.event == root) {
                printf("map 0x%lx %lld %d\n", (unsigned long)event.xmap.window, (long long)when,
                       event.xmap.override_redirect ? 1 : 0);
            } else if (event.type == UnmapNotify && event.xunmap.event == root) {
                printf("unmap 0x%lx %lld\n", (unsigned long)event.xunmap.window, (long long)when);
            } else {
                continue;
            }
            fflush(stdout);
        }
        if (childEnded) break;
        if (poll(watched, 3, -1) < 0 && errno != EINTR) break;
        if (watched[0].revents & (POLLERR | POLLHUP)) break;
    }
    /* A close just before the exit may still wait to be read. */
    ReadFileEvents(files);
    if (childEnded) {
        int status = WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : 128 + WTERMSIG(childStatus);
        printf("exit %d %lld\n", status, (long long)childEndTime);
    }
    fflush(stdout);
    XCloseDisplay(display);
    return 0;
}
