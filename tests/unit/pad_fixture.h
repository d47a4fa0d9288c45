// A pad plugged in by hand: joy[] filled as Allegro's Linux joystick driver fills it, with the
// layout of an Xbox 360 pad unless the test gives another.
#pragma once

#include "shell/pads.h"

#include <allegro.h>

#include <cstring>

constexpr int PAD_AXES = 8;
constexpr int PAD_BUTTONS = 11;
constexpr int STICK_X = 0, STICK_Y = 1, LEFT_TRIGGER = 2, DPAD_X = 6, DPAD_Y = 7;
constexpr int BUTTON_A = 0, BUTTON_B = 1, BUTTON_X = 2, BUTTON_BACK = 6, BUTTON_START = 7;

// An Xbox 360 pad as xpad reports it: the left stick, a trigger, the right stick, the other
// trigger and the d-pad as a hat; A, B, X, Y, the shoulders, Back, Start, the Guide, the sticks.
inline PadLayout xbox_layout() {
    PadLayout l;
    l.dpad_axis_x = DPAD_X;
    l.dpad_axis_y = DPAD_Y;
    l.back_button = BUTTON_BACK;
    l.start_button = BUTTON_START;
    return l;
}

// Plugs pad n in as the driver does: axes dealt two to a stick, a lone last one as a throttle.
inline void plug_pad(int n, int axes = PAD_AXES, int buttons = PAD_BUTTONS,
                     const PadLayout &layout = xbox_layout()) {
    JOYSTICK_INFO &j = joy[n];
    std::memset(&j, 0, sizeof j);
    int s = 0;
    for (int a = 0; a < axes; ++s) {
        j.stick[s].num_axis = a == axes - 1 ? 1 : 2;
        a += j.stick[s].num_axis;
    }
    j.num_sticks = s;
    j.num_buttons = buttons;
    if (num_joysticks < n + 1)
        num_joysticks = n + 1;
    set_pad_layout(n, layout);
}

// pos from -128 to 127, as the driver scales the kernel's value.
inline void lean(int pad, int axis, int pos) {
    joy[pad].stick[axis / 2].axis[axis % 2].pos = pos;
}

inline void hold(int pad, int button, bool down = true) {
    joy[pad].button[button].b = down;
}
