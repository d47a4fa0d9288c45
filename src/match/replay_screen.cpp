// Watching a replay: the match screen stepping the recorded controls, at four times the speed
// while F is on, with a line at the foot of the field that says so.
#include "match/match_screen.h"

#include "shell/game.h"
#include "shell/keys.h"

namespace {

constexpr int FAST_STEPS = 4;
constexpr int HINT_Y = FIELD_H - 10;

bool fast = false;
bool fast_latch = false;

void enter() {
    fast = false;
    fast_latch = true;
    match_enter();
}

void update() {
    if (pressed_afresh(fast_latch, key_down(KEY_F)))
        fast = !fast;
    // Sounds of a tick play as it is stepped, so a fast replay still plays each once.
    for (int i = 0; i < (fast ? FAST_STEPS : 1) && !match_is_done(); ++i)
        match_update();
}

void draw() {
    match_draw();
    textout_ex(back_buffer, font,
               fast ? "replay 4x  F: normal speed  Esc: leave" : "replay  F: 4x speed  Esc: leave",
               5, HINT_Y, makecol(GREY_DIM, GREY_DIM, GREY_DIM), -1);
}

} // namespace

const Screen replay_screen = {enter, match_is_done, update, draw};
