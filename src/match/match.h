// The state of one 30-second match, as parallel arrays per ball and per player, and the
// operations that deal it, count it and show it.
#pragma once

#include "shell/controls.h"
#include "shell/game.h"
#include "shell/keys.h"
#include "shell/screen.h"

constexpr int BALL_COUNT = 20;
constexpr int GOAL_RADIUS = 37;
constexpr int GOAL_RADIUS_SQ = GOAL_RADIUS * GOAL_RADIUS;
constexpr int MATCH_TICKS = 30 * TICK_RATE;
constexpr int BLASTS_PER_MATCH = 3;
constexpr int NO_BALL = -1;
constexpr int HUD_TEXT_SIZE = 30;

// The rules of a tick.
constexpr int PLAYER_STEP = 2;
constexpr int EDGE_MARGIN = 5;
constexpr int BLAST_REACH_SQ = 60 * 60;
constexpr int PUSH_TICKS = 30;
constexpr int PICKUP_REACH_SQ = 10;

// How a match is drawn.
constexpr int BALL_RADIUS = 5;
constexpr int PLAYER_HALF_SIZE = 5;

extern Vec2 ball_pos[BALL_COUNT];
extern bool ball_pushed[BALL_COUNT];
extern int ball_push_ticks[BALL_COUNT];
extern Vec2 ball_push_from[BALL_COUNT];

extern Vec2 player_pos[PLAYER_COUNT];
extern Vec2 goal_pos[PLAYER_COUNT];
extern int carried_ball[PLAYER_COUNT];
extern int blasts_left[PLAYER_COUNT];
extern bool blast_key_latch[PLAYER_COUNT];
extern bool in_own_goal[PLAYER_COUNT];
extern int score[PLAYER_COUNT];

extern int ticks_left;
extern char hud_p1_text[HUD_TEXT_SIZE];
extern char hud_p2_text[HUD_TEXT_SIZE];
extern char hud_time_text[HUD_TEXT_SIZE];

// Squared distance, in double precision so that the thresholds compare exactly. Inline: the
// computer player measures a great many every tick.
inline double dist_sq(float x1, float y1, float x2, float y2) {
    double dx = static_cast<double>(x2) - x1;
    double dy = static_cast<double>(y2) - y1;
    return dx * dx + dy * dy;
}

// score[p]: balls whose centre lies strictly inside goal p's circle.
void count_goal_balls();
// Recounts the scores and rewrites both players' scoreboard lines.
void refresh_hud();
void set_time_text(int seconds);

// Where one tick's movement takes a player standing at pos with these controls held: each axis
// whose control is down moves a step, unless that would leave the field's margin. The rules move
// the players with it, and the computer player foresees its own steps with it.
Vec2 stepped_position(Vec2 pos, const PlayerControls &held);
// The ball a player standing at `at` picks up among balls lying at these places: the nearest
// within reach, the lowest index on a tie; NO_BALL when none is. The rules and the computer
// player's foresight both pick up with it.
int ball_within_reach(const Vec2 balls[BALL_COUNT], Vec2 at);

void match_enter();
bool match_is_done();
void match_update();
void match_draw();

extern const Screen match_screen;
