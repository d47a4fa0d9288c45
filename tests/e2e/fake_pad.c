/* A game pad for the end-to-end tests, where there is no /dev/uinput: preloaded into the game
 * (LD_PRELOAD), it turns the open of /dev/input/js0 into the open of the FIFO named by
 * PELLMARSH_FAKE_PAD and answers the joystick driver's questions about it as an Xbox 360 pad
 * would (eight axes, eleven buttons). The test writes struct js_event records into the FIFO and
 * Allegro's own Linux joystick driver reads them. Every other joystick device is reported
 * missing, so a pad plugged into the machine cannot join in.
 *
 * With PELLMARSH_FAKE_PAD_PLUGGED naming a file, the pad is plugged in only while that file
 * exists: the test plugs it in after the game has started by creating the file, and pulls it out
 * by removing the file and closing its side of the FIFO, which hangs the game's descriptors up as
 * the kernel does a pulled pad's.
 *
 * The driver looks once per game tick (a select, then reads until nothing is left), so a game
 * held up by a loaded machine would take a press and its release in one look and never see the
 * button down. A person's presses are spread over ticks; here each look is handed one record at
 * most, so every record the test writes holds for a tick at least. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#define MAX_FAKE_FDS 8

static int fake_fds[MAX_FAKE_FDS];
static int fake_fd_count;
/* Whether fake_fds[i] has handed out its record since the last look. */
static int record_given[MAX_FAKE_FDS];

/* xpad's order: the sticks and triggers, then the d-pad as a hat. */
static const __u8 AXES[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y};
static const __u16 BUTTONS[] = {BTN_A,      BTN_B,     BTN_X,    BTN_Y,      BTN_TL,    BTN_TR,
                                BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
static const char NAME[] = "Pellmarsh test pad";

/* The fake descriptor's slot, or -1. */
static int fake_slot(int fd) {
    for (int i = 0; i < fake_fd_count; ++i)
        if (fake_fds[i] == fd)
            return i;
    return -1;
}

static int is_fake(int fd) {
    return fake_slot(fd) >= 0;
}

static int is_joystick_device(const char *path) {
    return strncmp(path, "/dev/input/js", 13) == 0 || strncmp(path, "/dev/js", 7) == 0;
}

static int open_with(const char *symbol, const char *path, int flags, mode_t mode) {
    int (*real_open)(const char *, int, ...) =
        (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, symbol);
    const char *fifo = getenv("PELLMARSH_FAKE_PAD");
    if (!fifo || !path || !is_joystick_device(path))
        return real_open(path, flags, mode);
    const char *plugged = getenv("PELLMARSH_FAKE_PAD_PLUGGED");
    if (strcmp(path, "/dev/input/js0") != 0 || (plugged && access(plugged, F_OK) != 0)) {
        errno = ENOENT;
        return -1;
    }
    int fd = real_open(fifo, O_RDONLY | O_NONBLOCK);
    if (fd >= 0 && fake_fd_count < MAX_FAKE_FDS) {
        record_given[fake_fd_count] = 0;
        fake_fds[fake_fd_count++] = fd;
    }
    return fd;
}

static mode_t mode_of(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

int open(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_of(flags, args);
    va_end(args);
    return open_with("open", path, flags, mode);
}

int open64(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    mode_t mode = mode_of(flags, args);
    va_end(args);
    return open_with("open64", path, flags, mode);
}

int close(int fd) {
    int (*real_close)(int) = (int (*)(int))dlsym(RTLD_NEXT, "close");
    int i = fake_slot(fd);
    if (i >= 0) {
        --fake_fd_count;
        fake_fds[i] = fake_fds[fake_fd_count];
        record_given[i] = record_given[fake_fd_count];
    }
    return real_close(fd);
}

/* A new look of the driver: each pad may hand out a record again. */
int select(int nfds, fd_set *readfds, fd_set *writefds, fd_set *exceptfds,
           struct timeval *timeout) {
    int (*real_select)(int, fd_set *, fd_set *, fd_set *, struct timeval *) =
        (int (*)(int, fd_set *, fd_set *, fd_set *, struct timeval *))dlsym(RTLD_NEXT, "select");
    for (int i = 0; i < fake_fd_count; ++i)
        record_given[i] = 0;
    return real_select(nfds, readfds, writefds, exceptfds, timeout);
}

ssize_t read(int fd, void *buf, size_t count) {
    ssize_t (*real_read)(int, void *, size_t) =
        (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
    int i = fake_slot(fd);
    if (i < 0)
        return real_read(fd, buf, count);
    if (record_given[i]) {
        errno = EAGAIN;
        return -1;
    }
    ssize_t n =
        real_read(fd, buf, count < sizeof(struct js_event) ? count : sizeof(struct js_event));
    if (n > 0)
        record_given[i] = 1;
    return n;
}

/* Copies up to the size the request asks for, as the kernel does for these variable-sized ones. */
static int answer(void *arg, unsigned long request, const void *data, size_t size) {
    size_t asked = _IOC_SIZE(request);
    memset(arg, 0, asked);
    memcpy(arg, data, asked < size ? asked : size);
    return (int)(asked < size ? asked : size);
}

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (!is_fake(fd)) {
        int (*real_ioctl)(int, unsigned long, ...) =
            (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
        return real_ioctl(fd, request, arg);
    }
    switch (request & ~(unsigned long)IOCSIZE_MASK) {
    case JSIOCGVERSION & ~IOCSIZE_MASK:
        *(__u32 *)arg = JS_VERSION;
        return 0;
    case JSIOCGAXES & ~IOCSIZE_MASK:
        *(__u8 *)arg = sizeof AXES;
        return 0;
    case JSIOCGBUTTONS & ~IOCSIZE_MASK:
        *(__u8 *)arg = sizeof BUTTONS / sizeof BUTTONS[0];
        return 0;
    case JSIOCGNAME(0) & ~IOCSIZE_MASK:
        return answer(arg, request, NAME, sizeof NAME);
    case JSIOCGAXMAP & ~IOCSIZE_MASK:
        return answer(arg, request, AXES, sizeof AXES);
    case JSIOCGBTNMAP & ~IOCSIZE_MASK:
        return answer(arg, request, BUTTONS, sizeof BUTTONS);
    default:
        errno = EINVAL;
        return -1;
    }
}
