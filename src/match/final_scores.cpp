#include "match/final_scores.h"

#include "audio/audio.h"
#include "match/match_screen.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/palette.h"

#include <string>

// The block stands a little left of the middle, where it has always stood.
constexpr int TEXT_CENTRE_X = 150;

// Space is player 1's drop key, likely held as the clock runs out: it must be let go and
// pressed again, or the result would flash by in one frame.
static bool space_latch = false;

static void enter() {
    quit_requested = false;
    esc_was_down = true;
    space_latch = true;
    // Ticks left over from the match's last pass would otherwise read keys here at once.
    pending_ticks.store(0);
    play_final_scores_sound();
}

void play_final_scores_sound() {
    play_sound(SND_TARGET, 200);
}

static bool is_done() {
    return quit_requested;
}

static void update() {
    bool escape = pressed_afresh(esc_was_down, menu_back_held());
    bool space = pressed_afresh(space_latch, menu_close_held());
    if (escape || space)
        quit_requested = true;
}

static bool by_computer(int p) {
    return side_played_by(p) != ComputerLevel::Off;
}

// "player 1", "computer"; when both sides go by one name (the computer played both), each
// takes its colour too: "computer (green)".
static std::string side_name(int p) {
    static const char *const PERSON_NAMES[PLAYER_COUNT] = {"player 1", "player 2"};
    std::string name = by_computer(p) ? "computer" : PERSON_NAMES[p];
    if (by_computer(0) && by_computer(1))
        name += std::string(" (") + current_palette().player_colour_name[p] + ")";
    return name;
}

static std::string verdict(int p) {
    return (by_computer(p) ? "the " : "") + side_name(p) + " wins";
}

static void line(const std::string &text, int y, int colour) {
    textout_centre_ex(back_buffer, font, text.c_str(), TEXT_CENTRE_X, y, colour, -1);
}

void draw_final_scores(const MatchState &s) {
    const int *score = s.score;
    clear_to_color(back_buffer, col_black);
    line("your final scores were:", 25, col_white);
    line(side_name(0) + " score:" + std::to_string(score[0]), 40, col_green);
    line(side_name(1) + " score:" + std::to_string(score[1]), 55, col_blue);
    if (score[0] > score[1])
        line(verdict(0), 70, col_green);
    else if (score[1] > score[0])
        line(verdict(1), 70, col_blue);
    else
        line("a joyous draw occurred", 70, col_white);
}

// At the foot of the screen, in the quieter colour of a hint; a video of the match has no use
// for it.
constexpr int HOW_TO_GO_ON_Y = 216;

static void draw() {
    draw_final_scores(match);
    line("Space: back to the menu", HOW_TO_GO_ON_Y, col_note_text);
}

const Screen final_scores_screen = {enter, is_done, update, draw};
