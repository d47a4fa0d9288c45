/*
 * Shows four ways to play online and leaves the one picked in online_menu_choice, which stays
 * ONLINE_COUNT if the player backs out.
 */
#include "screens/online_menu.h"

#include "audio/audio.h"
#include "shell/game.h"

EntryList online_menu_list;
OnlineEntry online_menu_choice = ONLINE_COUNT;
std::string online_menu_note;

namespace {

const std::vector<std::string> ENTRIES = {"Host a game", "Join with a code",
                                          "Games on this network", "Join by address"};
constexpr int NOTE_Y = 130;

bool done = false;

void enter() {
    keep_music(MUS_CALM);
    done = false;
    online_menu_choice = ONLINE_COUNT;
    // Passing the old cursor back in returns the highlight to the entry last used.
    enter_list(online_menu_list, static_cast<int>(ENTRIES.size()), online_menu_list.cursor);
}

bool is_done() {
    return done;
}

void update() {
    const ListInput in = read_list(online_menu_list);
    // Escape in the same tick as a choice goes back.
    if (in.chosen && !in.back) {
        // The cast needs ENTRIES in the same order as OnlineEntry.
        online_menu_choice = static_cast<OnlineEntry>(online_menu_list.cursor);
        // Going back skips this and keeps the note.
        online_menu_note.clear();
    }
    done = in.back || in.chosen;
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Online");
    draw_list(online_menu_list, ENTRIES);
    if (!online_menu_note.empty())
        draw_notes({online_menu_note}, NOTE_Y);
}

} // namespace

const Screen online_menu_screen = {enter, is_done, update, draw};
