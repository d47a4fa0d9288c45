#include "shell/pads.h"

#include "shell/bindings.h"

#include <allegro.h>

#include <cstdio>

namespace {

PadLayout layouts[MAX_JOYSTICKS];

// Pads of the Xbox layout have eleven buttons, with Back and Start 7th and 8th; most others (USB
// pads, PlayStation pads) put Select and Start 9th and 10th, after two trigger buttons.
constexpr int XBOX_BUTTON_COUNT = 11;
constexpr int XBOX_BACK = 6;
constexpr int XBOX_START = 7;
constexpr int USUAL_BACK = 8;
constexpr int USUAL_START = 9;

bool present(int pad) {
    return pad >= 0 && pad < pad_count();
}

int axis_count(const JOYSTICK_INFO &j) {
    int n = 0;
    for (int s = 0; s < j.num_sticks; ++s)
        n += j.stick[s].num_axis;
    return n;
}

// Allegro deals a pad's axes out to its sticks in the kernel's order, two to a stick and a lone
// last one as a throttle, so the kernel's axis a is found by counting through the sticks.
const JOYSTICK_AXIS_INFO *kernel_axis(const JOYSTICK_INFO &j, int a) {
    if (a < 0)
        return nullptr;
    for (int s = 0; s < j.num_sticks; ++s) {
        if (a < j.stick[s].num_axis)
            return &j.stick[s].axis[a];
        a -= j.stick[s].num_axis;
    }
    return nullptr;
}

void lean(const JOYSTICK_AXIS_INFO *axis, bool &negative, bool &positive) {
    if (!axis)
        return;
    if (axis->pos < -PAD_DEAD_ZONE)
        negative = true;
    if (axis->pos > PAD_DEAD_ZONE)
        positive = true;
}

// The device Allegro's Linux driver opened for pad i: its configuration's choice, else the usual
// two places.
bool learn_layout(int i, PadLayout &layout) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "joystick_device_%d", i);
    const char *device = get_config_string("joystick", entry, nullptr);
    if (!device && i == 0)
        device = get_config_string("joystick", "joystick_device", nullptr);
    if (device)
        return read_pad_layout(device, layout);
    for (const char *pattern : {"/dev/input/js%d", "/dev/js%d"}) {
        char path[32];
        std::snprintf(path, sizeof path, pattern, i);
        if (read_pad_layout(path, layout))
            return true;
    }
    return false;
}

} // namespace

PadLayout usual_pad_layout(int axes, int buttons) {
    PadLayout layout;
    if (axes >= 4) {
        layout.dpad_axis_x = axes - 2;
        layout.dpad_axis_y = axes - 1;
    }
    bool xbox = buttons == XBOX_BUTTON_COUNT;
    layout.start_button = xbox ? XBOX_START : USUAL_START;
    layout.back_button = xbox ? XBOX_BACK : USUAL_BACK;
    return layout;
}

void set_pad_layout(int pad, const PadLayout &layout) {
    if (pad >= 0 && pad < MAX_JOYSTICKS)
        layouts[pad] = layout;
}

void install_pads() {
    // With no pad the autodetection settles on Allegro's "none" driver: no pads, no message.
    if (install_joystick(JOY_TYPE_AUTODETECT) != 0)
        return;
    for (int i = 0; i < pad_count(); ++i) {
        PadLayout layout;
        if (!learn_layout(i, layout))
            layout = usual_pad_layout(axis_count(joy[i]), joy[i].num_buttons);
        set_pad_layout(i, layout);
    }
}

void poll_pads() {
    // Without a driver (no pad support started) this does nothing.
    poll_joystick();
}

int pad_count() {
    return num_joysticks < MAX_JOYSTICKS ? num_joysticks : MAX_JOYSTICKS;
}

PadDirections pad_directions(int pad) {
    PadDirections d;
    if (!present(pad))
        return d;
    const JOYSTICK_INFO &j = joy[pad];
    const PadLayout &layout = layouts[pad];
    if (j.num_sticks > 0 && j.stick[0].num_axis >= 2) {
        lean(&j.stick[0].axis[0], d.left, d.right);
        lean(&j.stick[0].axis[1], d.up, d.down);
    }
    lean(kernel_axis(j, layout.dpad_axis_x), d.left, d.right);
    lean(kernel_axis(j, layout.dpad_axis_y), d.up, d.down);
    d.up = d.up || pad_button_held(pad, layout.dpad_button[0]);
    d.down = d.down || pad_button_held(pad, layout.dpad_button[1]);
    d.left = d.left || pad_button_held(pad, layout.dpad_button[2]);
    d.right = d.right || pad_button_held(pad, layout.dpad_button[3]);
    return d;
}

bool pad_button_held(int pad, int button) {
    return present(pad) && button >= 0 && button < joy[pad].num_buttons &&
           button < MAX_JOYSTICK_BUTTONS && joy[pad].button[button].b != 0;
}

// A d-pad that reports buttons is still a d-pad: its presses are directions, not buttons.
bool pad_any_button_held(int pad) {
    if (!present(pad))
        return false;
    const PadLayout &layout = layouts[pad];
    for (int b = 0; b < joy[pad].num_buttons && b < MAX_JOYSTICK_BUTTONS; ++b) {
        bool direction = false;
        for (int d : layout.dpad_button)
            direction = direction || d == b;
        if (joy[pad].button[b].b && !direction)
            return true;
    }
    return false;
}

bool pad_start_held(int pad) {
    return present(pad) && pad_button_held(pad, layouts[pad].start_button);
}

bool pad_leave_held(int pad, int button) {
    if (button != PAD_START_BUTTONS)
        return pad_button_held(pad, button);
    if (!present(pad))
        return false;
    const PadLayout &layout = layouts[pad];
    return pad_button_held(pad, layout.start_button) || pad_button_held(pad, layout.back_button);
}
