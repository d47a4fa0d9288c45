/*
 * Asks which player's controls to open and leaves the row number, 0 or 1, as the choice; going
 * back leaves -1, even when a choice comes in the same tick.
 */
#include "screens/controls_menu.h"

#include "audio/audio.h"
#include "shell/game.h"

EntryList controls_menu_list;
int controls_menu_choice = -1;

namespace {

const std::vector<std::string> ENTRIES = {"Player 1", "Player 2"};

bool done = false;

void enter() {
    keep_music(MUS_CALM);
    done = false;
    controls_menu_choice = -1;
    // The old cursor is passed back in, so the highlight returns to the row it last stood on.
    enter_list(controls_menu_list, PLAYER_COUNT, controls_menu_list.cursor);
}

bool is_done() {
    return done;
}

void update() {
    const ListInput in = read_list(controls_menu_list);
    if (in.chosen && !in.back)
        controls_menu_choice = controls_menu_list.cursor;
    done = in.back || in.chosen;
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Controls");
    draw_list(controls_menu_list, ENTRIES);
}

} // namespace

const Screen controls_menu_screen = {enter, is_done, update, draw};
