/*
 * Runs a network join a step per tick, with Escape looked at first, and draws its text from the
 * join's state.
 */
#include "screens/joining_screen.h"

#include "audio/audio.h"
#include "screens/entry_list.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/steady_clock.h"

Joining joining;
const char *joining_title = "Joining";

namespace {

constexpr int FOOT_Y = 110;

bool done = false;

void enter() {
    keep_music(MUS_CALM);
    done = false;
    // An Escape still held from the screen before must not give up the join at once.
    esc_was_down = true;
}

bool is_done() {
    return done;
}

void update() {
    if (pressed_afresh(esc_was_down, menu_back_held())) {
        joining_give_up(joining);
        done = true;
        return;
    }
    if (joining_on(joining))
        joining_step(joining, 0, steady_seconds());
    // A failed join leaves done false, so its reason stays up until Escape.
    done = done || joining.phase == Joining::Phase::Joined;
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title(joining_title);
    if (joining_on(joining)) {
        draw_notes({joining_line(joining)}, FIRST_ENTRY_Y);
        draw_note_line("Escape gives up", FOOT_Y);
    } else if (joining.phase == Joining::Phase::Failed) {
        draw_notes({joining.gist}, FIRST_ENTRY_Y);
        draw_note_line("Escape: back", FOOT_Y);
    }
}

} // namespace

const Screen joining_screen = {enter, is_done, update, draw};
