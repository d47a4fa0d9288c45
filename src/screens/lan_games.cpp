#include "screens/lan_games.h"

#include "audio/audio.h"
#include "net/enet_setup.h"
#include "net/lan_search.h"
#include "net/protocol.h"
#include "shell/game.h"
#include "shell/steady_clock.h"

#include <algorithm>

EntryList lan_games_list;
std::string lan_games_choice;
std::vector<uint32_t> (*lan_games_targets)() = lan_search_targets;
uint16_t lan_games_port = NET_DEFAULT_PORT;

namespace {

// Asked again every second, for ten minutes at most: a screen left up all night does not ask for
// ever.
constexpr double ASK_EVERY_SECONDS = 1;
constexpr int ASK_ROUNDS = 600;
constexpr int NOTE_Y = 130;

LanSearch search;
std::vector<std::string> shown;
// Why the search could not start, if it could not.
std::string problem;
bool done = false;

// The list as the search has it now, the highlight on the game it was on where that game is still
// there.
void follow_search() {
    std::vector<std::string> found;
    for (const FoundGame &g : search.found)
        found.push_back(ip_text(g.host));
    if (found == shown)
        return;
    const std::string highlighted = lan_games_list.cursor < static_cast<int>(shown.size())
                                        ? shown[static_cast<size_t>(lan_games_list.cursor)]
                                        : "";
    const auto still = std::find(found.begin(), found.end(), highlighted);
    const int at = still != found.end()
                       ? static_cast<int>(still - found.begin())
                       : std::min(lan_games_list.cursor, std::max(0, int(found.size()) - 1));
    shown = found;
    lan_games_list.count = static_cast<int>(shown.size());
    lan_games_list.cursor = at;
}

void finish() {
    lan_search_stop(search);
    done = true;
}

void enter() {
    keep_music(MUS_CALM);
    done = false;
    lan_games_choice.clear();
    shown.clear();
    problem.clear();
    if (!lan_search_start(search, lan_games_port, lan_games_targets(), ASK_EVERY_SECONDS,
                          ASK_ROUNDS, problem))
        problem = "cannot look for games: " + problem;
    enter_list(lan_games_list, 0, 0);
}

bool is_done() {
    return done;
}

void update() {
    lan_search_step(search, steady_seconds());
    follow_search();
    const ListInput in = read_list(lan_games_list);
    if (in.back) {
        finish();
    } else if (in.chosen && !shown.empty()) {
        lan_games_choice = shown[static_cast<size_t>(lan_games_list.cursor)];
        finish();
    }
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Games on this network");
    draw_list(lan_games_list, shown);
    if (!problem.empty())
        draw_notes({problem}, NOTE_Y);
    else if (!lan_search_asking(search))
        draw_notes({"no longer looking: Escape, then come back to look again"}, NOTE_Y);
    else if (shown.empty())
        draw_notes({"looking for games on this network ..."}, NOTE_Y);
}

} // namespace

const Screen lan_games_screen = {enter, is_done, update, draw};
