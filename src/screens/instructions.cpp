#include "screens/instructions.h"

#include "audio/audio.h"
#include "screens/fit_text.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/pads.h"

#include <cctype>

int instructions_page = 0;

// The Space that chose this page from the menu may still be down: only a fresh press leaves.
static bool space_latch = false;
static std::vector<std::string> page_lines;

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
    lines.push_back("play alone: pellmarsh --computer");
    return lines;
}

static void enter() {
    instructions_page = 0;
    space_latch = true;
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
    if (pressed_afresh(space_latch, menu_close_held()))
        quit_requested = true;
    // A pad pulled out while the page shows takes its line with it.
    page_lines = instruction_lines();
}

static void draw() {
    clear_to_color(back_buffer, makecol(0, 0, 0));
    if (quit_requested)
        return;
    for (size_t i = 0; i < page_lines.size(); ++i)
        textout_centre_ex(back_buffer, font, page_lines[i].c_str(), FIELD_W / 2,
                          FIRST_LINE_Y + LINE_SPACING * static_cast<int>(i), makecol(255, 255, 255),
                          makecol(0, 0, 0));
}

const Screen instructions_screen = {enter, is_done, update, draw};
