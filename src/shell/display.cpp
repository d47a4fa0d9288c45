#include "shell/display.h"

#include "shell/game.h"
#include "shell/x_window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

bool set_library_mode(const DisplayMode &mode) {
    const int driver =
        mode.kind == DisplayKind::ModeSwitch ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
    const bool desktop = mode.kind == DisplayKind::Desktop;
    if (desktop)
        mark_game_window_full_screen(true);
    if (set_gfx_mode(driver, mode.w, mode.h, 0, 0) != 0) {
        if (desktop)
            mark_game_window_full_screen(false);
        return false;
    }
    // The library's full-screen driver holds the keyboard itself and sizes its own window.
    if (mode.kind != DisplayKind::ModeSwitch)
        settle_game_window(desktop);
    return true;
}

bool read_desktop(int *w, int *h) {
    return get_desktop_resolution(w, h) == 0;
}

const DisplayBackend LIBRARY_BACKEND = {set_library_mode, read_desktop,
                                        switch_keys_physically_down};
DisplayBackend backend = LIBRARY_BACKEND;

DisplayMode shown = {DisplayKind::Window, DISPLAY_W, DISPLAY_H};
// The window that F11 leaves full screen for: the --window size, or the --scale one.
int window_scale = SCALE_DEFAULT;
// A press of a switch key came in since the last look. The keyboard driver's thread notes it the
// moment it happens, so that a press shorter than a pass of a busy or starved loop still counts.
std::atomic<bool> switch_pressed{false};
// Until the switch keys are physically up, presses are not taken: at start, for a key held since
// before the game began, and after a switch, which moves the keyboard focus away and back, so
// that the driver lets go of every key and autorepeat then presses a held one afresh. A key held
// switches once.
bool waiting_for_release = true;
// The mode just set has no icon yet: the library wrote the window's hints afresh without one.
bool icon_owed = false;

bool alt_down() {
    return key[KEY_ALT] || key[KEY_ALTGR];
}

bool is_switch_key(int scancode) {
    return scancode == KEY_F11 || (scancode == KEY_ENTER && alt_down());
}

// The keyboard driver's hook for every key going down (its scancode) or up (0x80 added).
void note_switch_keys(int scancode) {
    if (is_switch_key(scancode))
        switch_pressed.store(true);
}

// The keyboard driver's hook for every press bound for the key buffer: the switch keys are kept
// out, so that they do not skip the intro or reach anything else that reads the buffer.
int keep_switch_keys_out(int pressed) {
    return is_switch_key(pressed >> 8) ? 0 : pressed;
}

bool is_full_screen(const DisplayMode &mode) {
    return mode.kind != DisplayKind::Window;
}

// A new display holds whatever the old memory held; the border around the picture must be black,
// and a pixel value depends on the new pixel format.
void after_mode_set(const DisplayMode &mode) {
    shown = mode;
    make_colours();
    clear_to_color(screen, col_black);
    icon_owed = true;
}

// Opens the first mode granted; with none, tells the player why and ends the program.
void open_first(const std::vector<DisplayMode> &modes) {
    for (const DisplayMode &mode : modes) {
        if (backend.set_mode(mode)) {
            after_mode_set(mode);
            return;
        }
    }
    const DisplayMode &last = modes.back();
    allegro_message("Cannot open a %dx%d display at %d bits per pixel\n%s\n", last.w, last.h,
                    COLOR_DEPTH, allegro_error);
    std::fprintf(stderr, "pellmarsh: cannot open a %dx%d display at %d bits per pixel%s%s\n",
                 last.w, last.h, COLOR_DEPTH, allegro_error[0] ? ": " : "", allegro_error);
    std::exit(1);
}

std::vector<DisplayMode> modes_for(bool full_screen) {
    int w = 0;
    int h = 0;
    if (full_screen && !backend.desktop_size(&w, &h))
        w = h = 0;
    return display_modes(full_screen, w, h, window_scale);
}

// Opens the display full screen or in the window anew. Should that be refused, the player keeps
// the display they had; the window start-up falls back on counts as no full screen. The game
// stood still meanwhile and goes on from where it was.
void reopen(bool full_screen) {
    const DisplayMode before = shown;
    const int ticks_before = pending_ticks.load();
    std::vector<DisplayMode> modes = modes_for(full_screen);
    modes.erase(
        std::remove_if(modes.begin(), modes.end(),
                       [&](const DisplayMode &m) { return is_full_screen(m) != full_screen; }),
        modes.end());
    modes.push_back(before);
    open_first(modes);
    pending_ticks.store(ticks_before);
}

} // namespace

Picture fit_picture(int display_w, int display_h) {
    const int scale = std::max(1, std::min(display_w / FIELD_W, display_h / FIELD_H));
    return {scale, (display_w - FIELD_W * scale) / 2, (display_h - FIELD_H * scale) / 2};
}

std::vector<DisplayMode> display_modes(bool full_screen, int desktop_w, int desktop_h,
                                       int window_scale) {
    if (!full_screen)
        return {{DisplayKind::Window, FIELD_W * window_scale, FIELD_H * window_scale}};
    std::vector<DisplayMode> modes;
    if (desktop_w > 0 && desktop_h > 0)
        modes.push_back({DisplayKind::Desktop, desktop_w, desktop_h});
    modes.push_back({DisplayKind::ModeSwitch, DISPLAY_W, DISPLAY_H});
    modes.push_back({DisplayKind::Window, DISPLAY_W, DISPLAY_H});
    return modes;
}

void open_display(const Settings &settings) {
    window_scale = settings.scale;
    waiting_for_release = true;
    switch_pressed.store(false);
    keyboard_callback = keep_switch_keys_out;
    keyboard_lowlevel_callback = note_switch_keys;
    open_first(modes_for(!settings.windowed));
}

void poll_display_switch() {
    if (waiting_for_release) {
        // Whatever was pressed meanwhile was the held key's autorepeat.
        switch_pressed.store(false);
        if (backend.switch_keys_held())
            return;
        waiting_for_release = false;
    }
    if (!switch_pressed.exchange(false))
        return;
    show_full_screen(!is_full_screen(shown));
    waiting_for_release = true;
}

void show_full_screen(bool full_screen) {
    if (full_screen == is_full_screen(shown))
        return;
    reopen(full_screen);
}

void set_window_scale(int scale) {
    window_scale = scale;
    if (!is_full_screen(shown) && (shown.w != FIELD_W * scale || shown.h != FIELD_H * scale))
        reopen(false);
}

int window_scale_in_use() {
    return window_scale;
}

bool full_screen_in_use() {
    return is_full_screen(shown);
}

void present_frame() {
    const Picture p = fit_picture(screen->w, screen->h);
    stretch_blit(back_buffer, screen, 0, 0, FIELD_W, FIELD_H, p.x, p.y, FIELD_W * p.scale,
                 FIELD_H * p.scale);
    // After the frame, not before it: making the icon asks the X server for each of its colours
    // in turn, and nobody waits for an icon.
    if (icon_owed) {
        icon_owed = false;
        give_game_window_icon();
    }
}

DisplayBackend library_display_backend() {
    return LIBRARY_BACKEND;
}

void set_display_backend(const DisplayBackend &b) {
    backend = b;
}

DisplayMode current_display() {
    return shown;
}
