#include "screens/instructions.h"

#include "audio/audio.h"
#include "shell/game.h"
#include "shell/controls.h"

// Player 1 is the green arrow-key player everywhere else in the game, so its line comes first.
// A player on their own learns here how to get a rival.
const char *const instructions_pages[INSTRUCTION_PAGES][INSTRUCTION_LINES] = {
    {"Get all ball", "before time runs out.", "player 1: up/down/left/right/space/m",
     "player 2: wsadyu", "play alone: pellmarsh --computer"},
};

int instructions_page = 0;

// The Space that chose this page from the menu may still be down: only a fresh press leaves.
static bool space_latch = false;

constexpr int FIRST_LINE_Y = 50;
constexpr int LINE_SPACING = 15;

static void enter() {
    instructions_page = 0;
    space_latch = true;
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
}

static void draw() {
    clear_to_color(back_buffer, makecol(0, 0, 0));
    if (quit_requested)
        return;
    for (int i = 0; i < INSTRUCTION_LINES; ++i) {
        const char *line = instructions_pages[instructions_page][i];
        textout_centre_ex(back_buffer, font, line ? line : "", FIELD_W / 2,
                          FIRST_LINE_Y + LINE_SPACING * i, makecol(255, 255, 255),
                          makecol(0, 0, 0));
    }
}

const Screen instructions_screen = {enter, is_done, update, draw};
