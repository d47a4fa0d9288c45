// The field in flat shapes: goals, balls, players and the rings of blasts, then the scoreboard
// over them.
#include "match/match_screen.h"

#include "match/pieces.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/palette.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Positions become pixels by truncation toward zero, as a plain conversion does.
static int px(float v) {
    return static_cast<int>(v);
}

void draw_ball(int x, int y, bool carried, int colour) {
    (carried ? circle : circlefill)(back_buffer, x, y, BALL_RADIUS, colour);
}

void draw_player_square(float x, float y, int colour) {
    constexpr float reach = PLAYER_HALF_SIZE + 1;
    rect(back_buffer, px(x - reach), px(y - reach), px(x + reach), px(y + reach), colour);
}

void draw_blast_ring(float x, float y, int radius, int colour) {
    circle(back_buffer, px(x), px(y), radius, colour);
}

// A player the computer plays is "cpu" on the scoreboard.
static const char *hud_label(int p) {
    static const char *const PERSON_LABELS[PLAYER_COUNT] = {"p1", "p2"};
    return side_played_by(p) != ComputerLevel::Off ? "cpu" : PERSON_LABELS[p];
}

Scoreboard scoreboard(const MatchState &s) {
    Scoreboard b;
    std::snprintf(b.time_text, sizeof b.time_text, "time: %d", seconds_shown(s));
    std::snprintf(b.p1_text, sizeof b.p1_text, "%s: %d (%d/3)", hud_label(0), s.score[0],
                  s.blasts_left[0]);
    std::snprintf(b.p2_text, sizeof b.p2_text, "%s: %d (%d/3)", hud_label(1), s.score[1],
                  s.blasts_left[1]);
    return b;
}

// A line of the driver's, on black of its own so that the field under it cannot hide it.
static void draw_line(const std::string &text, int y) {
    textout_centre_ex(back_buffer, font, text.c_str(), FIELD_W / 2, y, col_white, col_black);
}

constexpr int CENTRE_LINE_Y = 110;
constexpr int FOOT_LINE_Y = FIELD_H - 12;

void draw_field(const MatchState &s, const BlastRings &rings) {
    clear_to_color(back_buffer, col_black);
    circle(back_buffer, px(s.goal_pos[0].x), px(s.goal_pos[0].y), GOAL_RADIUS, col_green);
    circle(back_buffer, px(s.goal_pos[1].x), px(s.goal_pos[1].y), GOAL_RADIUS, col_blue);
    for (int i = 0; i < BALL_COUNT; ++i)
        draw_ball(px(s.ball_pos[i].x), px(s.ball_pos[i].y),
                  i == s.carried_ball[0] || i == s.carried_ball[1], col_red);
    const int colours[PLAYER_COUNT] = {col_green, col_blue};
    for (int p = 0; p < PLAYER_COUNT; ++p)
        draw_player_square(s.player_pos[p].x, s.player_pos[p].y,
                           in_own_goal(s, p) ? col_player_lit[p] : colours[p]);
    // Over the field, under the scoreboard.
    for (int p = 0; p < PLAYER_COUNT; ++p)
        if (rings.of[p].age < BLAST_RING_TICKS)
            draw_blast_ring(rings.of[p].at.x, rings.of[p].at.y, blast_ring_radius(rings.of[p].age),
                            colours[p]);
    const Scoreboard board = scoreboard(s);
    textout_ex(back_buffer, font, board.time_text, 5, 5, col_white, -1);
    textout_ex(back_buffer, font, board.p1_text, 5, 15, col_green, -1);
    textout_ex(back_buffer, font, board.p2_text, 5, 25, col_blue, -1);
}

void match_draw() {
    if (!match_shows_field()) {
        clear_to_color(back_buffer, col_black);
        draw_line(match_centre_line(), CENTRE_LINE_Y);
        return;
    }
    draw_field(match, match_blast_rings());
    if (match_paused())
        draw_pause_notice();
    const std::string centre = match_centre_line();
    if (!centre.empty()) {
        draw_line(centre, CENTRE_LINE_Y);
        return;
    }
    const std::string foot = match_foot_line();
    if (!foot.empty())
        draw_line(foot, FOOT_LINE_Y);
}

// "paused", then what goes on and what leaves from 20 pixels lower, a line every 12.
static int notice_line_y(size_t i) {
    return i == 0 ? 100 : 120 + 12 * static_cast<int>(i - 1);
}

void draw_pause_notice() {
    // The field stays to be seen, at half its light.
    set_trans_blender(0, 0, 0, 128);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    rectfill(back_buffer, 0, 0, FIELD_W - 1, FIELD_H - 1, col_black);
    solid_mode();
    // The words on black of their own, so that no ball under them gets in the way of reading:
    // 12 pixels beside the widest line, 8 above the first and 4 below the last.
    const std::vector<std::string> lines = pause_notice_lines();
    int widest = 0;
    for (const std::string &line : lines)
        widest = std::max(widest, text_length(font, line.c_str()));
    const int half = std::min(widest / 2 + 12, FIELD_W / 2);
    rectfill(back_buffer, FIELD_W / 2 - half, notice_line_y(0) - 8, FIELD_W / 2 + half - 1,
             notice_line_y(lines.size() - 1) + 11, col_black);
    for (size_t i = 0; i < lines.size(); ++i)
        textout_centre_ex(back_buffer, font, lines[i].c_str(), FIELD_W / 2, notice_line_y(i),
                          col_white, -1);
}
