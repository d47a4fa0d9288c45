// A match with a layout the test chooses: dealt as usual, then goals, players and balls put
// where the test wants them, every ball parked off the field unless the test places it.
#pragma once

#include "support.h"

#include "match/match_screen.h"
#include "shell/controls.h"

#include <cstdio>
#include <string>

// Far outside the field: no player reaches it, no blast touches it, no goal counts it.
inline Vec2 parked_spot(int i) {
    return {-1000.0f - 40.0f * i, -1000.0f};
}

inline void place_goal(int p, float x, float y) {
    match.goal_pos[p] = {x, y};
    match.player_pos[p] = match.goal_pos[p];
}
inline void place_player(int p, float x, float y) {
    match.player_pos[p] = {x, y};
}
inline void place_ball(int i, float x, float y) {
    match.ball_pos[i] = {x, y};
}

// A match opened afresh: goals in opposite corners, each player on its own goal centre, as a
// deal leaves them, and every ball parked.
inline void lay_out_match() {
    match_enter();
    place_goal(0, 60.5f, 60.5f);
    place_goal(1, 260.5f, 180.5f);
    for (int i = 0; i < BALL_COUNT; ++i)
        match.ball_pos[i] = parked_spot(i);
    count_goal_balls(match);
}

class MatchTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        lay_out_match();
    }

    static void tick(int n = 1) { run_ticks(match_update, n); }

    // A blast key must be seen up for a tick before a press counts; this gives that tick.
    static void fire(int p) {
        release(KEY_BLAST[p]);
        tick();
        press(KEY_BLAST[p]);
        tick();
        release(KEY_BLAST[p]);
    }
};

// The balls within goal p, counted here rather than by the game.
inline int balls_in_goal(int p) {
    int n = 0;
    for (int i = 0; i < BALL_COUNT; ++i) {
        double dx = static_cast<double>(match.ball_pos[i].x) - match.goal_pos[p].x;
        double dy = static_cast<double>(match.ball_pos[i].y) - match.goal_pos[p].y;
        if (dx * dx + dy * dy < 37.0 * 37.0)
            ++n;
    }
    return n;
}

// A player's six controls as '#' (held) or '.', in the order up, down, left, right, blast, let go.
inline std::string held_string(const PlayerControls &c) {
    std::string s;
    for (bool b : {c.up, c.down, c.left, c.right, c.blast, c.drop})
        s += b ? '#' : '.';
    return s;
}

inline std::string player_line(int p, int balls, int blasts) {
    char text[64];
    std::snprintf(text, sizeof text, "p%d: %d (%d/3)", p + 1, balls, blasts);
    return text;
}
