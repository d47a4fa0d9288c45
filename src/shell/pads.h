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

// Opens whatever pads are plugged in, silently when there are none, and learns their layouts
// and names. From then on refresh_pads looks for pads plugged in or pulled out.
void install_pads();
// Opens the pads again if one was plugged in or pulled out since the last look; otherwise only
// tries to open the devices no pad holds, a few failed opens. Opening again starts every pad
// from what the kernel says it holds now and renumbers them, so the menus call it, never a match.
void refresh_pads();
// Closes every pad and forgets what was learnt of it (its layout, name, device and whether it
// was pulled out), as though none had been found; the next scan starts afresh.
void forget_pads();
// Reads what the pads did since the last call, and drops a pad that was pulled out: it holds
// nothing from then on, even in a match. The screen loop calls it before every tick.
void poll_pads();

// Pads numbered below this were found by the last scan; pad_present says which are still there.
int pad_count();
bool pad_present(int pad);
// The name the pad's device gives itself, "" if none.
const char *pad_name(int pad);
// Watches fd, open on pad's device, for the pad being pulled out (the scan's own descriptor, or
// a test's pipe); the pad is present until the device hangs up. -1 stops watching. The pads
// module closes the descriptor when it stops watching it.
void watch_pad_device(int pad, int fd);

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
// button is a button number, or PAD_START_BUTTONS for the pad's own leave button, its Back (its
// Start pauses the match instead).
bool pad_leave_held(int pad, int button);
// Whether the pad is there with that button, its Start or that leave button, held or not: a
// screen names only the buttons a player can press.
bool pad_has_button(int pad, int button);
bool pad_has_start(int pad);
bool pad_has_leave(int pad, int button);
