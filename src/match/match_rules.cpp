// The rules of play, one logic tick at a time. The order of the steps is the behaviour: a
// carried ball is put back on its carrier before pick-up looks, so the carrier keeps it.
#include "match/match.h"

#include <cmath>

namespace {

void move_pushed_balls(MatchState &s) {
    for (int i = 0; i < BALL_COUNT; ++i) {
        if (!s.ball_pushed[i])
            continue;
        --s.ball_push_ticks[i];
        float dx = s.ball_pos[i].x - s.ball_push_from[i].x;
        float dy = s.ball_pos[i].y - s.ball_push_from[i].y;
        float length = static_cast<float>(
            std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
        // A ball lying on the blast centre has no way out; it waits rather than become NaN.
        if (length > 0.0f) {
            s.ball_pos[i].x = s.ball_pos[i].x + dx / length;
            s.ball_pos[i].y = s.ball_pos[i].y + dy / length;
        }
        if (s.ball_push_ticks[i] <= 0)
            s.ball_pushed[i] = false;
    }
}

bool fire_blast(MatchState &s, int p, const PlayerControls &held) {
    if (!pressed_afresh(s.blast_key_latch[p], held.blast) || s.blasts_left[p] <= 0)
        return false;
    const Vec2 at = s.player_pos[p];
    for (int i = 0; i < BALL_COUNT; ++i) {
        if (dist_sq(s.ball_pos[i].x, s.ball_pos[i].y, at.x, at.y) < BLAST_REACH_SQ) {
            s.ball_pushed[i] = true;
            s.ball_push_from[i] = at;
            s.ball_push_ticks[i] = PUSH_TICKS;
        }
    }
    // Spent even when nothing was in reach.
    --s.blasts_left[p];
    return true;
}

void carry_balls(MatchState &s) {
    for (int p = 0; p < PLAYER_COUNT; ++p)
        if (s.carried_ball[p] >= 0)
            s.ball_pos[s.carried_ball[p]] = s.player_pos[p];
}

// Each player takes the nearest ball within reach unless it holds its drop control.
void pick_up_balls(MatchState &s, const PlayerControls held[PLAYER_COUNT]) {
    for (int p = 0; p < PLAYER_COUNT; ++p)
        s.carried_ball[p] = held[p].drop ? NO_BALL : ball_within_reach(s.ball_pos, s.player_pos[p]);
}

} // namespace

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

bool clock_runs_out(const MatchState &s) {
    return !s.match_over && s.ticks_left == 1;
}

TickEvents step_match(MatchState &s, const PlayerControls held[PLAYER_COUNT]) {
    TickEvents events;
    // Once time is up the result stands: ticks still pending in the same pass (after a stall)
    // must not move, score or count the clock on.
    if (s.match_over)
        return events;
    // The tick that runs the clock out does nothing else.
    if (--s.ticks_left == 0) {
        s.match_over = true;
        events.time_up = true;
        return events;
    }
    move_pushed_balls(s);
    for (int p = 0; p < PLAYER_COUNT; ++p)
        events.blast[p] = fire_blast(s, p, held[p]);
    for (int p = 0; p < PLAYER_COUNT; ++p)
        s.player_pos[p] = stepped_position(s.player_pos[p], held[p]);
    carry_balls(s);
    pick_up_balls(s, held);
    count_goal_balls(s);
    return events;
}
