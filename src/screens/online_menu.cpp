#include "screens/online_menu.h"

#include "audio/audio.h"
#include "shell/game.h"

EntryList online_menu_list;

namespace {

const std::vector<std::string> ENTRIES = {"Host a game", "Join with a code",
                                          "Games on this network", "Join by address"};
// What each entry leads to, for now: the command that does it.
const char *const HOW[] = {
    "for now, host from a terminal: pellmarsh --host",
    "for now, join from a terminal: pellmarsh --join=ADDRESS",
    "for now, pellmarsh --join joins the first game found here",
    "for now, join from a terminal: pellmarsh --join=HOST[:PORT]",
};
constexpr int HOW_Y = 130;

bool done = false;
// The entry whose line shows; -1 before any choice.
int shown = -1;

void enter() {
    keep_music(MUS_CALM);
    done = false;
    shown = -1;
    enter_list(online_menu_list, static_cast<int>(ENTRIES.size()), online_menu_list.cursor);
}

bool is_done() {
    return done;
}

void update() {
    const ListInput in = read_list(online_menu_list);
    if (in.chosen)
        shown = online_menu_list.cursor;
    done = in.back;
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Online");
    draw_list(online_menu_list, ENTRIES);
    if (shown >= 0)
        draw_notes({HOW[shown]}, HOW_Y);
}

} // namespace

const Screen online_menu_screen = {enter, is_done, update, draw};
