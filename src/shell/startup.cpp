#include "shell/startup.h"

#include "audio/audio.h"
#include "shell/display.h"
#include "shell/game.h"
#include "shell/lost_display.h"
#include "shell/pads.h"
#include "shell/screen.h"
#include "shell/signals.h"
#include "shell/window_class.h"

#include <cstdio>
#include <cstdlib>

// The icon Allegro's X driver makes for its window; no installed header declares it.
extern "C" char **allegro_icon;

BITMAP *back_buffer = nullptr;

std::atomic<int> pending_ticks{0};

bool quit_requested = false;
bool esc_was_down = false;
bool instructions_chosen = false;
bool menu_confirmed = false;
bool match_over = false;
std::atomic<bool> close_requested{false};

void tick_handler() {
    count_tick();
}

// Called on the window system's thread: only flags the request; the flow ends at its next pass.
static void close_button_handler() {
    close_requested.store(true);
    wake_screen_loop();
}

static void fail_without_display(const char *what) {
    if (allegro_error[0])
        std::fprintf(stderr, "pellmarsh: %s: %s\n", what, allegro_error);
    else
        std::fprintf(stderr, "pellmarsh: %s\n", what);
    std::exit(1);
}

// The X driver makes its window's icon from this XPM inside allegro_init and again at every mode
// it sets, asking the X server for each colour in turn: some 150 round trips before the first
// frame for the game's icon, a few for the library's own, which it makes when given none. It
// makes none; the display gives the game's own after the first frame of each mode, without
// asking the server for its colours.
static void set_no_window_icon() {
    allegro_icon = nullptr;
}

void init_program(const Settings &settings) {
    // The X driver creates its window inside allegro_init and gives it its class there.
    set_window_class();
    set_no_window_icon();
    end_when_display_lost();
    hold_stop_signals();
    // Without a system driver (no X display) every later install crashes, so stop here.
    if (allegro_init() != 0)
        fail_without_display(
            "cannot start the graphics library; is DISPLAY set to a running X server?");
    catch_stop_signals();
    // Muted, the sound system is never started, so nothing is loaded and nothing is heard.
    // Otherwise it starts here, where its one message comes before any screen; its files load
    // behind the intro card, which plays nothing (the screen loop takes one a pass).
    if (!settings.mute)
        start_sound(stop_signalled);
    set_color_depth(COLOR_DEPTH);
    install_keyboard();
    install_mouse();
    install_timer();
    install_pads();
    set_low_cpu(settings.low_cpu);
    install_int_ex(tick_handler, BPS_TO_TIMER(TICK_RATE));
    set_window_title("Pellmarsh");
    set_close_button_callback(close_button_handler);
    // The last look before anything shows: a stop signal from any step of start-up so far ends
    // the game here, with no window ever shown.
    end_if_stop_signalled();
    open_display(settings);
    back_buffer = create_bitmap(FIELD_W, FIELD_H);
    // Every library thread has started with the stop signals held; from now on the main thread
    // takes them, and a signal that came during start-up ends the first screen at once.
    release_stop_signals();
}
