// The one question the game asks a pad's device itself: which of its axes and buttons are what.
// Kept apart from Allegro, whose KEY_ names clash with the kernel's.
#include "shell/pads.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

// On false, layout is untouched, so the caller can try another device or fall back on
// usual_pad_layout.
bool read_pad_layout(const char *device, PadLayout &layout) {
    int fd = open(device, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    __u8 axes = 0;
    __u8 buttons = 0;
    __u8 axis_codes[ABS_CNT] = {};
    __u16 button_codes[KEY_MAX - BTN_MISC + 1] = {};
    bool told = ioctl(fd, JSIOCGAXES, &axes) >= 0 && ioctl(fd, JSIOCGBUTTONS, &buttons) >= 0 &&
                ioctl(fd, JSIOCGAXMAP, axis_codes) >= 0 &&
                ioctl(fd, JSIOCGBTNMAP, button_codes) >= 0;
    // Closed before the answers are judged, so that a failed query does not leak the descriptor.
    close(fd);
    if (!told)
        return false;
    // Clears whatever the caller had there: a control the device does not list stays at -1.
    layout = PadLayout{};
    // The device's count can go up to 255, so the table's size bounds the loop as well.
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
            // The kernel numbers these four codes in a row as up, down, left, right, the order of
            // dpad_button: BTN_DPAD_LEFT lands in element 2.
            layout.dpad_button[button_codes[b] - BTN_DPAD_UP] = b;
            break;
        default:
            break;
        }
    }
    return true;
}
