/*
 * Shows a two-row list of palettes and applies the chosen one while the screen stays open. Each
 * choice is applied first and then saved; drawing asks for the palette in use every time, so the
 * note needs no state of its own.
 */
#include "screens/colours_menu.h"

#include "audio/audio.h"
#include "shell/game.h"
#include "shell/in_effect.h"
#include "shell/palette.h"

EntryList colours_menu_list;

namespace {

// Rows are cast to PaletteKind and back, so this order must match its values.
const std::vector<std::string> ENTRIES = {"Usual", "Colour-blind safe"};
constexpr int IN_USE_Y = 100;
constexpr int SAMPLE_Y = 120;

bool done = false;

void enter() {
    keep_music(MUS_CALM);
    done = false;
    enter_list(colours_menu_list, static_cast<int>(ENTRIES.size()),
               static_cast<int>(palette_in_use()));
}

bool is_done() {
    return done;
}

void update() {
    const ListInput in = read_list(colours_menu_list);
    if (in.chosen && !in.back) {
        use_palette(static_cast<PaletteKind>(colours_menu_list.cursor));
        save_preference(PREF_PALETTE);
    }
    // A choice alone does not end the screen: the player can try both rows before going back.
    done = in.back;
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Colours");
    draw_list(colours_menu_list, ENTRIES);
    draw_note_line("in use: " + ENTRIES[static_cast<size_t>(palette_in_use())], IN_USE_Y);
    // The players as the scoreboard writes them, to see the palette by.
    textout_centre_ex(back_buffer, font, "player 1", FIELD_W / 2, SAMPLE_Y, col_green, -1);
    textout_centre_ex(back_buffer, font, "player 2", FIELD_W / 2, SAMPLE_Y + NOTE_LINE_SPACING,
                      col_blue, -1);
    draw_write_problem();
}

} // namespace

const Screen colours_menu_screen = {enter, is_done, update, draw};
