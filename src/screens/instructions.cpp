#include "screens/instructions.h"

#include "audio/audio.h"
#include "screens/entry_list.h"
#include "screens/fit_text.h"
#include "screens/how_to_play.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/pads.h"
#include "shell/palette.h"

#include <cctype>

int instructions_page = 0;

// The Space that chose this page from the menu may still be down: only a fresh press turns the
// page or leaves it, and a press that turns it must be let go before it leaves.
static bool turn_latch = false;
static bool back_latch = false;
static bool close_latch = false;
static std::vector<std::string> page_lines;

// The second page: a title, then a row for each picture with its words beside it.
constexpr int HOW_TITLE_Y = 10;
constexpr int HOW_FIRST_ROW_Y = 26;
constexpr int HOW_ROW_H = HOW_TO_PLAY_H;
constexpr int HOW_PICTURE_X = 8;
constexpr int HOW_TEXT_X = 100;
constexpr int HOW_LINE_SPACING = 10;
// Each page's foot says how to go on from it.
constexpr int FOOT_Y = 226;

constexpr int FIRST_LINE_Y = 50;
constexpr int LINE_SPACING = 15;

// The page has always listed moves first, then letting go, then the blast: "space/m", "yu".
constexpr int KEYS_IN_PAGE_ORDER[ACTION_COUNT] = {ACTION_UP,    ACTION_DOWN, ACTION_LEFT,
                                                  ACTION_RIGHT, ACTION_DROP, ACTION_BLAST};

// The keys by their names in the controls' file, in lower case as the page writes them; letters
// alone run together ("wsadyu"), longer names take slashes between them.
static std::string keys_line(int p) {
    const std::string head = "player " + std::to_string(p + 1) + ": ";
    std::vector<std::string> names;
    bool single_letters = true;
    for (int action : KEYS_IN_PAGE_ORDER) {
        const char *name = key_name(current_bindings().key[p][action]);
        std::string lower = name ? name : "?";
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        single_letters = single_letters && lower.size() == 1;
        names.push_back(lower);
    }
    const std::string between = single_letters ? "" : "/";
    shorten_to_fit(names, LINE_CHARS - head.size() - between.size() * (names.size() - 1));
    std::string line = head;
    for (size_t i = 0; i < names.size(); ++i)
        line += (i > 0 ? between : "") + names[i];
    return line;
}

// The player's pad buttons, counted from 1 as the controls' file counts them.
static std::string pad_line(int p) {
    const Bindings &b = current_bindings();
    return "pad " + std::to_string(b.pad[p] + 1) + ": button " +
           std::to_string(b.pad_blast[p] + 1) + " blasts, " + std::to_string(b.pad_drop[p] + 1) +
           " lets go";
}

// Player 1 is the green arrow-key player everywhere else in the game, so its line comes first. A
// player on their own learns here how to get a rival.
std::vector<std::string> instruction_lines() {
    std::vector<std::string> lines = {"Get all ball", "before time runs out."};
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        lines.push_back(keys_line(p));
        int pad = current_bindings().pad[p];
        if (pad != NO_PAD && pad_present(pad))
            lines.push_back(pad_line(p));
    }
    lines.push_back("play alone: Computer, on the menu");
    return lines;
}

static void enter() {
    instructions_page = 0;
    turn_latch = back_latch = close_latch = true;
    refresh_pads();
    page_lines = instruction_lines();
    play_music(MUS_STORY);
}

static bool is_done() {
    return quit_requested;
}

static void update() {
    // The Escape latch is the one the menu left: an Escape held through the choice stays deaf.
    if (menu_back_held() && !esc_was_down)
        quit_requested = true;
    const bool turn = pressed_afresh(turn_latch, menu_choose_held() || key_down(KEY_RIGHT));
    const bool back = pressed_afresh(back_latch, key_down(KEY_LEFT));
    const bool close = pressed_afresh(close_latch, menu_close_held());
    // Space and a pad's first button turn the first page; any other button closes either.
    if (instructions_page == 0 && turn) {
        instructions_page = 1;
        // The Space that turned the page is not the one that leaves it.
        close_latch = true;
    } else if (instructions_page == 1 && back) {
        instructions_page = 0;
    } else if (close) {
        quit_requested = true;
    }
    // A pad pulled out while the page shows takes its line with it.
    page_lines = instruction_lines();
}

static void draw_how_to_play() {
    textout_centre_ex(back_buffer, font, "How to play", FIELD_W / 2, HOW_TITLE_Y, col_white, -1);
    for (int i = 0; i < HOW_TO_PLAY_PICTURES; ++i) {
        const int top = HOW_FIRST_ROW_Y + HOW_ROW_H * i;
        draw_how_to_play_picture(i, HOW_PICTURE_X, top);
        const std::vector<std::string> &lines = how_to_play_lines(i);
        // The words stand in the middle of their row.
        int y = top + (HOW_ROW_H - HOW_LINE_SPACING * static_cast<int>(lines.size())) / 2 + 1;
        for (const std::string &line : lines) {
            textout_ex(back_buffer, font, line.c_str(), HOW_TEXT_X, y, col_white, -1);
            y += HOW_LINE_SPACING;
        }
    }
    draw_note_line("Left: the keys  Space: back to the menu", FOOT_Y);
}

static void draw() {
    clear_to_color(back_buffer, makecol(0, 0, 0));
    if (quit_requested)
        return;
    if (instructions_page == 1) {
        draw_how_to_play();
        return;
    }
    for (size_t i = 0; i < page_lines.size(); ++i)
        textout_centre_ex(back_buffer, font, page_lines[i].c_str(), FIELD_W / 2,
                          FIRST_LINE_Y + LINE_SPACING * static_cast<int>(i), makecol(255, 255, 255),
                          makecol(0, 0, 0));
    draw_note_line("Right or Space: how to play", FOOT_Y);
}

const Screen instructions_screen = {enter, is_done, update, draw};
