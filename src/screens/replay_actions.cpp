/*
 * Asks what to do with one replay and leaves the answer in replay_actions_choice.
 * set_replay_actions_line gives the text under the title; enter then resets the choice and update
 * reads the list each tick until something is chosen or the player goes back.
 */
#include "screens/replay_actions.h"

#include "audio/audio.h"
#include "screens/fit_text.h"
#include "shell/game.h"
#include "shell/palette.h"
#include "shell/xdg.h"

EntryList replay_actions_list;
ReplayAction replay_actions_choice = REPLAY_ACTION_COUNT;

namespace {

// In the order of ReplayAction, since update casts the cursor straight to it.
const std::vector<std::string> ENTRIES = {"Watch", "Save as video"};
constexpr int LINE_Y = 36;
constexpr int WHERE_Y = FIRST_ENTRY_Y + ENTRY_SPACING * REPLAY_ACTION_COUNT + 8;

bool done = false;
std::string replay_line_shown;
// Where a video would go, said before it is chosen.
std::string videos_line;

void enter() {
    keep_music(MUS_CALM);
    done = false;
    replay_actions_choice = REPLAY_ACTION_COUNT;
    enter_list(replay_actions_list, REPLAY_ACTION_COUNT, replay_actions_list.cursor);
    // The 5 is the length of "into ", so prefix and path together stay within LINE_CHARS.
    videos_line = "into " + fitted_path(user_videos_folder(), LINE_CHARS - 5);
}

bool is_done() {
    return done;
}

void update() {
    const ListInput in = read_list(replay_actions_list);
    // Going back wins over a choice in the same tick, and the choice stays REPLAY_ACTION_COUNT.
    if (in.chosen && !in.back)
        replay_actions_choice = static_cast<ReplayAction>(replay_actions_list.cursor);
    done = in.back || in.chosen;
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Replay");
    draw_note_line(replay_line_shown, LINE_Y);
    draw_list(replay_actions_list, ENTRIES);
    if (replay_actions_list.cursor == REPLAY_SAVE_VIDEO)
        draw_note_line(videos_line, WHERE_Y);
}

} // namespace

void set_replay_actions_line(const std::string &line) {
    replay_line_shown = line;
}

const Screen replay_actions_screen = {enter, is_done, update, draw};
