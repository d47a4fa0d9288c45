#include "shell/startup.h"

#include "audio/audio.h"
#include "shell/game.h"

#include <cstdio>
#include <cstdlib>

BITMAP *back_buffer = nullptr;

int col_red;
int col_black;
int col_white;
int col_blue;
int col_green;

std::atomic<int> pending_ticks{0};

bool quit_requested = false;
bool esc_was_down = false;
bool instructions_chosen = false;
bool menu_confirmed = false;
bool match_over = false;

void tick_handler() {
    pending_ticks.fetch_add(1);
}

void make_colours() {
    col_red = makecol(255, 0, 0);
    col_black = makecol(0, 0, 0);
    col_white = makecol(255, 255, 255);
    col_blue = makecol(0, 0, 255);
    col_green = makecol(0, 255, 0);
}

static void fail_without_display(const char *what) {
    if (allegro_error[0])
        std::fprintf(stderr, "pellmarsh: %s: %s\n", what, allegro_error);
    else
        std::fprintf(stderr, "pellmarsh: %s\n", what);
    std::exit(1);
}

// A desktop that cannot switch modes still gets the game, in a window of the same size.
static void open_display() {
    if (set_gfx_mode(GFX_AUTODETECT_FULLSCREEN, DISPLAY_W, DISPLAY_H, 0, 0) == 0)
        return;
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, DISPLAY_W, DISPLAY_H, 0, 0) == 0)
        return;
    allegro_message("Cannot open a 640x480 display at 32 bits per pixel\n%s\n", allegro_error);
    fail_without_display("cannot open a 640x480 display at 32 bits per pixel");
}

void init_program() {
    // Without a system driver (no X display) every later install crashes, so stop here.
    if (allegro_init() != 0)
        fail_without_display(
            "cannot start the graphics library; is DISPLAY set to a running X server?");
    load_assets();
    set_color_depth(COLOR_DEPTH);
    install_keyboard();
    install_mouse();
    install_timer();
    install_int_ex(tick_handler, BPS_TO_TIMER(TICK_RATE));
    set_window_title("Pellmarsh");
    open_display();
    make_colours();
    back_buffer = create_bitmap(FIELD_W, FIELD_H);
}
