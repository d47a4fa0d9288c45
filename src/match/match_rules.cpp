// The rules of play, one logic tick at a time. The order of the steps is the behaviour: a
// carried ball is put back on its carrier before pick-up looks, so the carrier keeps it.
#include "audio/audio.h"
#include "match/match.h"
#include "shell/controls.h"

#include <cmath>

// Returns true on the tick that runs the clock out; that tick does nothing else.
static bool run_clock() {
    --ticks_left;
    if (ticks_left == 0) {
        play_sound(SND_BIG_BANG, 400);
        match_over = true;
        return true;
    }
    if (ticks_left % TICK_RATE == 0)
        set_time_text(ticks_left / TICK_RATE);
    return false;
}

static void move_pushed_balls() {
    for (int i = 0; i < BALL_COUNT; ++i) {
        if (!ball_pushed[i])
            continue;
        --ball_push_ticks[i];
        float dx = ball_pos[i].x - ball_push_from[i].x;
        float dy = ball_pos[i].y - ball_push_from[i].y;
        float length = static_cast<float>(
            std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
        // A ball lying on the blast centre has no way out; it waits rather than become NaN.
        if (length > 0.0f) {
            ball_pos[i].x = ball_pos[i].x + dx / length;
            ball_pos[i].y = ball_pos[i].y + dy / length;
        }
        if (ball_push_ticks[i] <= 0)
            ball_pushed[i] = false;
    }
}

static void fire_blast(int p, const PlayerControls &held) {
    if (!pressed_afresh(blast_key_latch[p], held.blast) || blasts_left[p] <= 0)
        return;
    for (int i = 0; i < BALL_COUNT; ++i) {
        if (dist_sq(ball_pos[i].x, ball_pos[i].y, player_pos[p].x, player_pos[p].y) <
            BLAST_REACH_SQ) {
            ball_pushed[i] = true;
            ball_push_from[i] = player_pos[p];
            ball_push_ticks[i] = PUSH_TICKS;
        }
    }
    // Spent even when nothing was in reach.
    --blasts_left[p];
}

static void read_escape() {
    if (leave_match_held()) {
        esc_was_down = true;
        quit_requested = true;
    } else {
        esc_was_down = false;
    }
}

Vec2 stepped_position(Vec2 pos, const PlayerControls &held) {
    if (held.up && pos.y - EDGE_MARGIN > 0)
        pos.y -= PLAYER_STEP;
    if (held.down && pos.y + EDGE_MARGIN < FIELD_H)
        pos.y += PLAYER_STEP;
    if (held.left && pos.x - EDGE_MARGIN > 0)
        pos.x -= PLAYER_STEP;
    if (held.right && pos.x + EDGE_MARGIN < FIELD_W)
        pos.x += PLAYER_STEP;
    return pos;
}

static void carry_balls() {
    for (int p = 0; p < PLAYER_COUNT; ++p)
        if (carried_ball[p] >= 0)
            ball_pos[carried_ball[p]] = player_pos[p];
}

int ball_within_reach(const Vec2 balls[BALL_COUNT], Vec2 at) {
    int found = NO_BALL;
    double best = PICKUP_REACH_SQ;
    for (int i = 0; i < BALL_COUNT; ++i) {
        double d = dist_sq(balls[i].x, balls[i].y, at.x, at.y);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

// Each player takes the nearest ball within reach unless it holds its drop control.
static void pick_up_balls(const PlayerControls held[PLAYER_COUNT]) {
    for (int p = 0; p < PLAYER_COUNT; ++p)
        carried_ball[p] = held[p].drop ? NO_BALL : ball_within_reach(ball_pos, player_pos[p]);
}

static void mark_own_goals() {
    for (int p = 0; p < PLAYER_COUNT; ++p)
        in_own_goal[p] = dist_sq(player_pos[p].x, player_pos[p].y, goal_pos[p].x, goal_pos[p].y) <=
                         GOAL_RADIUS_SQ;
}

void match_update() {
    // Once time is up the result stands: ticks still pending in the same pass (after a stall)
    // must not move, score, quit or count the clock on.
    if (match_over || run_clock())
        return;
    // Each player's controls are read once, so the whole tick sees one state of them, whoever
    // holds them.
    const PlayerControls held[PLAYER_COUNT] = {read_player_controls(0), read_player_controls(1)};
    move_pushed_balls();
    fire_blast(0, held[0]);
    fire_blast(1, held[1]);
    read_escape();
    player_pos[0] = stepped_position(player_pos[0], held[0]);
    player_pos[1] = stepped_position(player_pos[1], held[1]);
    carry_balls();
    pick_up_balls(held);
    mark_own_goals();
    refresh_hud();
}
