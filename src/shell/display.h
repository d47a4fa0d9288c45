// The display the field is shown on: full screen at the desktop's own size, the field scaled by
// the largest whole number that fits and centred on black, or a window of a chosen scale. F11 and
// Alt+Enter switch between the two at any moment.
#pragma once

#include "shell/options.h"

#include <vector>

enum class DisplayKind {
    // A window of the desktop's size that the window manager shows full screen: no mode
    // switch, no grab.
    Desktop,
    // The library's own full-screen driver: it switches the monitor's mode and grabs the keyboard.
    ModeSwitch,
    Window,
};

struct DisplayMode {
    DisplayKind kind;
    int w;
    int h;
};

// Where the field lands on a display: its scale and its top left corner. A display smaller than
// the field still gets it at 1x, centred, its edges cut off.
struct Picture {
    int scale;
    int x;
    int y;
};

Picture fit_picture(int display_w, int display_h);

// The modes to try, best first: full screen at the desktop's size (when it is known, w and h
// above 0), then the library's full screen at 640x480, then a 640x480 window; or the one window
// of FIELD_W x FIELD_H times window_scale.
std::vector<DisplayMode> display_modes(bool full_screen, int desktop_w, int desktop_h,
                                       int window_scale);

// Opens the display the settings ask for, the first of display_modes that is granted. When every
// one is refused, says so (in a message box and on standard error) and ends the program with
// status 1.
void open_display(const Settings &settings);

// Once per pass of the screen loop: a press of F11, or of Enter with Alt held, since the last
// pass switches between full screen and the window; a key held switches once. Ticks counted while
// the display is rebuilt are dropped, so the game resumes where it stood. The presses come from
// the keyboard driver's low-level hook, which open_display takes, and neither key reaches the
// screens' key buffer (its filtering hook, which open_display takes as well).
void poll_display_switch();

// Full screen or the window, as F11 would switch them, at once; nothing happens if it is so
// already. A window refused keeps the display that was.
void show_full_screen(bool full_screen);
bool full_screen_in_use();
// The window's size from now on, N times the field; the window shown now takes it at once.
void set_window_scale(int scale);
int window_scale_in_use();

// One frame onto the display: back_buffer scaled by the picture's whole number, in its place.
// The first frame of each mode then gives the window its icon.
void present_frame();

// What the display needs from the library and the X server, replaceable by a test.
struct DisplayBackend {
    // True once `screen` is the display of this mode.
    bool (*set_mode)(const DisplayMode &mode);
    // The desktop's size; false if it cannot be read.
    bool (*desktop_size)(int *w, int *h);
    // Whether a switch key is physically held down, whatever the keyboard driver last said.
    bool (*switch_keys_held)();
};
DisplayBackend library_display_backend();
void set_display_backend(const DisplayBackend &backend);

// The mode shown now.
DisplayMode current_display();
