// The rules: a match as one value, everything a tick reads or writes, stepped by the two players'
// controls and by nothing else. The match screen shows it and plays its sounds; replays and the
// rollback of online play save it, load it and step it again. Nothing here knows the platform.
#pragma once

#include "core/core.h"
#include "core/player_controls.h"

#include <cstdint>

constexpr int BALL_COUNT = 20;
constexpr int GOAL_RADIUS = 37;
constexpr int GOAL_RADIUS_SQ = GOAL_RADIUS * GOAL_RADIUS;
constexpr int MATCH_TICKS = 30 * TICK_RATE;
constexpr int BLASTS_PER_MATCH = 3;
constexpr int NO_BALL = -1;

// The rules of a tick.
constexpr int PLAYER_STEP = 2;
constexpr int EDGE_MARGIN = 5;
constexpr int BLAST_REACH_SQ = 60 * 60;
constexpr int PUSH_TICKS = 30;
constexpr int PICKUP_REACH_SQ = 10;

// Everything the rules keep from one tick to the next; a copy is a saved match. Every member has
// a value from the start, so that equal histories give equal states and equal hashes.
struct MatchState {
    Vec2 ball_pos[BALL_COUNT] = {};
    bool ball_pushed[BALL_COUNT] = {};
    int ball_push_ticks[BALL_COUNT] = {};
    // The centre a pushed ball moves away from; kept, but not read, once its push is over.
    Vec2 ball_push_from[BALL_COUNT] = {};
    Vec2 player_pos[PLAYER_COUNT] = {};
    Vec2 goal_pos[PLAYER_COUNT] = {};
    int carried_ball[PLAYER_COUNT] = {NO_BALL, NO_BALL};
    int blasts_left[PLAYER_COUNT] = {};
    // The blast control was held at the previous tick: a blast needs a fresh press.
    bool blast_key_latch[PLAYER_COUNT] = {};
    // Balls lying in each goal now, recounted at the end of every tick.
    int score[PLAYER_COUNT] = {};
    int ticks_left = 0;
    // The clock has run out: the state stays as the last tick left it.
    bool match_over = false;
};

bool operator==(const MatchState &a, const MatchState &b);
inline bool operator!=(const MatchState &a, const MatchState &b) {
    return !(a == b);
}

// The 64-bit FNV-1a hash of a state, over its members in the order the struct declares them:
// each int as 4 bytes and each float as the 4 bytes of its IEEE 754 bits, little-endian first,
// each bool as one byte, 0 or 1. Replays keep it, the tests pin it and the two machines of an
// online match compare it; it depends on the values alone, never on padding or on the machine.
uint64_t match_hash(const MatchState &s);

// What a match begins with: the goals and the balls as dealt. The players start on their goals.
struct MatchLayout {
    Vec2 goal_pos[PLAYER_COUNT] = {};
    Vec2 ball_pos[BALL_COUNT] = {};
};

// Goal centres sit on half pixels, far enough from the edges that a whole circle fits; balls on
// whole pixels anywhere a little inside the field.
constexpr int GOAL_X_SPAN = 209;
constexpr int GOAL_Y_SPAN = 129;
constexpr double GOAL_MIN = 55.5;
constexpr int BALL_X_SPAN = 290;
constexpr int BALL_Y_SPAN = 210;
constexpr int BALL_MIN = 10;

// The next layout of the run: 44 draws of the C library's rand(), goal 1's x and y, goal 2's,
// then each ball's x and y in turn. The generator is never seeded, so the n-th match of every
// run deals the same layout. Nothing else in the game draws from it.
MatchLayout deal_layout();

// The first tick of a match on this layout: the players on their goal centres carrying nothing,
// three blasts each with the blast latches set (a blast control held as the match starts must be
// let go first), the clock at MATCH_TICKS and the scores counted from the layout.
MatchState start_match(const MatchLayout &layout);

// What a tick did that the screen may want to show or play.
struct TickEvents {
    bool blast[PLAYER_COUNT] = {};
    bool time_up = false;
};

// The next step runs the clock out. That step does nothing else, so it reads no controls.
bool clock_runs_out(const MatchState &s);

// One tick of the rules with the controls the two players hold in it: the clock, pushed balls,
// blasts, movement, carrying, picking up and the scores, in that order. Reads nothing but its
// arguments and plays nothing. Once the clock has run out the state no longer changes.
TickEvents step_match(MatchState &s, const PlayerControls held[PLAYER_COUNT]);

// Squared distance, in double precision so that the thresholds compare exactly. Inline: the
// computer player measures a great many every tick.
inline double dist_sq(float x1, float y1, float x2, float y2) {
    double dx = static_cast<double>(x2) - x1;
    double dy = static_cast<double>(y2) - y1;
    return dx * dx + dy * dy;
}

// score[p]: balls whose centre lies strictly inside goal p's circle.
void count_goal_balls(MatchState &s);

// Where one tick's movement takes a player standing at pos with these controls held: each axis
// whose control is down moves a step, unless that would leave the field's margin. The rules move
// the players with it, and the computer player foresees its own steps with it.
Vec2 stepped_position(Vec2 pos, const PlayerControls &held);
// The ball a player standing at `at` picks up among balls lying at these places: the nearest
// within reach, the lowest index on a tie; NO_BALL when none is. The rules and the computer
// player's foresight both pick up with it.
int ball_within_reach(const Vec2 balls[BALL_COUNT], Vec2 at);

// What is only shown, worked out from the state when drawing: the whole seconds the clock shows
// (30 until the 45th tick, never 0), and whether a player stands in its own goal (its lit shade).
int seconds_shown(const MatchState &s);
bool in_own_goal(const MatchState &s, int p);
