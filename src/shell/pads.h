// Game pads, through Allegro's joystick driver: read once per tick, asked by pad number (from 0).
// A pad that is not there holds nothing.
#pragma once

// How far, of 127, a stick or d-pad axis must lean before it counts: a resting stick drifts a
// little and must not walk its player.
constexpr int PAD_DEAD_ZONE = 48;

// Where a pad keeps its d-pad and its Start and Back buttons. Allegro numbers axes and buttons
// without saying what they are, and pads differ: an Xbox pad's Start is its 8th button and a
// PlayStation pad's 8th is a trigger. Axes are counted as the kernel counts them; -1 is none.
struct PadLayout {
    int dpad_axis_x = -1;
    int dpad_axis_y = -1;
    // Some pads report the d-pad as four buttons: up, down, left, right.
    int dpad_button[4] = {-1, -1, -1, -1};
    int start_button = -1;
    int back_button = -1;
};

// Asks the pad's device what its axes and buttons are; false if it cannot tell.
bool read_pad_layout(const char *device, PadLayout &layout);
// For a pad that cannot tell: the d-pad on the last two of at least four axes (the kernel lists
// hats after sticks and triggers), Start and Back where most pads have them.
PadLayout usual_pad_layout(int axes, int buttons);
void set_pad_layout(int pad, const PadLayout &layout);

// Opens whatever pads are plugged in, silently when there are none, and learns their layouts.
void install_pads();
// Reads what the pads did since the last call; the screen loop calls it before every tick.
void poll_pads();

int pad_count();

struct PadDirections {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
};
// The first stick and the d-pad together: either moves.
PadDirections pad_directions(int pad);
bool pad_button_held(int pad, int button);
bool pad_any_button_held(int pad);
// The pad's Start, wherever its layout puts it.
bool pad_start_held(int pad);
// button is a button number, or PAD_START_BUTTONS for the pad's Start or Back.
bool pad_leave_held(int pad, int button);
