// The questions the game asks a pad's device itself: what it is, which of its axes and buttons
// are what, and whether it is still there. Kept apart from Allegro, whose KEY_ names clash with
// the kernel's.
#include "shell/pad_device.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

int open_pad_device(const char *path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The question Allegro's driver asks first: a device that cannot answer it is none it can use.
    __u32 version = 0;
    if (ioctl(fd, JSIOCGVERSION, &version) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool read_pad_layout(const char *device, PadLayout &layout) {
    int fd = open(device, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool told = read_pad_layout(fd, layout);
    close(fd);
    return told;
}

bool read_pad_layout(int fd, PadLayout &layout) {
    __u8 axes = 0;
    __u8 buttons = 0;
    __u8 axis_codes[ABS_CNT] = {};
    __u16 button_codes[KEY_MAX - BTN_MISC + 1] = {};
    bool told = ioctl(fd, JSIOCGAXES, &axes) >= 0 && ioctl(fd, JSIOCGBUTTONS, &buttons) >= 0 &&
                ioctl(fd, JSIOCGAXMAP, axis_codes) >= 0 &&
                ioctl(fd, JSIOCGBTNMAP, button_codes) >= 0;
    if (!told)
        return false;
    layout = PadLayout{};
    for (int a = 0; a < axes && a < ABS_CNT; ++a) {
        if (axis_codes[a] == ABS_HAT0X)
            layout.dpad_axis_x = a;
        else if (axis_codes[a] == ABS_HAT0Y)
            layout.dpad_axis_y = a;
    }
    const int button_count = static_cast<int>(sizeof button_codes / sizeof button_codes[0]);
    for (int b = 0; b < buttons && b < button_count; ++b) {
        switch (button_codes[b]) {
        case BTN_START:
            layout.start_button = b;
            break;
        case BTN_SELECT:
            layout.back_button = b;
            break;
        case BTN_DPAD_UP:
        case BTN_DPAD_DOWN:
        case BTN_DPAD_LEFT:
        case BTN_DPAD_RIGHT:
            layout.dpad_button[button_codes[b] - BTN_DPAD_UP] = b;
            break;
        default:
            break;
        }
    }
    return true;
}

std::string pad_device_name(int fd) {
    char name[128] = {};
    if (ioctl(fd, JSIOCGNAME(sizeof name - 1), name) < 0)
        return "";
    // The built-in font draws ASCII alone, and a device may say anything.
    std::string plain;
    for (const char *c = name; *c; ++c)
        plain += *c >= 0x20 && *c <= 0x7e ? *c : '?';
    return plain;
}

void find_gone_devices(const int *fds, int n, bool *gone) {
    // Asked once per tick: no allocation.
    pollfd polls[MOST_PADS];
    if (n > MOST_PADS)
        n = MOST_PADS;
    for (int i = 0; i < n; ++i)
        polls[i] = {fds[i], 0, 0};
    // A descriptor always reports hang-ups and errors, asked or not; the events waiting on it
    // are Allegro's to read, not ours.
    if (poll(polls, static_cast<nfds_t>(n), 0) <= 0)
        return;
    for (int i = 0; i < n; ++i)
        if (polls[i].revents & (POLLHUP | POLLERR | POLLNVAL))
            gone[i] = true;
}
