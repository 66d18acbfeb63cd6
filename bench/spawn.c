/* spawn — one run of a command line program, timed from the outside as precisely as a shell
 * cannot: from just before the process is made to just after its exit is collected, on the
 * monotonic clock, and its peak RSS from the kernel's account of the child (wait4). Its output
 * goes to /dev/null, its standard error where spawn's goes, its input is /dev/null.
 *
 *   spawn COMMAND [ARGUMENT...]   prints "MILLISECONDS PEAK-RSS-KIB EXIT-STATUS"
 *
 * The peak RSS the kernel reports is at least that of the process before it ran the command
 * (spawn's own, shared until the exec): a little over 1 MiB, which a run of `true` shows. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: spawn COMMAND [ARGUMENT...]\n");
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const double before = now_ms();
    const int failed = posix_spawnp(&pid, argv[1], &actions, NULL, argv + 1, environ);
    if (failed != 0) {
        fprintf(stderr, "spawn: %s: %s\n", argv[1], strerror(failed));
        return 127;
    }
    int status = 0;
    struct rusage usage;
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            perror("spawn: wait4");
            return 127;
        }
    }
    const double after = now_ms();
    printf("%.3f %ld %d\n", after - before, usage.ru_maxrss,
           WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return 0;
}
