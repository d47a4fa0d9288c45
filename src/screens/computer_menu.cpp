#include "screens/computer_menu.h"

#include "audio/audio.h"
#include "shell/game.h"
#include "shell/in_effect.h"

EntryList computer_menu_list;
ComputerLevel computer_menu_choice = ComputerLevel::Off;

namespace {

const char *const LEVEL_TEXTS[] = {"Easy", "Normal", "Hard"};
constexpr int LEVELS = 3;
constexpr int FOOT_Y = 110;

bool done = false;

ComputerLevel level_at(int row) {
    return static_cast<ComputerLevel>(row + 1);
}

void enter() {
    keep_music(MUS_CALM);
    done = false;
    computer_menu_choice = ComputerLevel::Off;
    enter_list(computer_menu_list, LEVELS, static_cast<int>(preferences_in_effect().computer) - 1);
}

bool is_done() {
    return done;
}

void update() {
    const ListInput in = read_list(computer_menu_list);
    // Escape in the same tick as a choice goes back, as it ends the game on the title menu.
    if (in.chosen && !in.back) {
        computer_menu_choice = level_at(computer_menu_list.cursor);
        remember_computer_level(computer_menu_choice);
        // The match is played whether or not the file takes the level.
        save_preference(PREF_COMPUTER);
    }
    done = in.back || in.chosen;
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Computer");
    draw_list(computer_menu_list, {LEVEL_TEXTS, LEVEL_TEXTS + LEVELS});
    draw_note_line("the computer plays player 2", FOOT_Y);
    draw_write_problem();
}

} // namespace

const Screen computer_menu_screen = {enter, is_done, update, draw};
