/*
 * Lists the kept replays and hands back the index of the one picked. The caller gives them to
 * set_kept_replays before the screen is entered; enter turns each into a line of text, update
 * accepts only a readable one, and draw explains the highlighted one when it is not. The index in
 * replays_menu_choice counts into the vector the caller gave.
 */
#include "screens/replays_menu.h"

#include "audio/audio.h"
#include "shell/game.h"

#include <ctime>

EntryList replays_menu_list;
int replays_menu_start = 0;
int replays_menu_choice = -1;

namespace {

// A line is wider than the room right of the menus' entries: the list starts near the edge.
constexpr int LIST_X = 8;
// In characters of 8 pixels, with the margin LIST_X kept on both sides.
constexpr size_t LINE_ROOM = (FIELD_W - 2 * LIST_X) / 8;
constexpr int ROWS_SHOWN = 11;
constexpr int LEGEND_Y = 36;
constexpr int REASON_Y = FIRST_ENTRY_Y + ENTRY_SPACING * ROWS_SHOWN + 4;
constexpr int FOOT_Y = 216;

std::vector<KeptReplay> listings;
std::vector<std::string> lines;
bool done = false;

// "p1", "p2", or the computer's level.
std::string side_name(const KeptReplay &r, int p) {
    static const char *const PEOPLE[PLAYER_COUNT] = {"p1", "p2"};
    // Indexed by ComputerLevel; the empty first text stands for Off, which takes its name from
    // PEOPLE instead.
    static const char *const LEVELS[] = {"", "easy", "normal", "hard"};
    const ComputerLevel level = r.replay.played_by[p];
    return level == ComputerLevel::Off ? PEOPLE[p] : LEVELS[static_cast<int>(level)];
}

void enter() {
    keep_music(MUS_CALM);
    done = false;
    replays_menu_choice = -1;
    // Built once per enter and matched to listings by index, so a new set of replays needs another
    // enter before it is drawn.
    lines.clear();
    for (const KeptReplay &r : listings)
        lines.push_back(replay_line(r));
    const int count = static_cast<int>(listings.size());
    // The start may point past a list that has become shorter: with 3 replays a start of 5 falls
    // back to 0, the newest.
    enter_list(replays_menu_list, count, replays_menu_start < count ? replays_menu_start : 0);
    replays_menu_list.rows = ROWS_SHOWN;
    replays_menu_list.x = LIST_X;
}

bool is_done() {
    return done;
}

void update() {
    const ListInput in = read_list(replays_menu_list);
    if (in.back) {
        done = true;
        return;
    }
    // A file that cannot be read has nothing to watch; its line says why.
    if (in.chosen && replays_menu_list.count > 0 &&
        listings[static_cast<size_t>(replays_menu_list.cursor)].readable) {
        replays_menu_choice = replays_menu_list.cursor;
        // Only a choice moves the start, so going back leaves it where it was.
        replays_menu_start = replays_menu_list.cursor;
        done = true;
    }
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Replays");
    // Must return here: with no replays there is no highlighted entry to index below.
    if (listings.empty()) {
        draw_entry("no matches kept yet", 0, false);
        return;
    }
    draw_note_line("easy, normal, hard: the computer", LEGEND_Y);
    draw_list(replays_menu_list, lines);
    const KeptReplay &highlighted = listings[static_cast<size_t>(replays_menu_list.cursor)];
    if (!highlighted.readable)
        draw_notes({"cannot be watched: " + highlighted.error}, REASON_Y, FOOT_Y);
    const int count = static_cast<int>(listings.size());
    draw_note_line(std::to_string(replays_menu_list.cursor + 1) + " of " + std::to_string(count) +
                       ", newest first",
                   FOOT_Y);
}

} // namespace

std::string local_time_text(long long unix_ms, const char *format) {
    // Whole seconds are enough for time_t; the milliseconds are dropped.
    const time_t seconds = static_cast<time_t>(unix_ms / 1000);
    struct tm local;
    localtime_r(&seconds, &local);
    // The formatted text and its terminator must fit in these 64 bytes.
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string replay_line(const KeptReplay &r) {
    std::string line = local_time_text(r.unix_ms, "%Y-%m-%d %H:%M");
    if (!r.readable) {
        line += " " + r.error;
        if (line.size() <= LINE_ROOM)
            return line;
        // Cut at a word, the rest of the reason under the list while the line is highlighted.
        const size_t cut = line.rfind(' ', LINE_ROOM - 3);
        // The search starts 3 characters short of LINE_ROOM, so the text kept and the three dots
        // never exceed it.
        return line.substr(0, cut) + "...";
    }
    std::string score =
        std::to_string(r.replay.final_score[0]) + ":" + std::to_string(r.replay.final_score[1]);
    // Pads a short score so the names line up: "3:7" gets two spaces, "12:7" one.
    score.resize(5, ' ');
    return line + " " + score + " " + side_name(r, 0) + " v " + side_name(r, 1);
}

void set_kept_replays(const std::vector<KeptReplay> &kept) {
    // A copy, so the caller's vector need not outlive the call.
    listings = kept;
}

const Screen replays_menu_screen = {enter, is_done, update, draw};
