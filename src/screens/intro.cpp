#include "screens/intro.h"

#include "shell/controls.h"
#include "shell/game.h"
#include "shell/palette.h"

int intro_ticks = 0;
bool intro_over = false;

// Parked where it cannot sit over the menu's text once the card is gone.
constexpr int MOUSE_PARK_X = 400;
constexpr int MOUSE_PARK_Y = 200;

static void enter() {
    // Ticks that piled up during start-up must not eat into the card's time.
    pending_ticks.store(0);
    intro_ticks = 0;
    intro_over = false;
}

static bool is_done() {
    return intro_over || quit_requested;
}

static void update() {
    ++intro_ticks;
    // The key buffer is only looked at, never emptied: a key pressed during start-up counts.
    if (intro_ticks > INTRO_TICK_LIMIT || (mouse_b & 1) || keypressed() || any_pad_button_held()) {
        position_mouse(MOUSE_PARK_X, MOUSE_PARK_Y);
        intro_over = true;
    }
}

static void draw() {
    clear_to_color(back_buffer, col_black);
    textout_ex(back_buffer, font, "tovalune presents", 4, 50, col_quiet_text, -1);
}

const Screen intro_screen = {enter, is_done, update, draw};
