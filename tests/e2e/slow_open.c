// Preloaded into the game (LD_PRELOAD) to make parts of its start-up slow enough to stop in the
// middle: every open of a file under wav/ or xm/ (or, with SLOW_OPEN_PATHS set, of a file whose
// path holds one of its colon-separated parts instead) writes the file's path as a line to the
// file named by SLOW_OPEN_LOG, if set, and then waits SLOW_OPEN_SECONDS (default 0.1), or until
// a signal is pending. The game holds its stop signals back during start-up: a signal the test
// sends ends the wait, so the game goes on at once and what it then takes to end is its own.
// Allegro opens samples, and its own list of modules, with open(); DUMB opens modules with
// fopen().
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static int is_asset(const char *path) {
    return strncmp(path, "wav/", 4) == 0 || strncmp(path, "xm/", 3) == 0 ||
           strstr(path, "/wav/") || strstr(path, "/xm/");
}

// Whether path holds one of the colon-separated parts of list.
static int holds_any(const char *path, const char *list) {
    while (*list) {
        size_t n = strcspn(list, ":");
        char part[256];
        if (n > 0 && n < sizeof part) {
            memcpy(part, list, n);
            part[n] = 0;
            if (strstr(path, part))
                return 1;
        }
        list += n;
        if (*list == ':')
            ++list;
    }
    return 0;
}

static void note(const char *path) {
    const char *log = getenv("SLOW_OPEN_LOG");
    if (!log)
        return;
    static int (*real_open)(const char *, int, ...);
    if (!real_open)
        real_open = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
    int fd = real_open(log, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0)
        return;
    char line[4096];
    int n = snprintf(line, sizeof line, "%s\n", path);
    if (n > 0 && n < (int)sizeof line && write(fd, line, (size_t)n) < 0)
        n = -1;
    close(fd);
}

// Noted first, then waited for: a test that reads the log knows the game is inside the wait.
static void slow_down(const char *path) {
    const char *paths = getenv("SLOW_OPEN_PATHS");
    if (!path || !(paths ? holds_any(path, paths) : is_asset(path)))
        return;
    note(path);
    const char *seconds = getenv("SLOW_OPEN_SECONDS");
    const double s = seconds ? atof(seconds) : 0.1;
    const struct timespec step = {0, 10 * 1000 * 1000};
    for (double waited = 0; waited < s; waited += 0.01) {
        sigset_t pending;
        if (sigpending(&pending) == 0 && !sigisemptyset(&pending))
            return;
        nanosleep(&step, NULL);
    }
}

int open(const char *path, int flags, ...) {
    static int (*real)(const char *, int, ...);
    if (!real)
        real = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, "open");
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    va_end(args);
    slow_down(path);
    return real(path, flags, mode);
}

FILE *fopen(const char *path, const char *how) {
    static FILE *(*real)(const char *, const char *);
    if (!real)
        real = (FILE * (*)(const char *, const char *)) dlsym(RTLD_NEXT, "fopen");
    slow_down(path);
    return real(path, how);
}
